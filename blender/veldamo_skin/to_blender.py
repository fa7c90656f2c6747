"""A scene description (read by the library from a scene file or OBJ sections) as Blender objects.

- A group becomes an empty placed at its axes (position, and the axis directions as its rotation).
- A polyhedron becomes a mesh in its own frame. A section (two faces, the second the first reversed)
  becomes a mesh of one polygon, face 0, which the Skin Sections operator turns back into those two faces;
  any other polyhedron keeps all its faces. Blender has no polygon of fewer than three corners: such a
  face is kept as its edges, and the mesh is then no section.
- A polyhedron's vertex transform becomes its world matrix without a float rounded again: the object's
  own location, rotation and scale stay at rest and the transform goes into its parent inverse matrix,
  which Blender keeps as it is given (``matrix_world = parent @ parent_inverse @ basis``). Where the
  parent empty sits at the identity (a group whose axes are the world's, as in every example), the
  product is exact; elsewhere the parent inverse is the parent's inverse times the transform, rounded once.
- An object of another kind becomes an empty-less placeholder: a point light, with its type code kept in
  the custom property ``veldamo_type`` so that an export writes it back.
- The selected node becomes the active object, selected alone; with no selection nothing is active.
"""

from __future__ import annotations

from typing import List

import bpy
import numpy as np
from mathutils import Matrix

from . import ordering
from .from_blender import TYPE_CODE_PROPERTY
from .scene_description import GROUP, POLYHEDRON, Node, SceneDescription
from .skin_object import make_mesh


class ImportRefused(Exception):
    """The scene holds something Blender cannot hold; nothing was added."""


def _matrix(rows: np.ndarray) -> Matrix:
    full = np.eye(4, dtype=np.float64)
    full[:3, :4] = rows
    return Matrix(full.tolist())


def _axes_matrix(node: Node) -> Matrix:
    rows = np.zeros((3, 4), dtype=np.float64)
    rows[:, :3] = np.asarray(node.axes_orientation, dtype=np.float64).T  # directions are the columns
    rows[:, 3] = node.axes_position
    return _matrix(rows)


def _is_section(node: Node) -> bool:
    count = len(node.vertices)
    if len(node.face_sizes) != 2 or np.any(node.face_sizes != count) or count < 3:
        return False
    return bool(np.array_equal(node.corners[count:], node.corners[count - 1::-1]))


def _check(node: Node) -> None:
    count = len(node.vertices)
    if len(node.corners) and (node.corners.min() < 0 or node.corners.max() >= count):
        bad = int(node.corners[(node.corners < 0) | (node.corners >= count)][0])
        raise ImportRefused(f'"{node.name}": a face names vertex {bad}, which it does not have '
                            f"({count} vertices); Blender cannot hold such a mesh")


def _mesh(node: Node):
    if _is_section(node):
        count = len(node.vertices)
        return make_mesh(node.name, node.vertices, np.array([count], dtype=np.int32), node.corners[:count])
    sizes = np.asarray(node.face_sizes, dtype=np.int64)
    starts = np.concatenate(([0], np.cumsum(sizes)[:-1])).astype(np.int64)
    keep = sizes >= 3
    kept_corners = (np.concatenate([node.corners[s:s + n] for s, n in zip(starts[keep], sizes[keep])])
                    if keep.any() else np.zeros(0, dtype=np.int32))
    mesh = make_mesh(node.name, node.vertices, sizes[keep], kept_corners)
    edges = [node.corners[start:start + 2] for start, size in zip(starts[~keep], sizes[~keep])
             if size == 2 and node.corners[start] != node.corners[start + 1]]
    if edges:
        first = len(mesh.edges)
        mesh.edges.add(len(edges))
        for offset, (a, b) in enumerate(edges):
            mesh.edges[first + offset].vertices = (int(a), int(b))
        mesh.update()
    return mesh


def out_of_order(description: SceneDescription) -> List[str]:
    """The groups (and the top level, as "the scene") whose nodes the file lists in another order than
    the outliner's: Blender takes them in the outliner's, so a skin of such a group differs from
    tsxskin's of the file."""
    found = []

    def look(name: str, nodes: List[Node]) -> None:
        names = [node.name for node in nodes]
        if names != sorted(names, key=ordering.sort_key):
            found.append(name)
        for node in nodes:
            if node.kind == GROUP:
                look(f'"{node.name}"', node.children)

    look("the scene", description.nodes)
    return found


def build(context, description: SceneDescription) -> List:
    """Adds the scene's objects to the context's collection; gives them, in the scene's order."""
    for node in description.walk():
        if node.kind == POLYHEDRON:
            _check(node)
    collection = context.collection or context.scene.collection
    made = []
    by_name = {}
    worlds = {}  # the world matrix each object is given (Blender works its own out only later)

    def add(node: Node, parent) -> None:
        if node.kind == GROUP:
            obj = bpy.data.objects.new(node.name, None)
            obj.empty_display_type = 'PLAIN_AXES'
        elif node.kind == POLYHEDRON:
            obj = bpy.data.objects.new(node.name, _mesh(node))
        else:
            light = bpy.data.lights.new(node.name, 'POINT')
            obj = bpy.data.objects.new(node.name, light)
            obj[TYPE_CODE_PROPERTY] = int(node.kind)
        collection.objects.link(obj)
        if node.kind == POLYHEDRON:
            placement = _matrix(node.transform)
        elif node.kind == GROUP:
            placement = _axes_matrix(node)
        else:
            placement = Matrix.Identity(4)
        if parent is None:
            # Blender takes this apart into location, rotation and scale: exact for the identity and
            # for the axes of a group, not in general (a section belongs under a group).
            obj.matrix_basis = placement
            worlds[obj.name] = np.array(placement, dtype=np.float64)
        else:
            obj.parent = parent
            parent_world = worlds[parent.name]
            if np.array_equal(parent_world, np.eye(4)):
                obj.matrix_parent_inverse = placement
            else:
                obj.matrix_parent_inverse = Matrix((np.linalg.inv(parent_world) @ np.array(placement)).tolist())
            worlds[obj.name] = parent_world @ np.array(obj.matrix_parent_inverse, dtype=np.float64)
        made.append(obj)
        by_name[node.name] = obj
        for child in node.children:
            add(child, obj)

    for node in description.nodes:
        add(node, None)
    context.view_layer.update()
    for obj in context.view_layer.objects:
        if obj.select_get():
            obj.select_set(False)
    active = by_name.get(description.selection)
    if active is not None:
        active.select_set(True)
    context.view_layer.objects.active = active
    return made
