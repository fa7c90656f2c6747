"""The Python module at three sizes, beside the library's own command in the same process.

For S sections of R vertices (10/32, 101/101, 1001/1001), every run measured on its own:
- module: veldamo.skin(sections) from one (S, R, 3) float32 array to the Skin with its arrays in hand
  (vertices, faces, ring starts): building the scene in the library, the command, reading the outcome,
  freeing the scene and, outside the measured time, the outcome;
- library steps: the same calls of the C interface made bare through ctypes (scene, group, one
  polyhedron per section, selection, vs_skin, the outcome's array pointers, freeing the scene): what a C
  caller pays, give or take ctypes' microsecond per call;
- vs_skin: the command alone through the C interface, on the scene built beforehand.
The module's own cost is module over library steps; the native command beside it is skin_bench's
Skin/S/R (bench/python-bench.sh runs both). Both run under the page rule of the native benchmark
(fresh pages: blocks from 128 KiB mapped anew, free pages handed back before each measured run), so the
figures stand beside skin_bench's Skin/S/R.

Usage: python3 bench/python_bench.py [--runs N] [--reuse-pages]   (PYTHONPATH must reach python/)
Prints one line per size: medians in milliseconds and the ratio module / library.
"""

from __future__ import annotations

import argparse
import ctypes
import ctypes.util
import gc
import statistics
import time
from typing import Callable, List

import numpy as np

import veldamo
from veldamo import _library as lib
from veldamo._scene import _Outcome

SIZES = [(10, 32), (101, 101), (1001, 1001)]
M_TRIM_THRESHOLD, M_MMAP_THRESHOLD = -1, -3

_libc = ctypes.CDLL(ctypes.util.find_library("c"))
_fresh_pages = True


def set_page_rule(fresh: bool) -> None:
    global _fresh_pages
    _fresh_pages = fresh
    if fresh:
        _libc.mallopt(M_MMAP_THRESHOLD, 128 * 1024)
    else:
        _libc.mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024)
        _libc.mallopt(M_TRIM_THRESHOLD, 1 << 30)


def prepare() -> None:
    gc.collect()
    if _fresh_pages:
        _libc.malloc_trim(0)


def tube(sections: int, ring_size: int) -> np.ndarray:
    """Rings of unit radius, each scaled, turned and moved on its own, in world coordinates."""
    steps = np.arange(ring_size) * (2 * np.pi / ring_size)
    rings = np.empty((sections, ring_size, 3), dtype=np.float32)
    for section in range(sections):
        radius = 1 + 0.3 * np.sin(section * 0.05)
        rings[section, :, 0] = radius * np.cos(steps + 0.01 * section)
        rings[section, :, 1] = radius * np.sin(steps + 0.01 * section) * 0.9
        rings[section, :, 2] = section * 0.02
    return rings


def measure(run: Callable[[], object], runs: int) -> List[float]:
    times = []
    for _ in range(runs):
        prepare()
        start = time.perf_counter()
        kept = run()
        times.append(time.perf_counter() - start)
        del kept  # the outcome goes outside the measured time, as the native benchmark frees its skin
    return times


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=0, help="runs per size (default: by size)")
    parser.add_argument("--reuse-pages", action="store_true", help="hand no pages back between runs")
    arguments = parser.parse_args()
    set_page_rule(not arguments.reuse_pages)
    print(f"veldamo {veldamo.__version__}, library {veldamo.library_version()} at {veldamo.library_path()}")
    print(f"pages: {'reused' if arguments.reuse_pages else 'fresh'}")
    print(f"{'size S/R':<11}{'module ms':>11}{'library steps ms':>18}{'vs_skin ms':>12}{'module/steps':>14}  runs")
    for sections, ring_size in SIZES:
        rings = tube(sections, ring_size)
        runs = arguments.runs or {10: 1000, 101: 200, 1001: 15}[sections]

        def module() -> object:
            skin = veldamo.skin(rings)
            return skin.vertices, skin.faces.indices, skin.faces.sizes, skin.ring_start

        scene = veldamo.Scene()
        group = scene.add_group("Tube")
        for ring in rings:
            scene.add_polyhedron(ring, parent=group)
        scene.select(group)
        handle = scene._handle
        call = lib.library().vs_skin

        def library_only() -> object:
            outcome = _Outcome()  # freed when dropped, outside the measured time
            if call(handle, 0, lib.byref(outcome.cell)) != 0:
                raise RuntimeError(lib.library().vs_last_error().decode())
            return outcome

        raw = lib.library()

        def library_steps() -> object:
            new, node, outcome = lib.new_handle(), lib.new_handle(), _Outcome()
            floats, count = lib.POINTER(lib.c_float)(), lib.c_size_t()
            ints, sizes = lib.POINTER(lib.c_int32)(), lib.POINTER(lib.c_uint32)()
            raw.vs_scene_new(lib.byref(new))
            raw.vs_scene_add_group(new, 0, None, None, lib.byref(node))
            for ring in rings:
                raw.vs_scene_add_polyhedron(new, node, None, ring, ring_size, None, 0, None, None, None, None)
            raw.vs_scene_select(new, node)
            raw.vs_skin(new, 0, lib.byref(outcome.cell))
            raw.vs_outcome_vertices(outcome.handle, lib.byref(floats), lib.byref(count))
            raw.vs_outcome_faces(outcome.handle, lib.byref(ints), None, None)
            raw.vs_outcome_face_sizes(outcome.handle, lib.byref(sizes))
            raw.vs_outcome_sections(outcome.handle, None, None, lib.byref(ints))
            raw.vs_scene_free(new)
            return outcome

        # Alternate the three so that a machine whose speed drifts moves them alike.
        times: "dict[str, List[float]]" = {"module": [], "steps": [], "skin": []}
        for _ in range(5):
            times["module"] += measure(module, max(1, runs // 5))
            times["steps"] += measure(library_steps, max(1, runs // 5))
            times["skin"] += measure(library_only, max(1, runs // 5))
        scene.close()
        module_ms, steps_ms, skin_ms = (statistics.median(times[key]) * 1e3 for key in ("module", "steps", "skin"))
        print(f"{f'{sections}/{ring_size}':<11}{module_ms:>11.3f}{steps_ms:>18.3f}{skin_ms:>12.3f}"
              f"{module_ms / steps_ms:>14.3f}  {len(times['module'])}")


if __name__ == "__main__":
    main()
