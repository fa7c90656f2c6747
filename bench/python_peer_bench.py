"""The Python module against VTK's ruled surface on the same sections, and on eight threads.

For S sections of R vertices (10/32, 101/101, 1001/1001), the rings in world coordinates as one
(S, R, 3) float32 numpy array, every run measured on its own, from that array to the mesh in hand:
- veldamo: veldamo.skin(rings), the skin's vertices and faces read as numpy arrays;
- VTK: the array given to VTK as a user would (numpy_support.numpy_to_vtk for the points, one closed
  polyline per ring as a numpy connectivity array through vtkCellArray.SetData),
  vtkRuledSurfaceFilter in point-walk mode with a distance factor that joins every pair of rings, and
  the output's points and polygons as numpy arrays.
Then 64 scenes of 101 x 101 skinned by veldamo.skin on a pool of one thread and on a pool of eight
(ctypes lets go of the interpreter lock during every call of the library), the wall time from the first
to the last; and beside it the library's call alone (vs_skin_sections and vs_outcome_free through ctypes,
nothing of the module around them), eight skins a task, to tell the library's part from Python's.
Memory: glibc's own rule (pages are reused); the native benchmarks say how fresh pages change it.

Usage: python3 bench/python_peer_bench.py [--runs N]   (PYTHONPATH must reach python/; needs python3-vtk9)
Prints medians in milliseconds, and the ratios.
"""

from __future__ import annotations

import argparse
import ctypes
import statistics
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


def threaded(rings: np.ndarray, scenes: int, pool: ThreadPoolExecutor) -> float:
    """The wall time of `scenes` skins on the pool's threads, which are started beforehand."""
    start = time.perf_counter()
    for _ in pool.map(lambda _: veldamo_skin(rings), range(scenes)):
        pass
    return time.perf_counter() - start


def library_call_only(rings: np.ndarray, scenes: int, pool: ThreadPoolExecutor, threads: int) -> float:
    """The wall time of `scenes` skins made and freed by the library's calls alone, `scenes // threads`
    a task on the pool's threads."""
    points, counts = _arrays.stacked_sections(rings)
    library = _library.library()

    def task(count: int) -> None:
        for _ in range(count):
            outcome = ctypes.c_uint32(0)
            if library.vs_skin_sections(points, counts, len(counts), FACE_SIZES, ctypes.byref(outcome)) != _library.OK:
                raise RuntimeError("vs_skin_sections failed")
            library.vs_outcome_free(outcome.value)

    start = time.perf_counter()
    for _ in pool.map(task, [scenes // threads] * threads):
        pass
    return time.perf_counter() - start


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
    medians = []
    for threads in (1, 8):
        with ThreadPoolExecutor(threads) as pool:
            threaded(rings, 64, pool)  # every thread has made its first skin
            medians.append(statistics.median(threaded(rings, 64, pool) for _ in range(9)))
    one, eight = medians
    print(f"64 scenes of 101/101: one thread {one * 1e3:.1f} ms, eight threads {eight * 1e3:.1f} ms, "
          f"speed-up {one / eight:.2f}")
    medians = []
    for threads in (1, 8):
        with ThreadPoolExecutor(threads) as pool:
            library_call_only(rings, 64, pool, threads)
            medians.append(statistics.median(library_call_only(rings, 64, pool, threads) for _ in range(9)))
    one, eight = medians
    print(f"the library's call alone, 64 scenes of 101/101: one thread {one * 1e3:.1f} ms, "
          f"eight threads {eight * 1e3:.1f} ms, speed-up {one / eight:.2f}")


if __name__ == "__main__":
    main()
