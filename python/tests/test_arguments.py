"""Arguments that are not what a function takes raise TypeError or ValueError with a text that says what
is wrong, run nothing and leave no library memory behind."""

from __future__ import annotations

import errno
import gc
import re
from typing import Any, Callable

import numpy as np
import pytest

import veldamo
from veldamo import _library, _scene

SQUARE = np.array([[1, 0, 0], [0, 1, 0], [-1, 0, 0], [0, -1, 0]], dtype=np.float32)


def live_handles() -> "tuple[int, int]":
    """The scenes and outcomes held, by the package's count and, where the library tells, by its own."""
    held = _scene.held_handles()
    scenes, outcomes = _library.c_size_t(0), _library.c_size_t(0)
    _library.call("vs_live_handles", _library.byref(scenes), _library.byref(outcomes))
    assert (scenes.value, outcomes.value) == held
    return held


def other_scene_node() -> veldamo.Node:
    other = veldamo.Scene()
    return other.add_group("Elsewhere")


def closed_scene() -> veldamo.Scene:
    scene = veldamo.Scene()
    scene.close()
    return scene


def scene_with_group() -> veldamo.Scene:
    scene = veldamo.Scene()
    scene.add_group("G")
    return scene


CASES: "list[tuple[str, Callable[[], Any], type, str]]" = [
    ("sections-none", lambda: veldamo.skin(None), TypeError, r"sections must be .* not NoneType"),
    ("sections-text", lambda: veldamo.skin("rings"), TypeError, r"sections must be .* not str"),
    ("sections-2d-array", lambda: veldamo.skin(SQUARE), ValueError, r"shape \(S, R, 3\), got \(4, 3\)"),
    ("section-of-pairs", lambda: veldamo.skin([SQUARE, SQUARE[:, :2]]), ValueError,
     r"sections\[1\] must have shape \(N, 3\), got \(4, 2\)"),
    ("section-ragged", lambda: veldamo.skin([[[0, 0, 0], [1, 1]]]), ValueError, r"sections\[0\] is ragged"),
    ("section-of-text", lambda: veldamo.skin([[["a", "b", "c"]]]), TypeError, r"sections\[0\] must hold real numbers"),
    ("section-complex", lambda: veldamo.skin([SQUARE * 1j]), TypeError, r"must hold real numbers, not complex"),
    ("option-not-bool", lambda: veldamo.skin([SQUARE], apply_axes_rotation="yes"), TypeError,
     r"apply_axes_rotation must be a bool, not str"),
    ("face-out-of-range", lambda: veldamo.Scene().add_polyhedron(SQUARE, [[0, 1, 2, 4], [3, 2, 1, 0]]),
     ValueError, r"4"),
    ("face-negative", lambda: veldamo.Scene().add_polyhedron(SQUARE, [[0, 1, 2, -1]]), ValueError, r"-1"),
    ("face-of-floats", lambda: veldamo.Scene().add_polyhedron(SQUARE, [[0.0, 1.0, 2.0]]), TypeError,
     r"faces\[0\] must hold integers"),
    ("faces-not-sequence", lambda: veldamo.Scene().add_polyhedron(SQUARE, 7), TypeError,
     r"faces must be a sequence"),
    ("transform-shape", lambda: veldamo.Scene().add_polyhedron(SQUARE, transform=np.eye(3)), ValueError,
     r"transform must have shape \(3, 4\), got \(3, 3\)"),
    ("axes-shape", lambda: veldamo.Scene().add_group("G", axes=np.eye(3)), ValueError,
     r"axes .* must have shape \(4, 3\), got \(3, 3\)"),
    ("name-twice", lambda: scene_with_group().add_group("G"), ValueError, r"G"),
    ("name-not-text", lambda: veldamo.Scene().add_group(5), TypeError, r"name must be a str, not int"),
    ("name-with-nul", lambda: veldamo.Scene().add_group("a\0b"), ValueError, r"NUL"),
    ("parent-of-other-scene", lambda: veldamo.Scene().add_group("G", parent=other_scene_node()), ValueError,
     r"another scene"),
    ("parent-not-node", lambda: veldamo.Scene().add_group("G", parent="Tube"), TypeError,
     r"parent must be a Node"),
    ("select-of-other-scene", lambda: veldamo.Scene().select(other_scene_node()), ValueError, r"another scene"),
    ("closed-scene", lambda: closed_scene().skin(), ValueError, r"closed"),
    ("batch-counts-short", lambda: veldamo.Scene().add_polyhedra(np.vstack([SQUARE, SQUARE]), [4, 3]),
     ValueError, r"vertex_counts add up to 7, but vertices has 8 rows"),
    ("batch-count-negative", lambda: veldamo.Scene().add_polyhedra(SQUARE, [8, -4]), ValueError,
     r"vertex_counts holds a negative count"),
    ("batch-faces-per-polyhedron", lambda: veldamo.Scene().add_polyhedra(SQUARE, [4], [None, None]),
     ValueError, r"faces must be None or hold one entry per polyhedron \(1\)"),
    ("batch-face-out-of-range", lambda: veldamo.Scene().add_polyhedra(
        np.vstack([SQUARE, SQUARE]), [4, 4], [None, [[0, 1, 2, 4]]]), ValueError,
     r"polyhedron 1: corner 3 of face 0 names vertex 4"),
    ("batch-names-per-polyhedron", lambda: veldamo.Scene().add_polyhedra(SQUARE, [4], names="S"), ValueError,
     r"names must be None or hold one name per polyhedron"),
    ("batch-name-twice", lambda: veldamo.Scene().add_polyhedra(np.vstack([SQUARE, SQUARE]), [4, 4],
                                                               names=["S", "S"]), ValueError,
     r"polyhedron 1: the name \"S\" is given twice"),
    ("batch-transforms-shape", lambda: veldamo.Scene().add_polyhedra(SQUARE, [4], transforms=np.eye(3, 4)),
     ValueError, r"transforms must have shape \(1, 3, 4\), got \(3, 4\)"),
    ("batch-axes-shape", lambda: veldamo.Scene().add_polyhedra(SQUARE, [2, 2], axes=np.zeros((1, 4, 3))),
     ValueError, r"axes must have shape \(2, 4, 3\)"),
    ("object-group-code", lambda: veldamo.Scene().add_object(202, "G"), ValueError, r"202"),
    ("object-code-not-int", lambda: veldamo.Scene().add_object("lamp"), TypeError, r"type_code must be an int"),
    ("object-code-too-big", lambda: veldamo.Scene().add_object(2**40), ValueError, r"32 bits"),
    ("format-unknown", lambda: veldamo.Scene.from_text("{}", "yaml"), ValueError, r"'scene' or 'obj'"),
    ("load-not-path", lambda: veldamo.Scene.load(3), TypeError, r"path must be a str or a path"),
]


@pytest.mark.parametrize("name, action, kind, text", CASES, ids=[case[0] for case in CASES])
def test_bad_argument_is_refused_clearly(name: str, action: Callable[[], Any], kind: type, text: str) -> None:
    gc.collect()
    before = live_handles()
    with pytest.raises(kind) as caught:
        action()
    assert re.search(text, str(caught.value)), f"{name}: {caught.value}"
    del caught
    gc.collect()
    assert live_handles() == before
    # The host keeps nothing of a refusal: the next command is whole, with nothing left allocated.
    skin = veldamo.skin([SQUARE, SQUARE + [0, 0, 1]])
    assert (skin.report.outstanding_blocks, skin.report.host_faults) == (0, ())


def test_unreadable_scene_names_the_file_and_the_cause(tmp_path: "Path") -> None:
    broken = tmp_path / "broken.json"
    broken.write_text('{"selection": "G", "nodes": [', "utf-8")
    with pytest.raises(veldamo.SceneFileError, match=r"broken\.json"):
        veldamo.Scene.load(broken)
    with pytest.raises(FileNotFoundError) as missing:
        veldamo.Scene.load(tmp_path / "missing.json")
    assert (missing.value.errno, missing.value.filename) == (errno.ENOENT, str(tmp_path / "missing.json"))
    with pytest.raises(veldamo.SceneFileError, match=r"bad\.obj:1"):
        (tmp_path / "bad.obj").write_text("v 1 2\n", "ascii")
        veldamo.Scene.load(tmp_path / "bad.obj")


def test_skin_arrays_outlive_scene_and_skin() -> None:
    gc.collect()
    before = live_handles()
    with veldamo.Scene() as scene:
        group = scene.add_group("G")
        for z in range(3):
            scene.add_polyhedron(SQUARE + [0, 0, z], parent=group, name=f"S{z}")
        scene.select(group)
        skin = scene.skin()
    vertices = skin.vertices
    expected = vertices.copy()
    del skin
    gc.collect()
    assert live_handles() == (before[0], before[1] + 1)  # the outcome lives on under the array
    assert np.array_equal(vertices, expected) and not vertices.flags.writeable
    del vertices
    gc.collect()
    assert live_handles() == before


def test_nodes_read_back_as_built() -> None:
    with veldamo.Scene() as scene:
        axes = np.array([[1, 2, 3], [0, 1, 0], [-1, 0, 0], [0, 0, 1]], dtype=np.float32)
        group = scene.add_group("G", axes=axes)
        transform = np.arange(12, dtype=np.float32).reshape(3, 4)
        square = scene.add_polyhedron(SQUARE, [[0, 1, 2, 3], [3, 2, 1, 0]], name="S", parent=group,
                                      transform=transform)
        lamp = scene.add_object(205, "Lamp")
        assert scene.nodes == [group, square, lamp] and group.children == [square]
        assert (square.parent, lamp.parent, lamp.kind, group.kind) == (group, None, 205, "group")
        assert group.axes == veldamo.Axes(axes[0], axes[1:])
        assert square.vertices.tobytes() == SQUARE.tobytes()
        assert square.faces.tolist() == [[0, 1, 2, 3], [3, 2, 1, 0]]
        assert np.array_equal(square.transform, transform)
        with pytest.raises(ValueError):
            lamp.vertices


def test_nodes_are_depth_first_however_the_scene_was_built(tmp_path: "Path") -> None:
    # Built group by group, members added after a later sibling: listed as a scene file lists them and as
    # the Skin command takes the sections.
    with veldamo.Scene() as scene:
        a, b = scene.add_group("A"), scene.add_group("B")
        scene.add_polyhedron(SQUARE, name="PA", parent=a)
        c = scene.add_group("C", parent=b)
        scene.add_polyhedron(SQUARE, name="PC", parent=c)
        scene.add_object(205, "T")
        scene.add_polyhedron(SQUARE, name="PA2", parent=a)
        order = ["A", "PA", "PA2", "B", "C", "PC", "T"]
        assert [node.name for node in scene.nodes] == order
        assert [node.name for node in a.children] == ["PA", "PA2"]
        scene.save(tmp_path / "built.json")
        with veldamo.Scene.load(tmp_path / "built.json") as again:
            assert [node.name for node in again.nodes] == order

def test_polyhedra_added_at_once_are_those_added_one_by_one() -> None:
    rings = [SQUARE * (1 + z / 4) + [0, 0, z] for z in range(4)]
    faces = [None, [[1, 2, 3, 0], [0, 3, 2, 1]], None, None]
    names = ["A", "B", None, "D"]
    transforms = np.tile(np.eye(3, 4, dtype=np.float32), (4, 1, 1))
    transforms[:, 0, 1] = [0.0, 0.01, 0.02, 0.03]
    axes = np.tile(np.vstack([np.zeros(3), np.eye(3)]).astype(np.float32), (4, 1, 1))
    axes[:, 0, 2] = np.arange(4) / 7
    with veldamo.Scene() as batch, veldamo.Scene() as single:
        group = batch.add_group("G")
        nodes = batch.add_polyhedra(np.vstack(rings), [4] * 4, faces, names=names, parent=group,
                                    transforms=transforms, axes=axes)
        batch.select(group)
        one_by_one = single.add_group("G")
        for index, ring in enumerate(rings):
            single.add_polyhedron(ring, faces[index], name=names[index], parent=one_by_one,
                                  transform=transforms[index], axes=axes[index])
        single.select(one_by_one)
        assert group.children == nodes and batch.find("D") == nodes[3]
        for made, expected in zip(nodes, one_by_one.children):
            assert made.name == expected.name and made.axes == expected.axes
            assert made.vertices.tobytes() == expected.vertices.tobytes()
            assert made.faces.tolist() == expected.faces.tolist()
            assert made.transform.tobytes() == expected.transform.tobytes()
        for option in (False, True):
            skin, expected_skin = batch.skin(option), single.skin(option)
            assert skin.vertices.tobytes() == expected_skin.vertices.tobytes()
            assert skin.faces.tolist() == expected_skin.faces.tolist()
        assert batch.add_polyhedra(np.zeros((0, 3), dtype=np.float32), []) == []
        # A refusal adds none of them, not even those before the one at fault.
        before = batch.nodes
        with pytest.raises(ValueError, match=r"polyhedron 2: the name \"A\" is already used"):
            batch.add_polyhedra(np.vstack(rings[:3]), [4, 4, 4], names=["X", "Y", "A"], parent=group)
        assert batch.nodes == before
        with pytest.raises(KeyError):
            batch.find("X")


def test_float32_input_is_read_in_place_and_other_input_converted_once() -> None:
    from veldamo import _arrays

    rings = np.zeros((2, 4, 3), dtype=np.float32)
    assert all(np.shares_memory(ring, rings) for ring in _arrays.sections(rings))
    assert _arrays.points(SQUARE) is SQUARE
    doubles = SQUARE.astype(np.float64)
    converted = _arrays.points(doubles)
    assert converted.dtype == np.float32 and converted.flags.c_contiguous
    strided = np.zeros((4, 6), dtype=np.float32)[:, ::2]
    assert _arrays.points(strided).flags.c_contiguous
