"""tsxhost driven as a person drives it: real pointer and keyboard input through xdotool on the X
display that Wine draws on, the windows found by class and text through HostProbe.exe, every wait a
wait for a condition. Used by the host tests (host_test.py) and the redraw benchmark (bench/).

Run inside a Wine session on a virtual X screen (scripts/wine-run.sh PREFIX --unix ...).
"""
import os
import subprocess
import time

TIMEOUT = 90  # seconds for any one condition; generous for a loaded machine
MESSAGE_BOX_TEXT = 65535  # the id of a message box's text control


class Failure(Exception):
    pass


class Skipped(Exception):
    pass


def windows_path(path):
    """The form in which Wine programs open a file of this machine."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


class Rect:
    def __init__(self, words):
        self.handle, self.left, self.top, self.right, self.bottom = (int(w) for w in words)

    def centre(self):
        return (self.left + self.right) // 2, (self.top + self.bottom) // 2


def wait_for(what, condition, timeout=TIMEOUT):
    """Polls `condition` until it gives something true; fails naming `what` and the last value."""
    deadline = time.monotonic() + timeout
    value = None
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.1)
    raise Failure(f"timed out waiting for {what}; last seen: {value!r}")


# --- Pointer and keyboard --------------------------------------------------------------------------

def xdotool(*arguments):
    subprocess.run(["xdotool", *[str(a) for a in arguments]], check=True)


def pointer():
    """Where the X server has the pointer now, as (x, y)."""
    answer = subprocess.run(["xdotool", "getmouselocation", "--shell"], check=True, capture_output=True,
                            text=True).stdout
    values = dict(line.split("=", 1) for line in answer.split() if "=" in line)
    return int(values["X"]), int(values["Y"])


def move_pointer(x, y):
    """Moves the pointer to (x, y) and waits until the X server has it there. xdotool's own --sync waits
    for the pointer to leave where it was, which never happens when it is already at (x, y)."""
    if pointer() == (x, y):
        return
    xdotool("mousemove", x, y)
    wait_for(f"the pointer at ({x}, {y})", lambda: pointer() == (x, y))


def hover(x, y):
    """Brings the pointer to rest on (x, y) with a motion that ends there, for what answers motion (a
    tooltip): from a pixel beside when it is there already."""
    if pointer() == (x, y):
        move_pointer(x + 1, y)
    move_pointer(x, y)


def click(rect, button=1):
    click_at(*rect.centre(), button=button)


def click_at(x, y, button=1):
    move_pointer(x, y)
    xdotool("click", button)


def drag(rect, button, dx, dy):
    """Presses `button` in the middle of `rect`, moves the pointer by (dx, dy) and lets go."""
    x, y = rect.centre()
    move_pointer(x, y)
    xdotool("mousedown", button)
    move_pointer(x + dx, y + dy)
    xdotool("mouseup", button)


def wheel(rect, notches):
    """Turns the wheel over `rect`: positive notches away from the user (zoom in)."""
    move_pointer(*rect.centre())
    for _ in range(abs(notches)):
        xdotool("click", 4 if notches > 0 else 5)


def keys(*names):
    for name in names:
        xdotool("key", "--clearmodifiers", name)


def type_text(text):
    xdotool("type", "--delay", 20, text)


# --- The windows -----------------------------------------------------------------------------------

class Probe:
    """HostProbe.exe: answers questions about windows, one line each."""

    def __init__(self, exe):
        self.process = subprocess.Popen(["wine", exe], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, text=True, encoding="utf-8")

    def ask(self, *words):
        try:
            self.process.stdin.write("\t".join(str(w) for w in words) + "\n")
            self.process.stdin.flush()
        except BrokenPipeError:
            raise Failure("the window probe ended (is WINEPREFIX an absolute path?)") from None
        answer = self.process.stdout.readline()
        if not answer:
            raise Failure("the window probe ended")
        return answer.rstrip("\n")

    def rect(self, *words):
        answer = self.ask(*words)
        return None if answer in ("none", "hidden", "failed") else Rect(answer.split())

    def close(self):
        """Asks the probe to quit, and kills it when it does not."""
        try:
            self.process.stdin.write("quit\n")
            self.process.stdin.close()
            self.process.wait(timeout=30)
        except (OSError, ValueError, subprocess.TimeoutExpired):
            self.process.kill()
            self.process.wait()


class Host:
    """One tsxhost.exe process with the probe beside it. `with Host(...) as host:` leaves neither
    running when a case fails on the way; a start that fails before the windows appear kills both.
    `process` is a host started otherwise (by scripts/run-host.sh): anything with Popen's poll, wait and
    kill. `environment` adds variables to the host's environment."""

    def __init__(self, options, *arguments, process=None, environment=None):
        self.options = options
        self.process = process
        host_folder = os.path.join(options.build, "host")
        self.probe = Probe(os.path.join(host_folder, "HostProbe.exe"))
        try:
            if self.process is None:
                self.process = subprocess.Popen(["wine", os.path.join(host_folder, "tsxhost.exe"), *arguments],
                                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                                env={**os.environ, **(environment or {})})
            self.main = wait_for("the main window", lambda: self.probe.rect("window", "TsxHostMainWindow", "*"))
            self.tree = wait_for("the scene tree",
                                 lambda: self.probe.rect("child", self.main.handle, "SysTreeView32", "*"))
            self.status = wait_for("the status bar",
                                   lambda: self.probe.rect("child", self.main.handle, "msctls_statusbar32", "*"))
        except BaseException:
            self.kill()
            raise

    def tree_items(self):
        answer = self.probe.ask("treeitems", self.tree.handle)
        return [] if answer == "" else answer.split(" | ")

    def status_text(self, part):
        return self.probe.ask("statustext", self.status.handle, part)

    def plugin_button(self):
        return self.probe.rect("child", self.main.handle, "Button", "VELDAMO-RIX")

    def select_in_tree(self, prefix):
        item = wait_for(f"the tree item {prefix!r}", lambda: self.probe.rect("treeitem", self.tree.handle, prefix))
        click(item)
        wait_for(f"{prefix!r} selected", lambda: self.status_text(1).startswith("Selection: " + prefix))
        selected = self.probe.ask("treeselected", self.tree.handle)
        if not selected.startswith(prefix):
            raise Failure(f"the tree marks {selected!r} as selected, not {prefix!r}")

    def focus_main(self):
        # A click on the status bar activates the main window without changing anything in it.
        click(self.status)

    def open_tool_window(self):
        click(wait_for("the plug-in's button", self.plugin_button))
        tool = wait_for("the tool window", lambda: self.probe.rect("window", "*", "VELDAMO-RIX"))
        owner = int(self.probe.ask("owner", tool.handle))
        if owner != self.main.handle:
            raise Failure(f"the tool window is owned by {owner}, not by the main window {self.main.handle}")
        return tool

    def tool_control(self, tool, text):
        return wait_for(f"the control {text!r}", lambda: self.probe.rect("child", tool.handle, "*", text))

    def menu(self, menu_key, item_key):
        self.focus_main()
        keys("alt+" + menu_key)
        keys(item_key)

    def file_dialog(self, title, path=None):
        """Types `path` into the common file dialog of that title, over the name it shows, and accepts it;
        with no `path`, accepts the name it shows."""
        dialog = wait_for(f"the dialog {title!r}", lambda: self.probe.rect("window", "#32770", title))
        if path is not None:
            keys("End", "shift+Home")
            type_text(windows_path(path))
        keys("Return")
        wait_for(f"the dialog {title!r} closed", lambda: self.probe.rect("window", "#32770", title) is None)
        return dialog

    def save_scene(self, path):
        if os.path.exists(path):
            os.remove(path)
        self.menu("f", "s")
        self.file_dialog("Save scene as", path)
        wait_for(f"{path} written", lambda: os.path.exists(path))
        return path

    def dismiss_message(self, title, *fragments):
        """Waits for the message box of that title, checks its text and closes it with Enter; gives the
        text."""
        box = wait_for(f"the message box {title!r}", lambda: self.probe.rect("window", "#32770", title))
        message = self.probe.ask("itemtext", box.handle, MESSAGE_BOX_TEXT)
        print(f"the box {title!r} shows: {message!r}")
        for fragment in fragments:
            if fragment not in message:
                raise Failure(f"the box {title!r} lacks {fragment!r}: {message!r}")
        keys("Return")
        wait_for(f"the box {title!r} dismissed", lambda: self.probe.rect("window", "#32770", title) is None)
        return message

    def screenshot(self, name):
        path = os.path.join(self.options.output, name)
        answer = self.probe.ask("screenshot", self.main.handle, windows_path(path))
        if answer != "saved":
            raise Failure(f"screenshot {path}: {answer}")
        print(f"screenshot: {path}")

    def answer_save_question(self, button):
        """Waits for the question the host asks before it drops a changed scene and presses `button`:
        "&Save" or "Do&n't save" by a click, "Escape" (Cancel, whose text is the system's) by its key."""
        box = wait_for("the question whether to save", lambda: self.probe.rect("window", "#32770", "tsxhost"))
        message = self.probe.ask("itemtext", box.handle, MESSAGE_BOX_TEXT)
        if "has changed since it was opened or saved" not in message:
            raise Failure(f"the host asks {message!r}")
        if button == "Escape":
            keys("Escape")
        else:
            click(wait_for(f"the button {button!r}",
                           lambda: self.probe.rect("child", box.handle, "Button", button)))
        wait_for("the question answered", lambda: self.probe.rect("window", "#32770", "tsxhost") is None)

    def close(self, unsaved=False):
        """File > Exit; with `unsaved`, the scene has changed and its changes are dropped."""
        self.menu("f", "x")
        if unsaved:
            self.answer_save_question("Do&n't save")
        try:
            status = self.process.wait(timeout=TIMEOUT)
        finally:
            self.probe.close()
        if status != 0:
            raise Failure(f"tsxhost ended with status {status}")

    def kill(self):
        if self.process is not None and self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.probe.close()

    def __enter__(self):
        return self

    def __exit__(self, kind, value, traceback):
        if kind is not None:
            self.kill()
        return False
