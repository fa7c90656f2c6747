#!/usr/bin/env python3
"""scripts/run-host.sh as a person uses it on a machine without a display: with --xvfb it makes a virtual
screen with a window manager and a VNC server on this machine only, the plug-in's conversion failure
reads on that screen in Japanese (its glyphs, not a box for every character), and closing the host
stops everything the script started. Without a display and without --xvfb it says what to do.

    run_host_test.py --source REPOSITORY --build BUILD_WINDOWS --examples EXAMPLES --output DIR

Needs no display of its own: it takes away $DISPLAY, as over SSH.
"""
import argparse
import os
import queue
import re
import signal
import struct
import subprocess
import sys
import threading
from collections import Counter

from host_driver import MESSAGE_BOX_TEXT, TIMEOUT, Failure, Host, click, keys, wait_for, windows_path

CONVERSION_FAILURE = "'3000000000' は整数ではありません."


class Session:
    """run-host.sh in a process group of its own, so that a case that fails stops all it started. Reads
    its output on a thread, so that a wait for a line is a wait with a deadline."""

    def __init__(self, command, environment):
        # Its errors come on the same pipe: the Wine programs it starts inherit them, and a daemon among
        # them must not hold the test's own output open.
        self.process = subprocess.Popen(command, env=environment, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                        text=True, encoding="utf-8", errors="replace", start_new_session=True)
        self.lines = queue.Queue()
        self.seen = []
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            self.lines.put(line.rstrip("\n"))
        self.lines.put(None)

    def line(self, pattern):
        """Waits for a line of the output that matches `pattern`; gives the match."""
        def next_match():
            try:
                line = self.lines.get(timeout=0.1)
            except queue.Empty:
                return None
            if line is None:
                raise Failure(f"run-host.sh ended (status {self.process.wait()}) before printing {pattern!r}; "
                              f"it printed: {self.seen}")
            self.seen.append(line)
            print(f"run-host.sh: {line}")
            return re.search(pattern, line)
        return wait_for(f"run-host.sh to print {pattern!r}", next_match)

    def programs(self):
        """The names of the programs living in the session's group (zombies, which are only waiting for
        their parent to read their status, left out)."""
        names = []
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open(f"/proc/{entry}/stat", encoding="utf-8", errors="replace") as file:
                    stat = file.read()
            except OSError:
                continue
            # The name is in parentheses and may hold spaces; the state and the group follow it.
            name, rest = stat[stat.index("(") + 1:stat.rindex(")")], stat[stat.rindex(")") + 2:].split()
            if int(rest[2]) == self.process.pid and rest[0] != "Z":
                names.append(name)
        return names

    def running(self):
        return bool(self.programs())

    # What Host needs of a process.
    def poll(self):
        return self.process.poll()

    def wait(self, timeout=None):
        return self.process.wait(timeout=timeout)

    def kill(self):
        """Stops the session as an interrupt in its terminal does, and kills what is left."""
        if self.running():
            os.killpg(self.process.pid, signal.SIGTERM)
            try:
                wait_for("the session stopped", lambda: not self.running(), timeout=30)
            except Failure:
                print(f"killing what an interrupt left of the session: {self.programs()}", file=sys.stderr)
                os.killpg(self.process.pid, signal.SIGKILL)
        self.process.wait()


def listening(port):
    """The local addresses (hexadecimal, as the kernel lists them) on which a TCP socket listens on `port`."""
    addresses = []
    for table in ("/proc/net/tcp", "/proc/net/tcp6"):
        try:
            with open(table, encoding="ascii") as file:
                rows = file.readlines()[1:]
        except FileNotFoundError:
            continue
        for row in rows:
            local, state = row.split()[1], row.split()[3]
            address, local_port = local.split(":")
            if state == "0A" and int(local_port, 16) == port:
                addresses.append(address)
    return addresses


LOOPBACK = {"0100007F", "00000000000000000000000001000000"}  # 127.0.0.1 and ::1


# --- The glyphs on the screen ----------------------------------------------------------------------

def read_pixels(path):
    with open(path, "rb") as file:
        data = file.read()
    width, height = struct.unpack("<II", data[:8])
    if len(data) != 8 + 3 * width * height:
        raise Failure(f"{path}: {len(data)} bytes for {width} x {height} pixels")
    return width, height, data[8:]


def ink_shapes(width, height, rgb):
    """The text's ink (pixels clearly darker than the commonest colour, the background) as connected
    shapes, each a set of its pixels relative to its top left; and the widest blank run of columns
    between the first ink and the last."""
    brightness = [(rgb[3 * i] * 299 + rgb[3 * i + 1] * 587 + rgb[3 * i + 2] * 114) // 1000
                  for i in range(width * height)]
    background = Counter(brightness).most_common(1)[0][0]
    ink = [background - b > 64 for b in brightness]
    seen = [False] * len(ink)
    shapes = []
    for start, inked in enumerate(ink):
        if not inked or seen[start]:
            continue
        seen[start] = True
        stack, pixels = [start], []
        while stack:
            i = stack.pop()
            x, y = i % width, i // width
            pixels.append((x, y))
            for ny in (y - 1, y, y + 1):
                for nx in (x - 1, x, x + 1):
                    j = ny * width + nx
                    if 0 <= nx < width and 0 <= ny < height and ink[j] and not seen[j]:
                        seen[j] = True
                        stack.append(j)
        left, top = min(p[0] for p in pixels), min(p[1] for p in pixels)
        shapes.append(frozenset((x - left, y - top) for x, y in pixels))
    columns = [x for x in range(width) if any(ink[y * width + x] for y in range(height))]
    widest_gap = max((b - a - 1 for a, b in zip(columns, columns[1:])), default=width)
    rows = [y for y in range(height) if any(ink[y * width:(y + 1) * width])]
    line_height = rows[-1] - rows[0] + 1 if rows else 0
    return shapes, widest_gap, line_height


def expect_readable(path, text):
    """A character no font has is drawn as the font's one box, the same for every such character: so a
    text drawn with boxes shows fewer distinct shapes than it has distinct characters. Drawn with real
    glyphs every character brings a shape of its own, and none is left blank."""
    shapes, widest_gap, line_height = ink_shapes(*read_pixels(path))
    characters = set(text) - {" "}
    distinct = set(shapes)
    print(f"the message is drawn in {len(shapes)} shapes, {len(distinct)} distinct, for {len(characters)} distinct"
          f" characters; widest blank {widest_gap} px, line {line_height} px")
    if len(distinct) < len(characters):
        raise Failure(f"the message's {len(characters)} distinct characters are drawn with only {len(distinct)}"
                      f" distinct shapes: boxes for the characters no font has")
    if widest_gap > 2 * line_height:
        raise Failure(f"a blank of {widest_gap} px in a line of {line_height} px: characters drawn as nothing")


# --- The cases ---------------------------------------------------------------------------------------

def without_display(options):
    environment = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "XAUTHORITY")}
    environment["VELDAMO_HOST_PREFIX"] = os.path.join(options.build, "wineprefix-run-host-test")
    return environment


def case_no_display(options):
    run = subprocess.run([os.path.join(options.source, "scripts", "run-host.sh"), "--no-build"],
                         env=without_display(options), capture_output=True, text=True, timeout=TIMEOUT)
    print(run.stderr, end="")
    if run.returncode != 2 or "--xvfb" not in run.stderr:
        raise Failure(f"without a display run-host.sh ended with {run.returncode} and said: {run.stderr!r}")


def case_own_screen(options):
    scene = os.path.join(options.examples, "errors", "conversion-failure.json")
    environment = without_display(options)
    session = Session([os.path.join(options.source, "scripts", "run-host.sh"), "--xvfb", "--no-build", scene],
                      environment)
    try:
        port = int(session.line(r"shared by VNC on this machine only, port (\d+)\.").group(1))
        session.line(rf"On this machine: +vncviewer localhost::{port}$")
        session.line(rf"ssh -N -L {port}:localhost:{port} ")
        session.line(r"VNC password: +\S")
        screen = session.line(r"Other X programs: DISPLAY=:(\d+) XAUTHORITY=(\S+)$")
        display, authority = screen.group(1), screen.group(2)
        addresses = listening(port)
        if not addresses or not set(addresses) <= LOOPBACK:
            raise Failure(f"the VNC server listens on {addresses} (hexadecimal), not on the loopback only")

        helpers = {"Xvfb", "openbox", "x11vnc"}
        if not helpers <= set(session.programs()):
            raise Failure(f"the session runs {sorted(session.programs())}, not all of {sorted(helpers)}")

        # The probe and xdotool on the session's screen, in its prefix.
        os.environ.update(DISPLAY=":" + display, XAUTHORITY=authority, WINEPREFIX=environment["VELDAMO_HOST_PREFIX"],
                          WINEDEBUG="-all")
        with Host(options, process=session) as host:
            tool = host.open_tool_window()
            click(host.tool_control(tool, "Skin!"))
            box = wait_for("the message box", lambda: host.probe.rect("window", "#32770", "*"))
            message = host.probe.ask("itemtext", box.handle, MESSAGE_BOX_TEXT)
            print(f"the box shows: {message!r}")
            if message != CONVERSION_FAILURE:
                raise Failure(f"the box shows {message!r}, not {CONVERSION_FAILURE!r}")
            text = wait_for("the message's text control", lambda: host.probe.rect("child", box.handle, "Static", message))
            pixels = os.path.join(options.output, "run-host-message.rgb")
            if host.probe.ask("pixels", text.handle, windows_path(pixels)) != "saved":
                raise Failure("the message's pixels could not be read")
            screenshot = os.path.join(options.output, "run-host-message.png")
            host.probe.ask("screenshot", box.handle, windows_path(screenshot))
            print(f"screenshot: {screenshot}")
            expect_readable(pixels, message)
            keys("Return")
            wait_for("the box dismissed", lambda: host.probe.rect("window", "#32770", "*") is None)
            host.close()
        # The screen, the window manager and the VNC server were in the session's group: none is left.
        wait_for("every process run-host.sh started ended", lambda: not session.running())
        # And the prefix's Wine server, with the Wine programs it runs, ends by itself.
        subprocess.run(["wineserver", "-w"], check=True, timeout=TIMEOUT)
    finally:
        session.kill()


CASES = {"no_display": case_no_display, "own_screen": case_own_screen}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--build", required=True)
    parser.add_argument("--examples", required=True)
    parser.add_argument("--output", required=True)
    parser.add_argument("case", choices=sorted(CASES))
    options = parser.parse_args()
    os.makedirs(options.output, exist_ok=True)
    try:
        CASES[options.case](options)
    except Failure as failure:
        print(f"FAILED: {failure}", file=sys.stderr)
        return 1
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
