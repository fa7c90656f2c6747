"""Library memory under abuse: copies of what holds it refused, no interrupt losing a handle, paths and names
taken whole, and failures raised as Python's own exceptions."""

from __future__ import annotations

import copy
import errno
import gc
import os
import pickle
import subprocess
import sys
from pathlib import Path
from typing import Any, Callable

import numpy as np
import pytest

import veldamo
from veldamo import _library, _scene
from conftest import EXAMPLES

SQUARE = np.array([[1, 0, 0], [0, 1, 0], [-1, 0, 0], [0, -1, 0]], dtype=np.float32)
RINGS = np.stack([SQUARE * (1 + z / 8) + [0, 0, z] for z in range(5)]).astype(np.float32)


def library_handles() -> "tuple[int, int]":
    """The scenes and outcomes live in the library, which must be those the package holds."""
    held = _scene.held_handles()  # first: it frees what owners that are gone held
    scenes, outcomes = _library.c_size_t(0), _library.c_size_t(0)
    _library.call("vs_live_handles", _library.byref(scenes), _library.byref(outcomes))
    assert (scenes.value, outcomes.value) == held
    return held


def scene_with_tube() -> veldamo.Scene:
    scene = veldamo.Scene()
    group = scene.add_group("Tube")
    scene.add_polyhedra(RINGS.reshape(-1, 3), [4] * len(RINGS), names=[f"S{i}" for i in range(len(RINGS))],
                        parent=group)
    scene.select(group)
    return scene


COPIES = [("copy", copy.copy), ("deepcopy", copy.deepcopy), ("pickle", pickle.dumps)]


@pytest.mark.parametrize("how, operation", COPIES, ids=[name for name, _ in COPIES])
@pytest.mark.parametrize("what", ["skin", "scene", "node"])
def test_copies_are_refused_and_the_original_stays_whole(what: str, how: str, operation: Callable[[Any], Any]) -> None:
    gc.collect()
    before = library_handles()
    scene = scene_with_tube()
    skin = scene.skin()
    expected = np.array(skin.vertices)
    original = {"skin": skin, "scene": scene, "node": scene.find("S2")}[what]
    if what == "node" and how == "copy":
        # A shallow copy of a node is the same node of the same scene: nothing to free twice.
        assert operation(original) == original
    else:
        with pytest.raises(TypeError, match=r"cannot be copied or pickled"):
            operation(original)
    gc.collect()
    # The original's memory was not freed under it: its arrays and the scene read as before.
    assert np.array_equal(skin.vertices, expected)
    assert scene.find("S2").vertices.tobytes() == (RINGS[2]).tobytes()
    assert library_handles() == (before[0] + 1, before[1] + 1)
    # A skin's arrays themselves copy and pickle as any numpy array.
    assert np.array_equal(pickle.loads(pickle.dumps(skin.vertices)), expected)
    assert np.array_equal(copy.deepcopy(skin.faces).indices, skin.faces.indices)
    scene.close()
    del skin, original
    gc.collect()
    assert library_handles() == before


# Each call that gives a handle, interrupted at the first moment Python could be: right after the library
# returned, before anything else runs.
def make_scene() -> Any:
    return veldamo.Scene()


INTERRUPTED = [
    ("vs_scene_new", make_scene),
    ("vs_scene_read_file", lambda: veldamo.Scene.load(EXAMPLES / "vase.json")),
    ("vs_scene_read_text", lambda: veldamo.Scene.from_text('{"nodes": []}')),
    ("vs_skin", lambda: scene_with_tube().skin()),
    ("vs_skin_sections", lambda: veldamo.skin(RINGS)),
]


@pytest.mark.parametrize("function, action", INTERRUPTED,
                         ids=[f"{name}-{index}" for index, (name, _) in enumerate(INTERRUPTED)])
def test_an_interrupt_right_after_a_handle_is_given_loses_nothing(function: str, action: Callable[[], Any],
                                                                 monkeypatch: pytest.MonkeyPatch) -> None:
    loaded = _library.library()
    # The module calls a function declared with addresses through the table of those.
    by_address = function in _library.ADDRESS_PROTOTYPES
    real = _library._by_address[function] if by_address else getattr(loaded, function)
    given = []

    def interrupted(*arguments: Any) -> int:
        status = real(*arguments)
        given.append(status)
        raise KeyboardInterrupt  # as a Ctrl+C would land once the foreign call returns

    gc.collect()
    before = library_handles()
    if by_address:
        monkeypatch.setitem(_library._by_address, function, interrupted)
    else:
        monkeypatch.setattr(loaded, function, interrupted)
    with pytest.raises(KeyboardInterrupt):
        action()
    monkeypatch.undo()
    assert given == [_library.OK]  # the library did give the handle
    gc.collect()
    assert library_handles() == before


def test_closing_frees_the_scene_once() -> None:
    gc.collect()
    before = library_handles()
    scene = veldamo.Scene()
    scene.close()
    scene.close()
    assert repr(scene) == "Scene(closed)" and library_handles() == before


PATHS_WITH_NUL: "list[tuple[str, Callable[[Path], Any]]]" = [
    ("write_obj", lambda folder: veldamo.skin(RINGS).write_obj(str(folder / "x.obj\0.txt"))),
    ("save", lambda folder: scene_with_tube().save(str(folder / "x.json\0.obj"))),
    ("load", lambda folder: veldamo.Scene.load(str(folder / "a.json\0.obj"))),
    ("from_obj", lambda folder: veldamo.Scene.from_obj(str(folder / "a.obj\0.txt"))),
    ("write_obj-bytes", lambda folder: veldamo.skin(RINGS).write_obj(os.fsencode(folder / "x.obj") + b"\0.txt")),
]


@pytest.mark.parametrize("name, action", PATHS_WITH_NUL, ids=[name for name, _ in PATHS_WITH_NUL])
def test_a_path_with_nul_is_refused_as_open_refuses_it(name: str, action: Callable[[Path], Any],
                                                       tmp_path: Path) -> None:
    # The files the cut paths would name, for the readers: they must not be read instead.
    (tmp_path / "a.json").write_text('{"nodes": []}', "utf-8")
    (tmp_path / "a.obj").write_text("o A\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", "ascii")
    with pytest.raises(ValueError) as expected:
        open(tmp_path / "x\0y", "rb")
    with pytest.raises(ValueError) as caught:
        action(tmp_path)
    assert str(caught.value) == str(expected.value)
    assert sorted(path.name for path in tmp_path.iterdir()) == ["a.json", "a.obj"]


# Names as a scene file may write them: NUL bytes, and bytes that are not UTF-8 (its \udc80 to \udcff
# escapes), beside plain and non-ASCII ones.
NAMES_FILE = ('{"selection": "a\\u0000b", "nodes": [{"name": "a\\u0000b", "type": "group", "children": ['
              '{"name": "a\\u0000c", "type": "group"}, {"name": "x\\udcff\\udc80", "type": "group"}, '
              '{"name": "Säule", "type": "group"}, {"name": "plain", "type": "group"}, {"type": "group"}]}]}')
NAMES = ["a\0b", "a\0c", "x\udcff\udc80", "Säule", "plain", ""]


def test_names_come_back_exactly_and_find_their_node(tmp_path: Path) -> None:
    with veldamo.Scene.from_text(NAMES_FILE) as scene:
        nodes = scene.nodes
        assert [node.name for node in nodes] == NAMES
        assert nodes[2].name.encode("utf-8", "surrogateescape") == b"x\xff\x80"
        for node in nodes[:-1]:
            assert scene.find(node.name) == node
        assert scene.selection == nodes[0]
        for missing in ("a", "a\0", "x\udcff", "", "\ud800"):
            with pytest.raises(KeyError) as caught:
                scene.find(missing)
            assert caught.value.args == (missing,)
        scene.save(tmp_path / "names.json")
    with veldamo.Scene.load(tmp_path / "names.json") as again:
        assert [node.name for node in again.nodes] == NAMES
    # Building takes UTF-8 names without NUL: the others are refused, not changed.
    with veldamo.Scene() as scene:
        with pytest.raises(ValueError, match=r"not UTF-8"):
            scene.add_group("x\udcff")
        with pytest.raises(ValueError, match=r"NUL"):
            scene.add_group("a\0b")
        with pytest.raises(ValueError, match=r"'\\ud800', a lone surrogate"):
            scene.add_group("x\ud800")
        assert scene.nodes == []


def closed_scene() -> veldamo.Scene:
    scene = scene_with_tube()
    scene.close()
    return scene


def test_a_missing_name_alone_is_a_key_error() -> None:
    with scene_with_tube() as scene:
        with pytest.raises(KeyError):
            scene.find("Nobody")
        with pytest.raises(TypeError, match=r"name must be a str, not NoneType"):
            scene.find(None)  # type: ignore[arg-type]
    with pytest.raises(ValueError, match=r"the scene is closed") as caught:
        closed_scene().find("Tube")
    assert not isinstance(caught.value, KeyError)


FILE_FAILURES: "list[tuple[str, Callable[[Path], Any], type, int, str]]" = [
    ("write_obj-missing-folder", lambda folder: veldamo.skin(RINGS).write_obj(folder / "no" / "x.obj"),
     FileNotFoundError, errno.ENOENT, "no/x.obj"),
    ("save-missing-folder", lambda folder: scene_with_tube().save(folder / "no" / "x.json"),
     FileNotFoundError, errno.ENOENT, "no/x.json"),
    ("write_obj-onto-folder", lambda folder: veldamo.skin(RINGS).write_obj(folder / "a-folder"),
     IsADirectoryError, errno.EISDIR, "a-folder"),
    ("save-onto-folder", lambda folder: scene_with_tube().save(str(folder / "a-folder")),
     IsADirectoryError, errno.EISDIR, "a-folder"),
    ("load-missing", lambda folder: veldamo.Scene.load(folder / "missing.json"),
     FileNotFoundError, errno.ENOENT, "missing.json"),
    ("load-folder", lambda folder: veldamo.Scene.load(folder / "a-folder"),
     IsADirectoryError, errno.EISDIR, "a-folder"),
    ("from_obj-missing", lambda folder: veldamo.Scene.from_obj(folder / "missing.txt"),
     FileNotFoundError, errno.ENOENT, "missing.txt"),
]


@pytest.mark.parametrize("name, action, kind, number, file", FILE_FAILURES, ids=[row[0] for row in FILE_FAILURES])
def test_a_file_the_system_refuses_raises_its_own_oserror(name: str, action: Callable[[Path], Any], kind: type,
                                                          number: int, file: str, tmp_path: Path) -> None:
    (tmp_path / "a-folder").mkdir()
    with pytest.raises(kind) as caught:
        action(tmp_path)
    assert caught.value.errno == number
    assert caught.value.filename is not None and str(caught.value.filename) == str(tmp_path / file)
    assert sorted(path.name for path in tmp_path.iterdir()) == ["a-folder"]


def _refused_write(target: Path) -> str:
    """What writing a skin to `target` raises, as "NAME ERRNO FILENAME", or "written"."""
    rings = np.stack([np.eye(3, dtype=np.float32) + [0, 0, z] for z in range(3)])
    try:
        veldamo.skin(rings).write_obj(str(target))
    except OSError as error:
        return f"{type(error).__name__} {error.errno} {error.filename}"
    return "written"


def _as_nobody(work: Callable[[], str]) -> str:
    """`work` run in a forked child that has become the user nobody; what it returned.

    Forked rather than started anew, so that the child needs no interpreter that nobody may run (one
    installed under root's home is closed to it) and has the library already loaded."""
    reader, writer = os.pipe()
    child = os.fork()
    if child == 0:
        code = 1
        try:
            os.close(reader)
            os.setgroups([])
            os.setgid(65534)
            os.setuid(65534)
            os.write(writer, work().encode())
            code = 0
        finally:
            os._exit(code)
    os.close(writer)
    with os.fdopen(reader, "rb") as pipe:
        said = pipe.read().decode()
    _, status = os.waitpid(child, 0)
    assert os.waitstatus_to_exitcode(status) == 0, said
    return said


def test_a_write_the_system_does_not_permit_is_a_permission_error(tmp_path: Path) -> None:
    if os.geteuid() == 0:
        # Root may write anywhere: the write is made as the user nobody, to whom the test's own folder is
        # closed.
        os.chmod(tmp_path, 0o700)
        target = tmp_path / "x.obj"
        said = _as_nobody(lambda: _refused_write(target))
    else:
        closed = tmp_path / "closed"
        closed.mkdir(mode=0o500)
        target = closed / "x.obj"
        said = _refused_write(target)
    assert said.split() == ["PermissionError", str(errno.EACCES), str(target)]
    assert not target.exists()


WRITE_TO_A_GONE_READER = """
import os, signal, numpy as np, veldamo
signal.signal(signal.SIGPIPE, signal.SIG_DFL)  # as a program that restores the default does
rings = np.stack([np.eye(3, dtype=np.float32) + [0, 0, z] for z in range(3)])
reader, writer = os.pipe()
os.close(reader)
path = "/dev/fd/%d" % writer
scene = veldamo.Scene()
scene.add_group("G")
for write in (veldamo.skin(rings).write_obj, scene.save):
    try:
        write(path)
    except OSError as error:
        print(type(error).__name__, error.errno, error.filename == path)
"""


@pytest.mark.skipif(not os.path.isdir("/dev/fd"), reason="the system names no descriptors as paths")
def test_a_reader_gone_from_a_pipe_is_a_broken_pipe_error_not_a_signal() -> None:
    run = subprocess.run([sys.executable, "-c", WRITE_TO_A_GONE_READER], capture_output=True, text=True,
                         env={**os.environ, "PYTHONPATH": str(Path(veldamo.__file__).parent.parent)})
    assert run.returncode == 0, (run.returncode, run.stderr)
    assert run.stdout.split("\n")[:2] == [f"BrokenPipeError {errno.EPIPE} True"] * 2

def test_scene_repr_counts_in_words() -> None:
    with veldamo.Scene() as scene:
        assert repr(scene) == "Scene(0 nodes)"
        scene.add_group("G")
        assert repr(scene) == "Scene(1 node)"
        scene.add_group("H")
        assert repr(scene) == "Scene(2 nodes)"
        triangle = np.eye(3, dtype=np.float32)
        one = scene.add_polyhedron(triangle, [[0, 1, 2]], name="One")
        two = scene.add_polyhedron(triangle, name="Two")  # the ring and its reverse
        assert (repr(one.faces), repr(two.faces)) == ("Faces(1 face, 3 indices)", "Faces(2 faces, 6 indices)")
        with pytest.raises(TypeError, match=r"^node must be a Node of this scene or None, not str$"):
            scene.select("G")  # type: ignore[arg-type]


INTERRUPTED_SKINS = """
import gc, os, random, signal, threading, time
import numpy as np
import veldamo
from veldamo import _library as lib, _scene

angles = np.arange(300) * (2 * np.pi / 300)
ring = np.stack([np.cos(angles), np.sin(angles), np.zeros(300)], axis=1)
rings = np.stack([ring + [0, 0, z] for z in range(300)]).astype(np.float32)
start = time.perf_counter()
veldamo.skin(rings)
duration = time.perf_counter() - start
random.seed(25)
interrupted = 0
for _ in range(30):
    # One SIGINT at a random moment of the run, most of them while the library works: Python raises
    # KeyboardInterrupt at its next bytecode, as after a Ctrl+C.
    timer = threading.Timer(random.uniform(0, 1.5 * duration), os.kill, (os.getpid(), signal.SIGINT))
    try:
        timer.start()
        veldamo.skin(rings)
        timer.join()
    except KeyboardInterrupt:
        interrupted += 1
        timer.join()
gc.collect()
held = _scene.held_handles()  # frees what the skins that are gone held
scenes, outcomes = lib.c_size_t(0), lib.c_size_t(0)
lib.call("vs_live_handles", lib.byref(scenes), lib.byref(outcomes))
print(interrupted, scenes.value, outcomes.value, *held)
"""


def test_ctrl_c_at_random_moments_of_skins_leaves_nothing_behind() -> None:
    run = subprocess.run([sys.executable, "-c", INTERRUPTED_SKINS], capture_output=True, text=True,
                         env={**os.environ, "PYTHONPATH": str(Path(veldamo.__file__).parent.parent)})
    assert run.returncode == 0, run.stderr
    assert run.stdout.split() == ["30", "0", "0", "0", "0"]


def test_a_skins_arrays_stay_read_only_and_keep_its_memory() -> None:
    gc.collect()
    before = library_handles()
    skin = veldamo.skin(RINGS)
    arrays = {"vertices": skin.vertices, "indices": skin.faces.indices, "sizes": skin.faces.sizes,
              "ring_start": skin.ring_start, "quads": skin.faces.quads()}
    expected = {name: np.array(array) for name, array in arrays.items()}
    for name, array in arrays.items():
        assert not array.flags.writeable, name
        with pytest.raises(ValueError, match="read-only"):
            array[...] = 0
        # Nor can the flag be set back: the library's memory is never written through a view.
        with pytest.raises(ValueError):
            array.flags.writeable = True
        with pytest.raises(ValueError):
            np.frombuffer(array, dtype=np.uint8)[:] = 0
    del skin
    gc.collect()
    # The views alone keep the outcome, whose memory reads as before, until the last of them is gone.
    assert library_handles() == (before[0], before[1] + 1)
    for name, array in arrays.items():
        assert np.array_equal(array, expected[name]), name
    last = arrays.pop("quads")
    del arrays, array
    gc.collect()
    assert library_handles() == (before[0], before[1] + 1)
    assert np.array_equal(last, expected["quads"])
    del last
    gc.collect()
    assert library_handles() == before
