"""The host's 3D view as a test reads it: its camera, as the view's window text names it, and its picture
on the screen, with the measures the tests compare (the pixels that show the scene, the dark ones of
wireframe edges, the share that changed).
"""
import os
import struct

from host_driver import Failure, wait_for, windows_path


class Picture:
    """The view's client area as it stood on the screen: width, height and R, G, B bytes from the top."""

    def __init__(self, path):
        with open(path, "rb") as file:
            data = file.read()
        self.width, self.height = struct.unpack("<II", data[:8])
        self.rgb = data[8:]
        if len(self.rgb) != self.width * self.height * 3 or self.width < 16 or self.height < 16:
            raise Failure(f"{path}: not a picture of the view ({len(data)} bytes)")

    def background(self):
        """The clear colour: the view's corner, which a fitted scene never reaches."""
        return self.rgb[3 * (2 * self.width + 2):3 * (2 * self.width + 2) + 3]

    def covered(self, background):
        """The pixels that show the scene: their number, bounding box and centre."""
        count, sum_x, sum_y = 0, 0, 0
        left, top, right, bottom = self.width, self.height, -1, -1
        rgb, width = self.rgb, self.width
        for y in range(self.height):
            row = y * width * 3
            for x in range(width):
                if rgb[row + 3 * x:row + 3 * x + 3] != background:
                    count += 1
                    sum_x += x
                    sum_y += y
                    left, right = min(left, x), max(right, x)
                    top, bottom = min(top, y), max(bottom, y)
        centre = (sum_x / count, sum_y / count) if count else (None, None)
        return {"count": count, "box": (left, top, right, bottom), "centre": centre}

    def dark(self):
        """The pixels darker than the clear colour in every channel: wireframe edges and little else."""
        rgb = self.rgb
        return sum(1 for i in range(0, len(rgb), 3) if max(rgb[i], rgb[i + 1], rgb[i + 2]) < 50)

    def changed_centre(self, other):
        """The centre of the pixels that differ from `other`'s, (x, y) in the view; None when none do."""
        count, sum_x, sum_y = 0, 0, 0
        a, b, width = self.rgb, other.rgb, self.width
        for i in range(0, min(len(a), len(b)), 3):
            if a[i:i + 3] != b[i:i + 3]:
                count += 1
                sum_x += (i // 3) % width
                sum_y += (i // 3) // width
        return (sum_x // count, sum_y // count) if count else None

    def differing(self, other):
        """The fraction of pixels that differ from `other`'s (1 when the sizes differ)."""
        if (self.width, self.height) != (other.width, other.height):
            return 1.0
        a, b = self.rgb, other.rgb
        return sum(1 for i in range(0, len(a), 3) if a[i:i + 3] != b[i:i + 3]) / (self.width * self.height)


def view_window(host):
    return wait_for("the 3D view", lambda: host.probe.rect("child", host.main.handle, "TsxHostView", "*"))


def camera(host, view):
    """The view's camera: yaw, pitch, distance and target, from the view's window text; None while the
    text names none (before the view is first fitted)."""
    words = host.probe.ask("text", view.handle).split()
    try:
        at = words.index("yaw")
        target = tuple(float(w) for w in words[at + 7:at + 10])
        return None if len(target) != 3 else {"yaw": float(words[at + 1]), "pitch": float(words[at + 3]),
                                              "distance": float(words[at + 5]), "target": target}
    except (ValueError, IndexError):
        return None


def wait_camera(host, view, what, condition):
    return wait_for(what, lambda: (lambda c: c if c is not None and condition(c) else None)(camera(host, view)))


def capture(host, view, name):
    path = os.path.join(host.options.output, name + ".rgb")
    if host.probe.ask("pixels", view.handle, windows_path(path)) != "saved":
        return None
    return Picture(path)


def settled_picture(host, view, name, condition):
    """Waits until the view shows a picture for which `condition` holds and which a second look finds
    unchanged, and gives it."""
    def look():
        first = capture(host, view, name)
        if first is None or not condition(first):
            return None
        second = capture(host, view, name)
        return second if second is not None and second.differing(first) == 0 else None
    return wait_for(f"the view's picture {name!r}", look)
