"""A full-size run (1001 sections of 1001 vertices) and commands from several threads at once."""

from __future__ import annotations

import threading
from pathlib import Path

import numpy as np

import veldamo
from conftest import run_tsxskin


def tube(sections: int, ring_size: int, twist: float = 0.0) -> np.ndarray:
    """Rings of unit radius growing along z, each turned a little further about z."""
    steps = np.arange(ring_size) * (2 * np.pi / ring_size)
    rings = np.empty((sections, ring_size, 3), dtype=np.float32)
    for section in range(sections):
        angles = steps + twist * section
        radius = 1 + 0.25 * np.sin(section * 0.01)
        rings[section, :, 0] = radius * np.cos(angles)
        rings[section, :, 1] = radius * np.sin(angles)
        rings[section, :, 2] = section * 0.01
    return rings


def test_full_size_skin_equals_tsxskin(tmp_path: Path) -> None:
    rings = tube(1001, 1001, twist=0.001)
    skin = veldamo.skin(rings)
    assert skin.vertices.shape == (1001 * 1001, 3)
    assert skin.faces.quads().shape == (1000 * 1001, 4)
    assert [len(cap) for cap in skin.faces.caps()] == [1001, 1001]
    assert skin.ring_start.shape == (1001,)
    # The same sections as a scene file through tsxskin: the same bytes.
    with veldamo.Scene() as scene:
        group = scene.add_group("Tube")
        for index, ring in enumerate(rings):
            scene.add_polyhedron(ring, parent=group, name=f"S{index}")
        scene.select(group)
        scene.save(tmp_path / "tube.json")
    tool = run_tsxskin(tmp_path / "tube.json", False, tmp_path, report=False)
    skin.write_obj(tmp_path / "module.obj")
    assert tool.status == 0 and (tmp_path / "module.obj").read_bytes() == tool.obj


def test_threads_at_once_each_get_their_own_skin() -> None:
    shapes = [(12, 16, 0.0), (30, 24, 0.05), (7, 101, 0.2), (50, 8, 0.01)]
    expected = [veldamo.skin(tube(*shape)) for shape in shapes]
    results: "dict[int, list]" = {index: [] for index in range(len(shapes))}
    failures: list = []
    start = threading.Barrier(len(shapes))

    def work(index: int) -> None:
        try:
            start.wait()
            for _ in range(20):
                results[index].append(veldamo.skin(tube(*shapes[index])))
        except BaseException as error:  # reported by the main thread
            failures.append(error)

    threads = [threading.Thread(target=work, args=(index,)) for index in range(len(shapes))]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert failures == []
    for index, skins in results.items():
        assert len(skins) == 20
        for skin in skins:
            assert skin.vertices.tobytes() == expected[index].vertices.tobytes()
            assert skin.ring_start.tolist() == expected[index].ring_start.tolist()
            assert skin.report.outstanding_blocks == 0
