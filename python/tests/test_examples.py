"""Every example through the module gives tsxskin's skin bit for bit, or tsxskin's error, with and without
"Apply Rotation of Axes"; the command line gives tsxskin's OBJ byte for byte."""

from __future__ import annotations

import os
import subprocess
import sys
from pathlib import Path

import numpy as np
import pytest

import veldamo
from conftest import ERROR_EXAMPLES, ROOT, SKIN_EXAMPLES, parse_obj, run_tsxskin

ALL_EXAMPLES = SKIN_EXAMPLES + ERROR_EXAMPLES


def python_path_environment() -> dict:
    """This process's environment, with the package importable whatever the working folder."""
    return {**os.environ, "PYTHONPATH": os.pathsep.join(filter(None, [str(Path(veldamo.__file__).parent.parent),
                                                                      os.environ.get("PYTHONPATH")]))}


def example_id(path: Path) -> str:
    return str(path.relative_to(ROOT / "examples"))


@pytest.mark.parametrize("example", ALL_EXAMPLES, ids=example_id)
def test_scene_skin_equals_tsxskin(example: Path, apply_axes_rotation: bool, tmp_path: Path) -> None:
    tool = run_tsxskin(example, apply_axes_rotation, tmp_path)
    with veldamo.Scene.load(example) as scene:
        if tool.obj is None:
            with pytest.raises(veldamo.SkinError) as caught:
                scene.skin(apply_axes_rotation=apply_axes_rotation)
            error = caught.value
            if tool.report["conversionFailure"] is not None:
                assert (error.code, error.conversion_failure) == (None, True)
                assert error.message == tool.report["conversionFailure"]
            else:
                assert error.code == tool.report["lastErrorCode"]
                assert [(m.kind, m.text) for m in error.report.messages] == \
                    [(m["kind"], m["text"]) for m in tool.report["messages"]]
                assert error.message == tool.report["messages"][0]["text"]
            assert error.report.section_count == tool.report["sectionCount"]
            assert (error.report.outstanding_blocks, error.report.host_faults) == (0, ())
            return
        skin = scene.skin(apply_axes_rotation=apply_axes_rotation)

    vertices, faces = parse_obj(tool.obj)
    assert skin.vertices.dtype == np.float32 and skin.vertices.shape == vertices.shape
    assert skin.vertices.tobytes() == vertices.tobytes()  # bit for bit, signs of zeros included
    assert skin.faces.tolist() == faces
    assert skin.ring_start.tolist() == tool.report["ringStartInSkin"]
    assert (skin.section_count, skin.ring_vertex_count) == \
        (tool.report["sectionCount"], tool.report["ringVertexCount"])
    axes = tool.report["skin"]["axes"]
    assert skin.axes.position.tolist() == axes["position"]
    assert skin.axes.orientation.tolist() == axes["orientation"]
    assert skin.report == veldamo.Report(0, (), None, tool.report["sectionCount"],
                                         tool.report["ringVertexCount"], (), 0)
    written = tmp_path / "module.obj"
    skin.write_obj(written)
    assert written.read_bytes() == tool.obj


def test_sections_from_arrays_equal_the_obj_route(apply_axes_rotation: bool, tmp_path: Path) -> None:
    # The bottle's OBJ sections are world coordinates, each one polygon: exactly what skin() takes.
    with veldamo.Scene.load(ROOT / "examples" / "bottle.obj") as scene:
        rings = [node for node in scene.nodes if node.kind == "polyhedron"]
        assert len(rings) == 6
    obj_text = (ROOT / "examples" / "bottle.obj").read_text("ascii").splitlines()
    points = np.array([[float(x) for x in line.split()[1:]] for line in obj_text if line.startswith("v ")])
    sections = points.reshape(6, -1, 3)
    tool = run_tsxskin(ROOT / "examples" / "bottle.obj", apply_axes_rotation, tmp_path)
    as_array = veldamo.skin(sections, apply_axes_rotation=apply_axes_rotation)
    as_lists = veldamo.skin([section.tolist() for section in sections], apply_axes_rotation)
    expected, _ = parse_obj(tool.obj)
    assert as_array.vertices.tobytes() == expected.tobytes()
    assert as_lists.vertices.tobytes() == expected.tobytes()
    assert as_array.ring_start.tolist() == tool.report["ringStartInSkin"]


def test_quads_and_caps_are_the_skin_faces() -> None:
    angles = np.linspace(0, 2 * np.pi, 4, endpoint=False)
    ring = np.stack([np.cos(angles), np.sin(angles), np.zeros(4)], axis=1)
    skin = veldamo.skin(np.stack([ring + [0, 0, z] for z in range(3)]))
    quads = skin.faces.quads()
    assert quads.shape == (8, 4) and quads.dtype == np.int32
    first, last = skin.faces.caps()
    assert first.tolist() == [3, 2, 1, 0] and last.tolist() == [8, 9, 10, 11]
    assert [list(face) for face in quads] == skin.faces.tolist()[:8]
    assert len(skin.faces) == 10 and skin.faces[-1].tolist() == last.tolist()


def test_command_line_writes_tsxskins_obj(apply_axes_rotation: bool, tmp_path: Path) -> None:
    vase = ROOT / "examples" / "vase.json"
    tool = run_tsxskin(vase, apply_axes_rotation, tmp_path)
    out = tmp_path / "cli.obj"
    command = [sys.executable, "-m", "veldamo", str(vase), "--obj", str(out)]
    if apply_axes_rotation:
        command.append("--apply-axes-rotation")
    run = subprocess.run(command, capture_output=True, cwd=tmp_path, env=python_path_environment())
    assert run.returncode == 0, run.stderr.decode()
    assert out.read_bytes() == tool.obj


@pytest.mark.parametrize("arguments, status, stderr", [
    (["examples/errors/vertex-count-mismatch.json"], 1,
     "error: VLX : 04 - Each section must have the same number of vertices.\n"),
    (["examples/errors/conversion-failure.json"], 2, "error: '3000000000' は整数ではありません\n"),
    (["examples/no-such-scene.json"], 65, None),
    ([], 64, None),
    (["examples/vase.json", "--no-such-option"], 64, None),
])
def test_command_line_statuses(arguments: list, status: int, stderr: str, tmp_path: Path) -> None:
    run = subprocess.run([sys.executable, "-m", "veldamo", *arguments], capture_output=True,
                         cwd=ROOT, env=python_path_environment())
    assert run.returncode == status, run.stderr.decode()
    if stderr is not None:
        assert run.stderr.decode("utf-8") == stderr
