#!/usr/bin/env python3
"""The redraw time of tsxhost's view with a 1001 x 1001 skin, at rest and while moving.

    bench/host-redraw.sh [SECTIONS RING_SIZE]

Writes the bench scene of that size, opens it in tsxhost, has the real plug-in skin it ("Skin!" clicked
with xdotool), saves the scene with its skin, and then runs tsxhost --time-redraws on the saved scene.
Run inside a Wine session on a virtual X screen; bench/host-redraw.sh sets that up.
"""
import os
import subprocess
import sys
import time

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(root, "tests", "host"))
import host_driver  # noqa: E402


class Options:
    build = os.path.join(root, "build", "windows")
    examples = os.path.join(root, "examples")
    output = os.path.join(root, "build", "windows", "host-redraw")
    tsxskin = ""


def main():
    sections, ring = (sys.argv[1], sys.argv[2]) if len(sys.argv) == 3 else ("1001", "1001")
    options = Options()
    os.makedirs(options.output, exist_ok=True)
    scene = os.path.join(options.output, f"sections-{sections}x{ring}.json")
    subprocess.run([os.path.join(root, "build", "native", "bench", "write_bench_scene_file"), sections, ring, scene],
                   check=True)
    with host_driver.Host(options, host_driver.windows_path(scene)) as host:
        before = host.tree_items()
        tool = host.open_tool_window()
        started = time.monotonic()
        host_driver.click(host.tool_control(tool, "Skin!"))
        host_driver.wait_for("the skin", lambda: len(host.tree_items()) > len(before), timeout=1800)
        print(f"Skin! until the skin is in the tree: {time.monotonic() - started:.1f} s")
        saved = host.save_scene(os.path.join(options.output, f"skin-{sections}x{ring}.json"))
        host.close()
    subprocess.run(["wine", os.path.join(options.build, "host", "tsxhost.exe"), "--time-redraws", "24",
                    host_driver.windows_path(saved)], check=True)


if __name__ == "__main__":
    main()
