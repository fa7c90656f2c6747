"""Scenes for the Skin command, built node by node or read from a file, and the command itself."""

from __future__ import annotations

import collections
import ctypes
import itertools
import os
import threading
import weakref
from pathlib import Path
from typing import Any, Dict, List, Optional, Sequence, Tuple, Union

import numpy as np

from . import _arrays
from . import _library as lib
from ._errors import SkinError
from ._skin import Axes, Faces, Skin, read_report

__all__ = ["Scene", "Node", "skin", "GROUP", "POLYHEDRON"]

PathLike = Union[str, "os.PathLike[str]"]
AxesLike = Union[Axes, Any]  # an Axes, or a (4, 3) array: the position, then the X, Y and Z directions

GROUP = 202
POLYHEDRON = 201

_APPLY_AXES_ROTATION = 1
_MAKE_FACE_SIZES = 2  # the face sizes made in the command's call, with the interpreter's lock let go

# Every library handle this package holds, from before the call that gives it until it is freed: its
# kind, the cell the library writes it into, and its owner (a Scene, or the _Outcome under a Skin) by a
# weak reference. A Ctrl+C lands between any two bytecodes, so no bytecode may stand between the library
# giving a handle and the package holding it, nor between an owner's end and the free of its handle:
# - the cell is held here before the call, and the call itself writes the handle into it;
# - an owner runs no code when it is collected (a __del__ could be cut short by an interrupt, which
#   Python would then swallow): its weak reference's callback is a queue's own append, which runs no
#   bytecode, and a sweep frees what the queue names before every new handle and on every close. An
#   interrupted free or sweep leaves its entries in the table, and a look at the whole table, whenever it
#   has doubled since the last look and whenever the held handles are counted, frees every entry whose
#   owner is gone.
_held_lock = threading.RLock()
# Keys of outcomes whose skin is small (at most lib.SMALL_SKIN_CORNERS corners): freeing them takes less
# time than letting go of the interpreter's lock and taking it back, so the free is called with the lock
# held (see lib.call_held).
_small_outcomes: "set[int]" = set()
_held: Dict[int, Tuple[str, "ctypes._SimpleCData[int]", "_OwnerRef"]] = {}
_gone: "collections.deque[_OwnerRef]" = collections.deque()
_keys = itertools.count(1)
_FREE = {"scene": "vs_scene_free", "outcome": "vs_outcome_free"}
_FIRST_WHOLE_LOOK = 64
_next_whole_look = _FIRST_WHOLE_LOOK  # the table's size at which the next sweep looks at all of it


class _OwnerRef(weakref.ref):  # type: ignore[type-arg]
    """A weak reference to a handle's owner that knows the handle's key."""

    __slots__ = ("key",)


def _hold(owner: Any, kind: str) -> Tuple[int, "ctypes._SimpleCData[int]"]:
    """A key and an empty cell for the handle of ``kind`` that ``owner`` is about to be given."""
    _sweep()
    cell = lib.new_handle()
    reference = _OwnerRef(owner, _gone.append)
    with _held_lock:
        key = reference.key = next(_keys)
        _held[key] = (kind, cell, reference)
    return key, cell


def _free(key: int) -> None:
    """Frees the handle held under ``key`` (if the call gave one), then forgets it."""
    with _held_lock:
        entry = _held.get(key)
        if entry is None:
            return
        kind, cell, _ = entry
        if cell.value:
            # Refused only for a handle already freed, by a free that an interrupt cut short before
            # the cell was cleared: nothing to do then.
            lib.free(_FREE[kind], cell.value, held=key in _small_outcomes)
            cell.value = 0
        _small_outcomes.discard(key)
        del _held[key]


def _sweep() -> None:
    """Frees the handles of the owners that are gone."""
    while _gone:
        try:
            reference = _gone.popleft()
        except IndexError:  # another thread took the last one
            break
        _free(getattr(reference, "key", 0))  # none when an interrupt came before it was set: no entry then
    if len(_held) >= _next_whole_look:
        _sweep_all()


def _sweep_all() -> None:
    """Frees the handle of every owner that is gone, whether the queue names it or not."""
    global _next_whole_look
    with _held_lock:
        gone = [key for key, (_, _, owner) in _held.items() if owner() is None]
        for key in gone:
            _free(key)
        _next_whole_look = max(_FIRST_WHOLE_LOOK, 2 * len(_held))


def held_handles() -> Tuple[int, int]:
    """The scenes and outcomes of the library this package holds now (those of owners that are gone
    are freed first)."""
    with _held_lock:
        _sweep()
        _sweep_all()
        kinds = [kind for kind, cell, _ in _held.values() if cell.value]
    return kinds.count("scene"), kinds.count("outcome")


def _refuse_copy(what: str, instead: str) -> "TypeError":
    return TypeError(f"a {what} cannot be copied or pickled: it stands for memory of the skin library, which "
                     f"two objects must not both free; {instead}")


# The largest scene or OBJ file the library's readers take (256 MiB), for a file read here first.
_MAX_INPUT_BYTES = 256 << 20

_SCENE_FILE, _OBJ_SECTIONS = 0, 1


def _axes_array(axes: Optional[AxesLike]) -> Optional[np.ndarray]:
    if axes is None:
        return None
    if isinstance(axes, Axes):
        return np.ascontiguousarray(np.vstack([np.reshape(axes.position, (1, 3)), axes.orientation]),
                                    dtype=np.float32)
    return _arrays.matrix(axes, (4, 3), "axes (the position, then the X, Y and Z axis directions)")




class Node:
    """One node of a :class:`Scene`: a group, a polyhedron or another object. Nodes compare equal when
    they are the same node of the same scene; they are valid as long as their scene is open."""

    __slots__ = ("scene", "handle")

    def __init__(self, scene: "Scene", handle: int) -> None:
        self.scene = scene
        self.handle = handle

    def _info(self) -> Tuple[int, int]:
        kind, parent = lib.c_int32(0), lib.new_handle()
        lib.call("vs_node_info", self.scene._live(), self.handle, lib.byref(kind), lib.byref(parent), None)
        return kind.value, parent.value

    @property
    def name(self) -> str:
        """The node's name ("" for an unnamed node), whole: a NUL in it is kept, and bytes that are not
        UTF-8 come as the lone surrogates of ``surrogateescape``, so that :meth:`Scene.find` finds the
        node by it and ``name.encode("utf-8", "surrogateescape")`` gives its bytes."""
        text, size = lib.c_char_p(), lib.c_size_t(0)
        lib.call("vs_node_name", self.scene._live(), self.handle, lib.byref(text), lib.byref(size))
        return lib.decode_name(ctypes.string_at(text, size.value) if size.value else b"")

    @property
    def type_code(self) -> int:
        """The host's type code: 201 polyhedron, 202 group, any other for another object."""
        return self._info()[0]

    @property
    def kind(self) -> Union[str, int]:
        """"group", "polyhedron", or the type code of another object."""
        code = self.type_code
        return {GROUP: "group", POLYHEDRON: "polyhedron"}.get(code, code)

    @property
    def parent(self) -> Optional["Node"]:
        """The enclosing group, or None at the top of the scene."""
        parent = self._info()[1]
        return Node(self.scene, parent) if parent else None

    @property
    def children(self) -> List["Node"]:
        """The nodes directly inside this one, in order (none for anything but a group)."""
        return [node for node in self.scene.nodes if node._info()[1] == self.handle]

    @property
    def axes(self) -> Axes:
        """The node's axes (a copy)."""
        axes = np.empty((4, 3), dtype=np.float32)
        lib.call("vs_node_axes", self.scene._live(), self.handle, axes)
        return Axes(axes[0], axes[1:])

    def _geometry(self) -> Tuple[np.ndarray, Faces, np.ndarray]:
        vertices, vertex_count = lib.POINTER(lib.c_float)(), lib.c_size_t(0)
        sizes, face_count = lib.POINTER(lib.c_uint32)(), lib.c_size_t(0)
        corners, corner_count = lib.POINTER(lib.c_int32)(), lib.c_size_t(0)
        transform = np.empty((3, 4), dtype=np.float32)
        lib.call("vs_node_polyhedron", self.scene._live(), self.handle, lib.byref(vertices),
                 lib.byref(vertex_count), lib.byref(sizes), lib.byref(face_count), lib.byref(corners),
                 lib.byref(corner_count), transform, None)
        # The scene's arrays move when a node is added: copies, made at once.
        points = np.array(lib.array_view(None, vertices, (vertex_count.value, 3), np.dtype(np.float32)))
        faces = Faces(np.array(lib.array_view(None, corners, (corner_count.value,), np.dtype(np.int32))),
                      np.array(lib.array_view(None, sizes, (face_count.value,), np.dtype(np.uint32))))
        return points, faces, transform

    @property
    def vertices(self) -> np.ndarray:
        """A polyhedron's vertices, float32 (N, 3), in its own frame (a copy); ValueError for another kind."""
        return self._geometry()[0]

    @property
    def faces(self) -> Faces:
        """A polyhedron's faces as written (a copy); ValueError for another kind."""
        return self._geometry()[1]

    @property
    def transform(self) -> np.ndarray:
        """A polyhedron's vertex transform, float32 (3, 4); ValueError for another kind."""
        return self._geometry()[2]

    def __eq__(self, other: object) -> bool:
        return isinstance(other, Node) and other.scene is self.scene and other.handle == self.handle

    def __hash__(self) -> int:
        return hash((id(self.scene), self.handle))

    def __repr__(self) -> str:
        try:
            return f"Node({self.name!r}, {self.kind!r})"
        except ValueError:
            return "Node(<closed scene>)"


class Scene:
    """A scene the Skin command runs on: nodes in order (groups nest to any depth), one or none selected.

    Build it node by node::

        scene = veldamo.Scene()
        group = scene.add_group("Tube")
        for ring in rings:                      # each an (R, 3) array
            scene.add_polyhedron(ring, parent=group)
        scene.select(group)
        skin = scene.skin()

    or read it with :meth:`load` (a scene file, or OBJ sections by the ``.obj`` extension) or
    :meth:`from_obj`. The scene holds library memory until :meth:`close` (or the end of a ``with`` block;
    a scene collected unclosed is freed when the package next makes or frees a scene or skin); a skin
    made from it lives on after it.
    """

    def __init__(self) -> None:
        self._key, self._cell = _hold(self, "scene")
        lib.call("vs_scene_new", lib.byref(self._cell))

    @classmethod
    def _owner(cls) -> "Scene":
        """A scene that holds no library scene yet: its cell is given to the call that makes one."""
        scene = cls.__new__(cls)
        scene._key, scene._cell = _hold(scene, "scene")
        return scene

    @property
    def _handle(self) -> int:
        cell = getattr(self, "_cell", None)
        return 0 if cell is None else cell.value

    @classmethod
    def load(cls, path: PathLike) -> "Scene":
        """Reads a scene with tsxskin's readers: OBJ sections when the path ends in ``.obj`` (any letter
        case; the sections form one selected group named after the file), a scene file (JSON) otherwise.
        SceneFileError (a ValueError) with the reader's message when it is malformed; the system's own
        OSError (FileNotFoundError, PermissionError, IsADirectoryError...) with its errno and the file's
        name when it cannot be opened or read."""
        data = lib.file_path(path)
        scene = cls._owner()
        lib.call("vs_scene_read_file", data, lib.byref(scene._cell), path=os.fspath(path))
        return scene

    @classmethod
    def from_obj(cls, path: PathLike) -> "Scene":
        """Reads OBJ sections, whatever the file's extension: each ``o`` or ``g`` is one section, with one
        polygon face (its reverse is added) or two; they form one selected group named after the file."""
        lib.file_path(path)
        if Path(path).suffix.lower() == ".obj":
            return cls.load(path)
        with open(path, "rb") as file:
            text = file.read(_MAX_INPUT_BYTES + 1)
        if len(text) > _MAX_INPUT_BYTES:
            raise lib.SceneFileError(f"{os.fspath(path)}: is too large: more than {_MAX_INPUT_BYTES} bytes, "
                                     f"where an OBJ file holds at most {_MAX_INPUT_BYTES} (256 MiB)")
        return cls.from_text(text, "obj", name=Path(path).stem)

    @classmethod
    def from_text(cls, text: Union[str, bytes], format: str = "scene", name: Optional[str] = None) -> "Scene":
        """Reads a scene from text in memory: ``format`` "scene" (the scene file format) or "obj" (OBJ
        sections); ``name`` stands for the file in messages and names the OBJ sections' group."""
        formats = {"scene": _SCENE_FILE, "obj": _OBJ_SECTIONS}
        if format not in formats:
            raise ValueError(f"format must be 'scene' or 'obj', not {format!r}")
        data = text.encode("utf-8") if isinstance(text, str) else bytes(text)
        file_name = lib.encode(name, "name")
        scene = cls._owner()
        lib.call("vs_scene_read_text", data, len(data), formats[format], file_name, lib.byref(scene._cell))
        return scene

    def _live(self) -> int:
        if not self._handle:
            raise ValueError("the scene is closed")
        return self._handle

    def _parent(self, parent: Optional[Node], what: str = "parent") -> int:
        if parent is None:
            return 0
        if not isinstance(parent, Node):
            raise TypeError(f"{what} must be a Node of this scene or None, not {type(parent).__name__}")
        if parent.scene is not self:
            raise ValueError(f"{what} is a node of another scene")
        return parent.handle

    def add_group(self, name: Optional[str] = None, *, parent: Optional[Node] = None,
                  axes: Optional[AxesLike] = None) -> Node:
        """Adds a group as the last child of ``parent`` (None: at the top). ``name`` must be unique in
        the scene (None: unnamed). ``axes``: an :class:`Axes` or a (4, 3) array, the position then the X,
        Y and Z directions; None is the identity axes."""
        axes_array = _axes_array(axes)
        node = lib.new_handle()
        lib.call("vs_scene_add_group", self._live(), self._parent(parent), lib.encode(name, "name"),
                 axes_array, lib.byref(node))
        return Node(self, node.value)

    def add_polyhedron(self, vertices: Any, faces: Optional[Sequence[Sequence[int]]] = None, *,
                       name: Optional[str] = None, parent: Optional[Node] = None, transform: Any = None,
                       axes: Optional[AxesLike] = None) -> Node:
        """Adds a polyhedron: ``vertices`` (N, 3) in its own frame (a C-contiguous float32 array is read
        in place), ``faces`` a sequence of vertex index lists (None: the ring 0..N-1 and its reverse, the
        two sides of one flat section), ``transform`` a (3, 4) matrix, p' = M[:, :3] p + M[:, 3] (None:
        identity). Every face index must name one of its vertices (ValueError otherwise)."""
        points = _arrays.points(vertices, "vertices")
        if faces is None:
            corners, sizes = None, None
        else:
            corners, sizes = _arrays.index_lists(faces)
        transform_array = None if transform is None else _arrays.matrix(transform, (3, 4), "transform")
        axes_array = _axes_array(axes)
        node = lib.new_handle()
        lib.call("vs_scene_add_polyhedron", self._live(), self._parent(parent), lib.encode(name, "name"),
                 points, len(points), sizes, 0 if sizes is None else len(sizes), corners, transform_array,
                 axes_array, lib.byref(node))
        return Node(self, node.value)

    def add_polyhedra(self, vertices: Any, vertex_counts: Any,
                      faces: Optional[Sequence[Optional[Sequence[Sequence[int]]]]] = None, *,
                      names: Optional[Sequence[Optional[str]]] = None, parent: Optional[Node] = None,
                      transforms: Any = None, axes: Any = None) -> List[Node]:
        """Adds many polyhedra in one call of the library, as the same calls of :meth:`add_polyhedron`
        one by one would, in order: ``vertices`` (N, 3) holds the vertices of all of them stacked, the
        first polyhedron's first (a C-contiguous float32 array is read in place), ``vertex_counts`` how
        many belong to each (their sum is N). ``faces``: None for all sections (the ring 0..n-1 and its
        reverse), or one entry per polyhedron, each None (a section) or a sequence of vertex index lists.
        ``names``: None, or one name (or None) per polyhedron. ``transforms``: None (identity) or a
        (count, 3, 4) array; ``axes``: None (identity) or a (count, 4, 3) array, each the position then
        the X, Y and Z directions. All or nothing: on a refusal (ValueError or TypeError, the library's
        message naming the polyhedron) none is added. Gives the new nodes in order."""
        points = _arrays.points(vertices, "vertices")
        counts = _arrays.counts(vertex_counts, "vertex_counts")
        count = len(counts)
        if int(counts.sum()) != len(points):
            raise ValueError(f"vertex_counts add up to {int(counts.sum())}, but vertices has {len(points)} rows")
        face_counts = sizes = corners = None
        if faces is not None:
            if isinstance(faces, (str, bytes)) or not isinstance(faces, Sequence) or len(faces) != count:
                raise ValueError(f"faces must be None or hold one entry per polyhedron ({count})")
            face_counts = np.zeros(count, dtype=np.uintp)
            flat_sizes, flat_corners = [], []
            for index, polyhedron_faces in enumerate(faces):
                if polyhedron_faces is None:
                    continue
                indices, face_sizes = _arrays.index_lists(polyhedron_faces, f"faces[{index}]")
                face_counts[index] = len(face_sizes)
                flat_sizes.append(face_sizes)
                flat_corners.append(indices)
            sizes = np.concatenate(flat_sizes) if flat_sizes else None
            corners = np.concatenate(flat_corners) if flat_corners else None
        name_array = None
        if names is not None:
            if isinstance(names, (str, bytes)) or not isinstance(names, Sequence) or len(names) != count:
                raise ValueError(f"names must be None or hold one name per polyhedron ({count})")
            encoded = [lib.encode(name, f"names[{index}]") for index, name in enumerate(names)]
            name_array = (lib.c_char_p * max(count, 1))(*encoded)
        transform_array = None if transforms is None else _arrays.matrix(transforms, (count, 3, 4), "transforms")
        axes_array = None if axes is None else _arrays.matrix(axes, (count, 4, 3), "axes")
        handles = np.zeros(max(count, 1), dtype=np.uint32)
        lib.call("vs_scene_add_polyhedra", self._live(), self._parent(parent), count, name_array, points,
                 counts, face_counts, sizes, corners, transform_array, axes_array, handles)
        return [Node(self, int(handle)) for handle in handles[:count]]

    def add_object(self, type_code: int, name: Optional[str] = None, *,
                   parent: Optional[Node] = None) -> Node:
        """Adds an object of another kind by its host type code (a light, a camera...; not 201 or 202).
        The Skin command refuses a group that holds one."""
        if isinstance(type_code, bool) or not isinstance(type_code, (int, np.integer)):
            raise TypeError(f"type_code must be an int, not {type(type_code).__name__}")
        if not -2**31 <= int(type_code) < 2**31:
            raise ValueError(f"type_code {type_code} does not fit 32 bits")
        node = lib.new_handle()
        lib.call("vs_scene_add_other", self._live(), self._parent(parent), lib.encode(name, "name"),
                 int(type_code), lib.byref(node))
        return Node(self, node.value)

    def select(self, node: Optional[Node]) -> None:
        """Selects ``node`` (the Skin command runs on the selection), or nothing for None."""
        lib.call("vs_scene_select", self._live(), self._parent(node, "node"))

    @property
    def selection(self) -> Optional[Node]:
        """The selected node, or None; assign a node (or None) to select it."""
        node = lib.new_handle()
        lib.call("vs_scene_selection", self._live(), lib.byref(node))
        return Node(self, node.value) if node.value else None

    @selection.setter
    def selection(self, node: Optional[Node]) -> None:
        self.select(node)

    @property
    def nodes(self) -> List[Node]:
        """Every node in the scene's order: depth first, each group before its children."""
        count = lib.c_size_t(0)
        lib.call("vs_scene_node_count", self._live(), lib.byref(count))
        nodes = []
        for index in range(count.value):
            node = lib.new_handle()
            lib.call("vs_scene_node_at", self._handle, index, lib.byref(node))
            nodes.append(Node(self, node.value))
        return nodes

    def find(self, name: str) -> Node:
        """The node named ``name``, any name a node's :attr:`Node.name` gives; KeyError when no node has it
        (ValueError when the scene is closed)."""
        if not isinstance(name, str):
            raise TypeError(f"name must be a str, not {type(name).__name__}")
        try:
            data = lib.name_bytes(name, "name")
        except ValueError:  # a lone surrogate that stands for no byte: no name is that
            raise KeyError(name) from None
        assert data is not None
        node = lib.new_handle()
        try:
            lib.call("vs_scene_find_node_sized", self._live(), data, len(data), lib.byref(node))
        except KeyError:
            raise KeyError(name) from None
        return Node(self, node.value)

    def save(self, path: PathLike) -> None:
        """Writes the scene as a scene file that :meth:`load` reads back to the same scene (floats
        exactly), whole or not at all. The system's own OSError (its errno, the file's name) when it cannot
        be written; ValueError when the selected node has no name."""
        data = lib.file_path(path)
        lib.call("vs_scene_write_file", self._live(), data, path=os.fspath(path))

    def skin(self, apply_axes_rotation: bool = False) -> Skin:
        """Runs the Skin command on the selected group, as the plug-in runs it in trueSpace with "Apply
        Rotation of Axes" ticked or not. The scene is not changed. Returns the :class:`Skin`; raises
        :class:`SkinError` with the command's code and message when it made none."""
        if not isinstance(apply_axes_rotation, (bool, np.bool_)):
            raise TypeError(f"apply_axes_rotation must be a bool, not {type(apply_axes_rotation).__name__}")
        outcome = _Outcome()
        lib.call("vs_skin", self._live(), _APPLY_AXES_ROTATION if apply_axes_rotation else 0,
                 lib.byref(outcome.cell))
        return _read_outcome(outcome)

    def close(self) -> None:
        """Frees the scene's library memory; its nodes are refused from then on. A second call is
        harmless."""
        key = getattr(self, "_key", None)
        if key is not None:
            _free(key)
        _sweep()

    def __enter__(self) -> "Scene":
        return self

    def __exit__(self, *exception: object) -> None:
        self.close()

    def __repr__(self) -> str:
        if not self._handle:
            return "Scene(closed)"
        count = lib.c_size_t(0)
        lib.call("vs_scene_node_count", self._handle, lib.byref(count))
        return f"Scene({count.value} node{'' if count.value == 1 else 's'})"

    def __reduce_ex__(self, protocol: Any) -> Any:
        raise _refuse_copy("Scene", "save it (Scene.save) and load the file again for a scene of its own")

    def __copy__(self) -> "Scene":
        raise _refuse_copy("Scene", "save it (Scene.save) and load the file again for a scene of its own")

    def __deepcopy__(self, memo: Any) -> "Scene":
        raise _refuse_copy("Scene", "save it (Scene.save) and load the file again for a scene of its own")


class _Outcome:
    """One command's outcome in the library, freed once the last skin or array on it is gone (by the next
    sweep). Made before the command runs; the command writes its handle into ``cell``."""

    __slots__ = ("key", "cell", "__weakref__")

    def __init__(self) -> None:
        self.key, self.cell = _hold(self, "outcome")

    @property
    def handle(self) -> int:
        return self.cell.value

    def __reduce_ex__(self, protocol: Any) -> Any:
        raise _refuse_copy("skin's outcome", "numpy.array(skin.vertices) and the like copy its arrays")



def _read_outcome(outcome: _Outcome) -> Skin:
    # The whole outcome in one call of the library, the lock held: with many threads skinning, each call
    # more would be one more hand-over of the interpreter's lock. The skin's arrays and report are made
    # when first asked for.
    data = lib.OutcomeData()
    lib.call_held("vs_outcome_read", outcome.handle, lib.byref(data))
    if data.result != lib.SKIN_MADE:
        report = read_report(outcome.handle, data)
        conversion = report.conversion_failure
        raise SkinError(None if conversion is not None else data.error_code,
                        (data.message or b"").decode("utf-8", errors="replace"),
                        conversion_failure=conversion is not None, report=report)
    if data.corner_count <= lib.SMALL_SKIN_CORNERS:
        _small_outcomes.add(outcome.key)
    return Skin(outcome, data)


def skin(sections: Any, apply_axes_rotation: bool = False) -> Skin:
    """Skins ``sections``: an (S, R, 3) array, or a sequence of S point lists of R points each, every one
    a flat polygon in world coordinates, in order. Each becomes one polyhedron with the two faces of one
    flat polygon (the ring and its reverse) in a group that is selected, and the Skin command runs on it
    exactly as on such a group in trueSpace. A C-contiguous float32 array is read in place.

    Returns the :class:`Skin`. Raises :class:`SkinError` with the command's code and message when the
    command refuses the sections (a count over 1001, sections of differing vertex counts...), and
    TypeError/ValueError for an argument that is no set of (R, 3) point lists."""
    if apply_axes_rotation is False:
        flags = _MAKE_FACE_SIZES
    elif isinstance(apply_axes_rotation, (bool, np.bool_)):
        flags = _MAKE_FACE_SIZES | (_APPLY_AXES_ROTATION if apply_axes_rotation else 0)
    else:
        raise TypeError(f"apply_axes_rotation must be a bool, not {type(apply_axes_rotation).__name__}")
    # One call of the library for the whole command (the sections in, the outcome out), so that threads
    # skinning at once spend their time in the library, with the interpreter's lock let go, rather than
    # waiting for it between calls. The arrays go as addresses: _arrays has checked them (or made them).
    points, counts = _arrays.stacked_sections(sections)
    outcome = _Outcome()
    lib.call_by_address("vs_skin_sections", None if points is None else points.ctypes.data,
                        counts.ctypes.data if len(counts) else None, len(counts), flags, lib.byref(outcome.cell))
    return _read_outcome(outcome)
