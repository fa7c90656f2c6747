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

from typing import Iterable, Optional

import numpy as np

from . import ordering
from .scene_description import GROUP, OTHER_TYPE_CODE, POLYHEDRON, Node, SceneDescription


def _world(obj) -> np.ndarray:
    # mathutils keeps single-precision floats: this copy is exact.
    return np.array(obj.matrix_world, dtype=np.float32)


def _directions(matrix: np.ndarray) -> np.ndarray:
    """The unit directions of a 4 x 4 world matrix's X, Y and Z axes, as rows. A zero column stays zero."""
    columns = matrix[:3, :3].astype(np.float64).T
    lengths = np.linalg.norm(columns, axis=1, keepdims=True)
    return np.divide(columns, lengths, out=np.zeros_like(columns), where=lengths > 0).astype(np.float32)


def _mesh_faces(mesh):
    """The mesh's polygons as (face sizes, corners), corners face after face."""
    count = len(mesh.polygons)
    sizes = np.empty(count, dtype=np.int32)
    starts = np.empty(count, dtype=np.int32)
    mesh.polygons.foreach_get("loop_total", sizes)
    mesh.polygons.foreach_get("loop_start", starts)
    loops = np.empty(len(mesh.loops), dtype=np.int32)
    mesh.loops.foreach_get("vertex_index", loops)
    if count == 0:
        return sizes.astype(np.uint32), loops[:0]
    # Polygons need not keep their loops in order: gather each polygon's run.
    offsets = np.repeat(starts - np.concatenate(([0], np.cumsum(sizes)[:-1])), sizes)
    corners = loops[np.arange(int(sizes.sum()), dtype=np.int64) + offsets]
    return sizes.astype(np.uint32), corners


def _mesh_vertices(mesh) -> np.ndarray:
    vertices = np.empty(len(mesh.vertices) * 3, dtype=np.float32)
    mesh.vertices.foreach_get("co", vertices)
    return vertices.reshape(-1, 3)


def _polyhedron(obj) -> Optional[Node]:
    """The mesh object as a polyhedron, or None when the command cannot hold it as one."""
    mesh = obj.data
    vertices = _mesh_vertices(mesh)
    sizes, corners = _mesh_faces(mesh)
    count = len(vertices)
    if len(sizes) == 0:
        return None
    if len(sizes) <= 2 and np.any(sizes != count):
        return None
    if len(sizes) == 1:
        sizes = np.array([count, count], dtype=np.uint32)
        corners = np.concatenate((corners, corners[::-1]))
    world = _world(obj)
    parent_directions = (_directions(_world(obj.parent)) if obj.parent is not None
                         else np.eye(3, dtype=np.float32))
    return Node(name=obj.name, kind=POLYHEDRON, vertices=vertices, face_sizes=sizes,
                corners=np.ascontiguousarray(corners, dtype=np.int32),
                transform=np.ascontiguousarray(world[:3]), axes_position=world[:3, 3].copy(),
                axes_orientation=parent_directions)


def describe(obj) -> Node:
    """The node of one Blender object and, for an empty, its members."""
    if obj.type == 'EMPTY':
        world = _world(obj)
        return Node(name=obj.name, kind=GROUP, children=[describe(child) for child in ordering.by_name(obj.children)],
                    axes_position=world[:3, 3].copy(), axes_orientation=_directions(world))
    if obj.type == 'MESH':
        node = _polyhedron(obj)
        if node is not None:
            return node
    return Node(name=obj.name, kind=_other_type_code(obj))


def _other_type_code(obj) -> int:
    """An imported object of another kind keeps its type code (see to_blender.py)."""
    code = obj.get(TYPE_CODE_PROPERTY)
    if isinstance(code, int) and code not in (201, 202):
        return code
    return OTHER_TYPE_CODE


TYPE_CODE_PROPERTY = "veldamo_type"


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
    top = [obj for obj in objects if obj.parent is None or obj.parent not in objects]
    selection = active.name if active is not None and active in objects else None
    return SceneDescription(nodes=[describe(obj) for obj in ordering.by_name(top)], selection=selection)
