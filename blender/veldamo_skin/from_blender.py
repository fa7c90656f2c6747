"""Blender objects as the Skin command sees them, added to the library's scene (a veldamo Scene) directly.

- An empty is a group; its children, in outliner order (see ordering.py), are its members.
- A mesh is a polyhedron in its own frame (the mesh data, before modifiers), moved by its world matrix
  (rows 0 to 2 of ``matrix_world``, the vertex transform). A mesh of one polygon through all its
  vertices is a section: the polygon and the same polygon reversed, the two faces a section has. A mesh
  of two polygons through all its vertices goes as its two faces; a mesh of three or more polygons goes
  as it is, and the command calls it unsuitable. Children of a mesh are not walked.
- Anything else, and a mesh that the command could not hold as a polyhedron (no polygon, or one or two
  polygons that leave out some of its vertices), is an object of another kind, which the command calls
  unsuitable.

Axes. Blender keeps no axes apart from an object's own frame, so a node's axes are: for an empty, its
world frame (position and the directions of its axes); for a mesh, its world position and the directions
of its parent's axes (the world's without a parent). "Apply Rotation of Axes" thus undoes a section's own
turn about Z against the group it hangs in, and a section tilted against its group is refused.
"""

from __future__ import annotations

from collections import deque
from typing import Iterable, List

import numpy as np

from . import library, ordering
from .skin_object import fetch

# Blender objects that are neither empties nor meshes (lights, cameras, curves...) go to the command as
# objects of another kind; any type code but the polyhedron's (201) and the group's (202) says so.
OTHER_TYPE_CODE = 205


class _Worlds:
    """Every object's world matrix, read in one call: converting Blender's matrices one by one costs more
    than the rest of a section's reading."""

    def __init__(self) -> None:
        import bpy

        objects = bpy.data.objects
        # Keyed by the object itself (two linked libraries may hold the same name); a collection looked
        # up by position walks a list, so the positions are counted here once.
        self._index = {obj.as_pointer(): index for index, obj in enumerate(objects)}
        matrices = np.empty(len(objects) * 16, dtype=np.float32)
        objects.foreach_get("matrix_world", matrices)
        # Blender keeps each matrix column after column; these are rows, as mathutils shows them.
        self._matrices = matrices.reshape(-1, 4, 4).transpose(0, 2, 1)

    def __call__(self, obj) -> np.ndarray:
        index = self._index.get(obj.as_pointer())
        if index is None:  # an object outside the file's own list
            return np.array(obj.matrix_world, dtype=np.float32)
        return self._matrices[index]


def _directions(matrix: np.ndarray) -> np.ndarray:
    """The unit directions of a 4 x 4 world matrix's X, Y and Z axes, as rows. A zero column stays zero."""
    columns = matrix[:3, :3].astype(np.float64).T
    lengths = np.linalg.norm(columns, axis=1, keepdims=True)
    return np.divide(columns, lengths, out=np.zeros_like(columns), where=lengths > 0).astype(np.float32)


def _mesh_faces(mesh):
    """The mesh's polygons as (face sizes, corners), corners face after face. Unsigned 32-bit buffers are
    the ones Blender copies whole; any other type it walks item by item."""
    count = len(mesh.polygons)
    sizes = np.empty(count, dtype=np.uint32)
    starts = np.empty(count, dtype=np.uint32)
    mesh.polygons.foreach_get("loop_total", sizes)
    mesh.polygons.foreach_get("loop_start", starts)
    loops = np.empty(len(mesh.loops), dtype=np.uint32)
    fetch(mesh, ".corner_vert", mesh.loops, "vertex_index", loops)
    if count == 0:
        return sizes, loops[:0].view(np.int32)
    ends = np.cumsum(sizes, dtype=np.int64)
    if np.array_equal(starts, ends - sizes):  # the loops already run polygon after polygon
        return sizes, loops[:int(ends[-1])].view(np.int32)
    offsets = np.repeat(starts.astype(np.int64) - (ends - sizes), sizes)
    corners = loops[np.arange(int(ends[-1]), dtype=np.int64) + offsets]
    return sizes, corners.view(np.int32)


class _Scratch:
    """One buffer of corner indices, kept between sections and reads: a section's corners are only looked
    at, and a fresh array for each of a thousand sections costs fresh pages."""

    buffer = np.empty(0, dtype=np.uint32)

    @classmethod
    def corners(cls, mesh) -> np.ndarray:
        count = len(mesh.loops)
        if len(cls.buffer) < count:
            cls.buffer = np.empty(max(count, 2 * len(cls.buffer)), dtype=np.uint32)
        corners = cls.buffer[:count]
        fetch(mesh, ".corner_vert", mesh.loops, "vertex_index", corners)
        return corners


_RINGS = {}


def _ring_bytes(count: int) -> bytes:
    """The bytes of 0 .. count-1 as int32, kept: every section of a group has the same count. Compared
    as bytes, a section's ring is checked in a tenth of the time numpy's comparison takes."""
    ring = _RINGS.get(count)
    if ring is None:
        ring = _RINGS[count] = np.arange(count, dtype=np.int32).tobytes()
    return ring


_NO_SIZES = np.zeros(0, dtype=np.uint32)
_NO_CORNERS = np.zeros(0, dtype=np.int32)
_NO_SIZES.flags.writeable = False
_NO_CORNERS.flags.writeable = False


def _one_polygon(mesh, count: int):
    """The polygon of a one-polygon mesh as the two faces of a section: (face sizes, corners, whether the
    ring runs 0 .. count-1, when the library makes the faces itself and none are given), or None when the
    polygon leaves out some of the mesh's vertices. A group holds hundreds of these, so each is read with
    as few calls into Blender as there can be: the polygon's two numbers and one copy of its corners."""
    polygon = mesh.polygons[0]
    if polygon.loop_total != count:
        return None
    start = polygon.loop_start
    ring = _Scratch.corners(mesh)[start:start + count].view(np.int32)
    if ring.tobytes() == _ring_bytes(count):
        return _NO_SIZES, _NO_CORNERS, True
    return np.array([count, count], dtype=np.uint32), np.concatenate((ring, ring[::-1])), False


class _Polyhedra:
    """The polyhedra that follow one another under one parent, added to the scene in one call of the
    library. Their vertices lie one after another in one array, which the library reads in place."""

    def __init__(self, vertices: np.ndarray) -> None:
        self.vertices = vertices  # the room for all the parent's meshes' vertices
        self.start = self.end = 0
        self.objects: List = []
        self.counts: List[int] = []
        self.faces: List = []
        self.transforms: List[np.ndarray] = []
        self.axes: List[np.ndarray] = []

    def add(self, obj, mesh, start: int, count: int, parent_directions: np.ndarray, world: np.ndarray) -> bool:
        """Reads the mesh into its place (``start``) as a polyhedron; False when the command cannot hold
        it as one (the caller then adds it as an object of another kind)."""
        polygons = len(mesh.polygons)
        if polygons == 0:
            return False
        if polygons == 1:
            section = _one_polygon(mesh, count)
            if section is None:
                return False
            sizes, corners, in_order = section
        else:
            sizes, corners = _mesh_faces(mesh)
            if polygons == 2 and np.any(sizes != count):
                return False
            in_order = False
        if not self.objects:
            self.start = self.end = start
        fetch(mesh, "position", mesh.vertices, "co", self.vertices[start:start + count].reshape(-1))  # in place
        self.end = start + count
        self.objects.append(obj)
        self.counts.append(count)
        if in_order:
            self.faces.append(None)  # the ring 0 .. N-1 and its reverse, which the library makes itself
        else:
            ends = np.cumsum(sizes, dtype=np.int64)
            self.faces.append([corners[end - size:end] for end, size in zip(ends, sizes)])
        self.transforms.append(world[:3])
        axes = np.empty((4, 3), dtype=np.float32)
        axes[0] = world[:3, 3]
        axes[1:] = parent_directions
        self.axes.append(axes)
        return True

    def flush(self, scene, parent, handles: dict) -> None:
        if not self.objects:
            return
        faces = None if all(face is None for face in self.faces) else self.faces
        nodes = scene.add_polyhedra(self.vertices[self.start:self.end], self.counts, faces,
                                    names=[obj.name for obj in self.objects], parent=parent,
                                    transforms=np.array(self.transforms, dtype=np.float32),
                                    axes=np.array(self.axes, dtype=np.float32))
        for obj, node in zip(self.objects, nodes):
            handles[obj.as_pointer()] = node
        self.objects, self.counts, self.faces, self.transforms, self.axes = [], [], [], [], []


def _add_members(scene, objects: List, parent, directions: np.ndarray, worlds: _Worlds, handles: dict,
                 groups: deque) -> None:
    """Adds ``objects`` (in this order) under ``parent``, whose axes point along ``directions``. An empty
    is added as a group and put on ``groups``, to have its own children added later: the walk never
    recurses, whatever the depth."""
    meshes = [obj.data if obj.type == 'MESH' else None for obj in objects]
    counts = [len(mesh.vertices) if mesh is not None else 0 for mesh in meshes]
    run = _Polyhedra(np.empty((sum(counts), 3), dtype=np.float32))
    start = 0
    for obj, mesh, count in zip(objects, meshes, counts):
        if mesh is not None:
            placed = run.add(obj, mesh, start, count, directions, worlds(obj))
            start += count
            if placed:
                continue
        run.flush(scene, parent, handles)
        if obj.type == 'EMPTY':
            world = worlds(obj)
            own = _directions(world)
            axes = np.empty((4, 3), dtype=np.float32)
            axes[0] = world[:3, 3]
            axes[1:] = own
            node = scene.add_group(obj.name, parent=parent, axes=axes)
            groups.append((obj, node, own))
        else:
            node = scene.add_object(_other_type_code(obj), obj.name, parent=parent)
        handles[obj.as_pointer()] = node
    run.flush(scene, parent, handles)


def _parent_directions(obj, worlds: _Worlds) -> np.ndarray:
    return _directions(worlds(obj.parent)) if obj.parent is not None else np.eye(3, dtype=np.float32)


def _build(roots: List, active):
    """A new veldamo Scene of ``roots`` (each with what hangs under it, the children of empties in
    outliner order), ``active`` selected when it is among them."""
    veldamo = library.module()
    scene = veldamo.Scene()
    try:
        worlds = _Worlds()
        handles: dict = {}
        groups: deque = deque()
        for root in roots:
            _add_members(scene, [root], None, _parent_directions(root, worlds), worlds, handles, groups)
        while groups:
            obj, node, directions = groups.popleft()
            _add_members(scene, ordering.by_name(obj.children), node, directions, worlds, handles, groups)
        if active is not None and active.as_pointer() in handles:
            scene.select(handles[active.as_pointer()])
    except (ValueError, TypeError) as error:
        scene.close()
        raise library.LibraryError(str(error)) from error
    except BaseException:
        scene.close()
        raise
    return scene


TYPE_CODE_PROPERTY = "veldamo_type"


def _other_type_code(obj) -> int:
    """An imported object of another kind keeps its type code (see to_blender.py)."""
    code = obj.get(TYPE_CODE_PROPERTY)
    if isinstance(code, int) and code not in (201, 202):
        return code
    return OTHER_TYPE_CODE


def group_scene(group):
    """The scene the Skin command takes when ``group`` (or nothing) is the selection: that object and what
    hangs under it, selected. The caller closes it."""
    return _build([group] if group is not None else [], group)


class ExportRefused(Exception):
    """The scene holds objects a scene file cannot: the text names them."""


def unwritable(objects: Iterable) -> List:
    """The objects of ``objects`` a scene file cannot hold: those hanging under an object that is no empty
    (in a scene file only groups have members)."""
    objects = list(objects)
    inside = {obj.as_pointer() for obj in objects}
    return [obj for obj in objects
            if obj.parent is not None and obj.parent.as_pointer() in inside and obj.parent.type != 'EMPTY']


def whole_scene(objects: Iterable, active):
    """Every one of ``objects`` (a scene's), the top-level ones in outliner order, each with what hangs
    under it, with the active object selected. ExportRefused naming the objects a scene file cannot
    hold, when there are any. The caller closes the scene."""
    objects = list(objects)
    refused = unwritable(objects)
    if refused:
        names = ", ".join(f'"{obj.name}" (under "{obj.parent.name}")' for obj in refused[:3])
        more = f" and {len(refused) - 3} more" if len(refused) > 3 else ""
        raise ExportRefused(f"Nothing exported: a scene file holds members under empties only, not {names}{more}; "
                            f"parent them to an empty, or clear their parent")
    inside = {obj.as_pointer() for obj in objects}
    top = [obj for obj in objects if obj.parent is None or obj.parent.as_pointer() not in inside]
    return _build(ordering.by_name(top), active)
