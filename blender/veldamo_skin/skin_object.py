"""The skin as a Blender mesh object.

The library gives the skin's vertices in world space (the skin's own transform is the identity), so the
object keeps the identity matrix and its mesh takes the float32 vertex array as it is, through
``foreach_set``: no float is rounded again on the way, and the world-space vertices are the library's bit
for bit.
"""

from __future__ import annotations

import bpy
import numpy as np


def skin_name(group_name: str) -> str:
    return f"{group_name} skin"


def make_mesh(name: str, vertices: np.ndarray, face_sizes: np.ndarray, corners: np.ndarray):
    """A new mesh of ``vertices`` (float32 (N, 3)) and the faces ``face_sizes`` / ``corners``."""
    mesh = bpy.data.meshes.new(name)
    vertices = np.ascontiguousarray(vertices, dtype=np.float32)
    corners = np.ascontiguousarray(corners, dtype=np.int32)
    sizes = np.ascontiguousarray(face_sizes, dtype=np.int32)
    starts = np.zeros(len(sizes), dtype=np.int32)
    if len(sizes) > 1:
        np.cumsum(sizes[:-1], out=starts[1:])
    mesh.vertices.add(len(vertices))
    mesh.vertices.foreach_set("co", vertices.ravel())
    mesh.loops.add(len(corners))
    mesh.loops.foreach_set("vertex_index", corners)
    mesh.polygons.add(len(sizes))
    mesh.polygons.foreach_set("loop_start", starts)
    mesh.polygons.foreach_set("loop_total", sizes)
    mesh.update(calc_edges=True)
    return mesh


def add_skin_object(context, group, skin):
    """Adds the skin as "<group> skin" to the group's collection, selected and active; gives the object."""
    name = skin_name(group.name)
    mesh = make_mesh(name, skin.vertices, skin.faces.sizes, skin.faces.indices)
    obj = bpy.data.objects.new(name, mesh)
    collection = group.users_collection[0] if group.users_collection else context.scene.collection
    collection.objects.link(obj)
    for other in context.view_layer.objects:
        if other.select_get():
            other.select_set(False)
    obj.select_set(True)
    context.view_layer.objects.active = obj
    return obj
