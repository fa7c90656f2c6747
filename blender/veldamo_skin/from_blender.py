"""Blender objects as the Skin command sees them.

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

from typing import Iterable, List, Optional

import numpy as np

from . import ordering
from .scene_description import GROUP, OTHER_TYPE_CODE, POLYHEDRON, Node, SceneDescription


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
    mesh.loops.foreach_get("vertex_index", loops)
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
    def corners(cls, loops) -> np.ndarray:
        count = len(loops)
        if len(cls.buffer) < count:
            cls.buffer = np.empty(max(count, 2 * len(cls.buffer)), dtype=np.uint32)
        corners = cls.buffer[:count]
        # Unsigned 32-bit buffers are the ones Blender copies whole; any other type it walks item by item.
        loops.foreach_get("vertex_index", corners)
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
    ring = _Scratch.corners(mesh.loops)[start:start + count].view(np.int32)
    if ring.tobytes() == _ring_bytes(count):
        return _NO_SIZES, _NO_CORNERS, True
    return np.array([count, count], dtype=np.uint32), np.concatenate((ring, ring[::-1])), False


def _polyhedron(obj, mesh, vertices: np.ndarray, parent_directions: np.ndarray,
                world: np.ndarray) -> Optional[Node]:
    """The mesh object as a polyhedron, or None when the command cannot hold it as one. ``vertices``: the
    room for the mesh's vertices, filled here."""
    count = len(vertices)
    polygons = len(mesh.polygons)
    if polygons == 0:
        return None
    if polygons == 1:
        section = _one_polygon(mesh, count)
        if section is None:
            return None
        sizes, corners, in_order = section
    else:
        sizes, corners = _mesh_faces(mesh)
        if polygons == 2 and np.any(sizes != count):
            return None
        in_order = False
    mesh.vertices.foreach_get("co", vertices.reshape(-1))  # a view: Blender fills the array itself
    return Node(name=obj.name, kind=POLYHEDRON, vertices=vertices, face_sizes=sizes, corners=corners,
                faces_are_ring=in_order, transform=world[:3].copy(), axes_position=world[:3, 3].copy(),
                axes_orientation=parent_directions)


def _members(children: List, directions: np.ndarray, worlds: _Worlds) -> List[Node]:
    """The nodes of an empty's children, in outliner order. The meshes' vertices are read into one array,
    one mesh's rows after another's, which goes to the library as it is (see library.py)."""
    children = ordering.by_name(children)
    meshes = [obj.data if obj.type == 'MESH' else None for obj in children]
    counts = [len(mesh.vertices) if mesh is not None else 0 for mesh in meshes]
    vertices = np.empty((sum(counts), 3), dtype=np.float32)
    members = []
    start = 0
    for obj, mesh, count in zip(children, meshes, counts):
        node = None
        if mesh is not None:
            node = _polyhedron(obj, mesh, vertices[start:start + count], directions, worlds(obj))
            start += count
        members.append(node if node is not None else describe(obj, directions, worlds))
    return members


def describe(obj, parent_directions: Optional[np.ndarray] = None, worlds: Optional[_Worlds] = None) -> Node:
    """The node of one Blender object and, for an empty, its members. ``parent_directions``: the axis
    directions of the object's parent (None: worked out here)."""
    worlds = worlds if worlds is not None else _Worlds()
    if parent_directions is None:
        parent_directions = (_directions(worlds(obj.parent)) if obj.parent is not None
                             else np.eye(3, dtype=np.float32))
    if obj.type == 'EMPTY':
        world = worlds(obj)
        directions = _directions(world)
        return Node(name=obj.name, kind=GROUP, children=_members(obj.children, directions, worlds),
                    axes_position=world[:3, 3].copy(), axes_orientation=directions)
    if obj.type == 'MESH':
        mesh = obj.data
        node = _polyhedron(obj, mesh, np.empty((len(mesh.vertices), 3), dtype=np.float32), parent_directions,
                           worlds(obj))
        if node is not None:
            return node
    return Node(name=obj.name, kind=_other_type_code(obj))


TYPE_CODE_PROPERTY = "veldamo_type"


def _other_type_code(obj) -> int:
    """An imported object of another kind keeps its type code (see to_blender.py)."""
    code = obj.get(TYPE_CODE_PROPERTY)
    if isinstance(code, int) and code not in (201, 202):
        return code
    return OTHER_TYPE_CODE


def describe_group(active) -> SceneDescription:
    """What the Skin command takes when ``active`` (or nothing) is the active object: that object and
    what hangs under it, selected."""
    if active is None:
        return SceneDescription()
    return SceneDescription(nodes=[describe(active)], selection=active.name)


def describe_scene(objects: Iterable, active) -> SceneDescription:
    """Every one of ``objects`` (a scene's), the top-level ones in outliner order, with the active object
    selected."""
    objects = list(objects)
    names = {obj.name for obj in objects}
    top = [obj for obj in objects if obj.parent is None or obj.parent.name not in names]
    selection = active.name if active is not None and active.name in names else None
    worlds = _Worlds()
    return SceneDescription(nodes=[describe(obj, worlds=worlds) for obj in ordering.by_name(top)],
                            selection=selection)
