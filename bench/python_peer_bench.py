"""The Python module against VTK's ruled surface on the same sections, and on eight threads.

For S sections of R vertices (10/32, 101/101, 1001/1001), the rings in world coordinates as one
(S, R, 3) float32 numpy array, every run measured on its own, from that array to the mesh in hand:
- veldamo: veldamo.skin(rings), the skin's vertices and faces read as numpy arrays;
- VTK: the array given to VTK as a user would (numpy_support.numpy_to_vtk for the points, one closed
  polyline per ring as a numpy connectivity array through vtkCellArray.SetData),
  vtkRuledSurfaceFilter in point-walk mode with a distance factor that joins every pair of rings, and
  the output's points and polygons as numpy arrays.
Then 64 scenes of 101 x 101 skinned by veldamo.skin (its vertices and faces read) on one thread and on
eight (ctypes lets go of the interpreter lock during every call of the library), the wall time from the
first to the last: threads started beforehand that take the next scene from a shared counter, as the
native benchmark's threads do, and, as many programs would, a ThreadPoolExecutor's map, one task a skin.
Beside them the library's call alone on the started threads (vs_skin_sections through ctypes, the free
with the lock held, nothing of the module around them), to tell the library's part from Python's.
Memory: glibc's own rule (pages are reused); the native benchmarks say how fresh pages change it.

Usage: python3 bench/python_peer_bench.py [--runs N]   (PYTHONPATH must reach python/; needs python3-vtk9)
Prints medians in milliseconds, and the ratios.
"""

from __future__ import annotations

import argparse
import ctypes
import itertools
import statistics
import threading
import time
from concurrent.futures import ThreadPoolExecutor
from typing import Callable, List

import numpy as np
import vtk
from vtk.util import numpy_support

import veldamo
from veldamo import _arrays, _library
from python_bench import tube  # the same rings as the module's own benchmark

SIZES = [(10, 32), (101, 101), (1001, 1001)]
FACE_SIZES = _library.CONSTANTS["VS_MAKE_FACE_SIZES"]  # as veldamo.skin asks


def veldamo_skin(rings: np.ndarray) -> object:
    skin = veldamo.skin(rings)
    return skin.vertices, skin.faces.indices, skin.faces.sizes


def vtk_ruled(rings: np.ndarray) -> object:
    sections, ring_size, _ = rings.shape
    points = vtk.vtkPoints()
    points.SetData(numpy_support.numpy_to_vtk(rings.reshape(-1, 3)))
    ids = np.arange(sections * ring_size, dtype=np.int64).reshape(sections, ring_size)
    connectivity = np.concatenate([ids, ids[:, :1]], axis=1).ravel()
    offsets = np.arange(sections + 1, dtype=np.int64) * (ring_size + 1)
    lines = vtk.vtkCellArray()
    lines.SetData(numpy_support.numpy_to_vtkIdTypeArray(offsets), numpy_support.numpy_to_vtkIdTypeArray(connectivity))
    data = vtk.vtkPolyData()
    data.SetPoints(points)
    data.SetLines(lines)
    ruled = vtk.vtkRuledSurfaceFilter()
    ruled.SetInputData(data)
    ruled.SetRuledModeToPointWalk()
    ruled.SetDistanceFactor(1e9)
    ruled.Update()
    output = ruled.GetOutput()
    polygons = output.GetPolys()
    if polygons.GetNumberOfCells() < (2 * ring_size - 1) * (sections - 1):
        raise RuntimeError("VTK left rings unjoined")
    return (numpy_support.vtk_to_numpy(output.GetPoints().GetData()),
            numpy_support.vtk_to_numpy(polygons.GetConnectivityArray()),
            numpy_support.vtk_to_numpy(polygons.GetOffsetsArray()))


def measure(run: Callable[[], object], runs: int) -> List[float]:
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        kept = run()
        times.append(time.perf_counter() - start)
        del kept
    return times


class StartedThreads:
    """`count` threads, started once, that run one round of work at a time: each takes the next skin from a
    shared counter until the round's skins are taken."""

    def __init__(self, count: int) -> None:
        self.begin = threading.Barrier(count + 1)
        self.end = threading.Barrier(count + 1)
        self.work: "tuple[Callable[[], object], itertools.count[int], int]" = (lambda: None, itertools.count(), 0)
        for _ in range(count):
            threading.Thread(target=self._serve, daemon=True).start()

    def _serve(self) -> None:
        while True:
            self.begin.wait()
            skin, taken, scenes = self.work
            while next(taken) < scenes:
                skin()
            self.end.wait()

    def round(self, skin: Callable[[], object], scenes: int) -> float:
        """The wall time of `scenes` calls of `skin` on the threads."""
        self.work = (skin, itertools.count(), scenes)
        self.begin.wait()
        start = time.perf_counter()
        self.end.wait()
        return time.perf_counter() - start


def pooled(rings: np.ndarray, scenes: int, pool: ThreadPoolExecutor) -> float:
    """The wall time of `scenes` skins on the executor's threads, which are started beforehand."""
    start = time.perf_counter()
    for _ in pool.map(lambda _: veldamo_skin(rings), range(scenes)):
        pass
    return time.perf_counter() - start


def library_call(rings: np.ndarray) -> Callable[[], None]:
    """One skin made and freed by the library's calls alone."""
    points, counts = _arrays.stacked_sections(rings)
    loaded = _library.library()
    free = ctypes.PyDLL(str(_library.library_path())).vs_outcome_free  # a small skin's free, the lock held
    free.argtypes = [ctypes.c_uint32]

    def call() -> None:
        outcome = ctypes.c_uint32(0)
        if loaded.vs_skin_sections(points, counts, len(counts), FACE_SIZES, ctypes.byref(outcome)) != _library.OK:
            raise RuntimeError("vs_skin_sections failed")
        free(outcome.value)

    return call


def speedup(label: str, one: float, eight: float) -> None:
    print(f"{label}: one thread {one * 1e3:.2f} ms, eight threads {eight * 1e3:.2f} ms, speed-up {one / eight:.2f}")


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=0, help="runs per size (default: by size)")
    arguments = parser.parse_args()
    print(f"veldamo {veldamo.__version__}, library {veldamo.library_version()}; VTK {vtk.vtkVersion.GetVTKVersion()}")
    print(f"{'size S/R':<11}{'veldamo ms':>12}{'VTK ms':>10}{'VTK/veldamo':>13}  runs")
    for sections, ring_size in SIZES:
        rings = tube(sections, ring_size)
        runs = arguments.runs or {10: 1000, 101: 200, 1001: 15}[sections]
        times: "dict[str, List[float]]" = {"veldamo": [], "vtk": []}
        # Alternated, so that a machine whose speed drifts moves both alike.
        for _ in range(5):
            times["veldamo"] += measure(lambda: veldamo_skin(rings), max(1, runs // 5))
            times["vtk"] += measure(lambda: vtk_ruled(rings), max(1, runs // 5))
        ours, theirs = (statistics.median(times[key]) * 1e3 for key in ("veldamo", "vtk"))
        print(f"{f'{sections}/{ring_size}':<11}{ours:>12.3f}{theirs:>10.3f}{theirs / ours:>13.2f}  {len(times['veldamo'])}")
    rings = tube(101, 101)
    threads = {count: StartedThreads(count) for count in (1, 8)}
    for label, skin in (("64 scenes of 101/101, veldamo.skin on started threads", lambda: veldamo_skin(rings)),
                        ("the library's call alone, on started threads", library_call(rings))):
        medians = []
        for count in (1, 8):
            threads[count].round(skin, 64)  # every thread has made its first skin
            medians.append(statistics.median(threads[count].round(skin, 64) for _ in range(21)))
        speedup(label, *medians)
    medians = []
    for count in (1, 8):
        with ThreadPoolExecutor(count) as pool:
            pooled(rings, 64, pool)
            medians.append(statistics.median(pooled(rings, 64, pool) for _ in range(21)))
    speedup("64 scenes of 101/101, veldamo.skin on a ThreadPoolExecutor, one task a skin", *medians)


if __name__ == "__main__":
    main()
