"""A scene read by the library (from a scene file or OBJ sections; a veldamo Scene) as Blender objects.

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
- The selected node becomes the active object, selected alone, whatever its name; with no selection
  nothing is active.
- Names: Blender holds names of at most 63 bytes; longer ones are cut so that siblings keep the file's
  order where they can (ordering.blender_names), and the import says which were cut. A name cannot hold a
  NUL (Blender would keep what comes before it) or a byte that is not UTF-8 (which the library's module
  gives as a lone surrogate): each becomes U+FFFD, in the same way keeping the file's order, and the import
  says which names were changed.
- All or nothing: when anything fails, every object and datablock made so far is removed again.
"""

from __future__ import annotations

from dataclasses import dataclass, field
from typing import Dict, List, Tuple

import bpy
import numpy as np
from mathutils import Matrix

from . import ordering
from .from_blender import TYPE_CODE_PROPERTY
from .skin_object import make_mesh

GROUP = 202
POLYHEDRON = 201


class ImportRefused(Exception):
    """The scene holds something Blender cannot hold; nothing was added."""


def _matrix(rows: np.ndarray) -> Matrix:
    full = np.eye(4, dtype=np.float64)
    full[:3, :4] = rows
    return Matrix(full.tolist())


def _axes_matrix(axes) -> Matrix:
    rows = np.zeros((3, 4), dtype=np.float64)
    rows[:, :3] = np.asarray(axes.orientation, dtype=np.float64).T  # directions are the columns
    rows[:, 3] = axes.position
    return _matrix(rows)


def _is_section(vertices, faces) -> bool:
    count = len(vertices)
    if len(faces.sizes) != 2 or np.any(faces.sizes != count) or count < 3:
        return False
    return bool(np.array_equal(faces.indices[count:], faces.indices[count - 1::-1]))


def _check(name: str, vertices, faces) -> None:
    count = len(vertices)
    corners = faces.indices
    if len(corners) and (corners.min() < 0 or corners.max() >= count):
        bad = int(corners[(corners < 0) | (corners >= count)][0])
        raise ImportRefused(f'"{ordering.holdable(name)}": a face names vertex {bad}, which it does not have '
                            f"({count} vertices); Blender cannot hold such a mesh")


def _mesh(name: str, vertices, faces):
    vertices = np.asarray(vertices, dtype=np.float32)
    corners = np.asarray(faces.indices, dtype=np.int32)
    if _is_section(vertices, faces):
        count = len(vertices)
        return make_mesh(name, vertices, np.array([count], dtype=np.int32), corners[:count])
    sizes = np.asarray(faces.sizes, dtype=np.int64)
    starts = np.concatenate(([0], np.cumsum(sizes)[:-1])).astype(np.int64)
    keep = sizes >= 3
    kept_corners = (np.concatenate([corners[s:s + n] for s, n in zip(starts[keep], sizes[keep])])
                    if keep.any() else np.zeros(0, dtype=np.int32))
    mesh = make_mesh(name, vertices, sizes[keep], kept_corners)
    edges = [corners[start:start + 2] for start, size in zip(starts[~keep], sizes[~keep])
             if size == 2 and corners[start] != corners[start + 1]]
    if edges:
        first = len(mesh.edges)
        mesh.edges.add(len(edges))
        for offset, (a, b) in enumerate(edges):
            mesh.edges[first + offset].vertices = (int(a), int(b))
        mesh.update()
    return mesh


@dataclass
class Imported:
    """What an import made: the objects in the file's order; the groups (and "the scene" for the top
    level) whose members Blender takes in another order than the file lists them, so that a skin of
    them differs from tsxskin's; each name that was cut, with the name it got; and each name that held a
    NUL or a byte that is not UTF-8, with the name it got."""

    objects: List = field(default_factory=list)
    reordered: List[str] = field(default_factory=list)
    shortened: List[Tuple[str, str]] = field(default_factory=list)
    replaced: List[Tuple[str, str]] = field(default_factory=list)


def _siblings(nodes) -> Dict:
    """Each parent's members in the file's order (None for the top level)."""
    members: Dict = {None: []}
    for node in nodes:
        members.setdefault(node.parent, []).append(node)
    return members


_UNNAMED = "Unnamed"


def build(context, scene) -> Imported:
    """Adds the veldamo Scene's nodes to the context's collection, all or nothing."""
    nodes = scene.nodes  # depth first: every parent before its members
    kinds = {}
    for node in nodes:
        kinds[node] = node.type_code
        if kinds[node] == POLYHEDRON:
            _check(node.name, node.vertices, node.faces)
    members = _siblings(nodes)
    names = {}
    shortened, replaced = [], []
    for parent, siblings in members.items():
        full = [node.name or _UNNAMED for node in siblings]
        for node, given, name in zip(siblings, full, ordering.blender_names(full)):
            names[node] = name
            if name != given:
                (replaced if ordering.holdable(given) != given else shortened).append((given, name))
    made_objects, made_data = [], []
    try:
        objects = _add(context, nodes, kinds, names, made_objects, made_data)
        context.view_layer.update()
    except BaseException:
        for obj in made_objects:
            bpy.data.objects.remove(obj)
        for data in made_data:
            if isinstance(data, bpy.types.Mesh):
                bpy.data.meshes.remove(data)
            else:
                bpy.data.lights.remove(data)
        raise
    for obj in context.view_layer.objects:
        if obj.select_get():
            obj.select_set(False)
    selection = scene.selection
    active = objects.get(selection) if selection is not None else None
    if active is not None:
        active.select_set(True)
    context.view_layer.objects.active = active
    reordered = []
    for parent, siblings in members.items():
        held = [objects[node].name for node in siblings]
        if held != sorted(held, key=ordering.sort_key):
            reordered.append("the scene" if parent is None else f'"{ordering.holdable(parent.name)}"')
    return Imported(objects=[objects[node] for node in nodes], reordered=reordered, shortened=shortened,
                    replaced=replaced)


def _add(context, nodes, kinds, names, made_objects, made_data) -> Dict:
    collection = context.collection or context.scene.collection
    objects = {}
    worlds = {}  # the world matrix each object is given (Blender works its own out only later)
    for node in nodes:
        kind, name = kinds[node], names[node]
        if kind == GROUP:
            obj = bpy.data.objects.new(name, None)
            made_objects.append(obj)
            obj.empty_display_type = 'PLAIN_AXES'
            placement = _axes_matrix(node.axes)
        elif kind == POLYHEDRON:
            mesh = _mesh(name, node.vertices, node.faces)
            made_data.append(mesh)
            obj = bpy.data.objects.new(name, mesh)
            made_objects.append(obj)
            placement = _matrix(np.asarray(node.transform, dtype=np.float64))
        else:
            light = bpy.data.lights.new(name, 'POINT')
            made_data.append(light)
            obj = bpy.data.objects.new(name, light)
            made_objects.append(obj)
            obj[TYPE_CODE_PROPERTY] = int(kind)
            placement = Matrix.Identity(4)
        collection.objects.link(obj)
        parent = objects.get(node.parent) if node.parent is not None else None
        if parent is None:
            # Blender takes this apart into location, rotation and scale: exact for the identity and
            # for the axes of a group, not in general (a section belongs under a group).
            obj.matrix_basis = placement
            worlds[node] = np.array(placement, dtype=np.float64)
        else:
            obj.parent = parent
            parent_world = worlds[node.parent]
            if np.array_equal(parent_world, np.eye(4)):
                obj.matrix_parent_inverse = placement
            else:
                obj.matrix_parent_inverse = Matrix((np.linalg.inv(parent_world) @ np.array(placement)).tolist())
            worlds[node] = parent_world @ np.array(obj.matrix_parent_inverse, dtype=np.float64)
        objects[node] = obj
    return objects
