"""The skin as a Blender mesh object.

The library gives the skin's vertices in world space, lowered by half a unit along Z as the plug-in
places the skin in trueSpace. The mesh takes the float32 vertex array as it is, through ``foreach_set``:
no float is rounded again on the way, and the mesh's vertices are the library's bit for bit. The object
either undoes the lowering by its location (0, 0, 0.5), so that the skin runs through its sections, or
keeps the identity matrix and the plug-in's place.
"""

from __future__ import annotations

from typing import Optional, Tuple

import bpy
import numpy as np

from . import skin_edges


def skin_name(group_name: str) -> str:
    return f"{group_name} skin"


def _unsigned(indices) -> np.ndarray:
    """Vertex indices (never negative) as a contiguous uint32 array, without a copy where they already
    are 32-bit."""
    indices = np.ascontiguousarray(indices)
    if indices.dtype in (np.int32, np.uint32):
        return indices.view(np.uint32)
    return indices.astype(np.uint32)


def make_mesh(name: str, vertices: np.ndarray, face_sizes: np.ndarray, corners: np.ndarray,
              rings: Optional[Tuple[int, int]] = None):
    """A new mesh of ``vertices`` (float32 (N, 3)) and the faces ``face_sizes`` / ``corners``; ``rings``
    (S, R) when they are a skin's, whose edges are then worked out from its layout (skin_edges.py)."""
    return fill_mesh(bpy.data.meshes.new(name), vertices, face_sizes, corners, rings)


def fill_mesh(mesh, vertices: np.ndarray, face_sizes: np.ndarray, corners: np.ndarray,
              rings: Optional[Tuple[int, int]] = None):
    """Fills an empty mesh as make_mesh does; gives it."""
    vertices = np.ascontiguousarray(vertices, dtype=np.float32)
    # Unsigned 32-bit buffers are the ones Blender copies whole; any other type it walks item by item.
    corners = _unsigned(corners)
    sizes = np.ascontiguousarray(face_sizes, dtype=np.uint32)
    starts = np.zeros(len(sizes), dtype=np.uint32)
    if len(sizes) > 1:
        np.cumsum(sizes[:-1], out=starts[1:])
    mesh.vertices.add(len(vertices))
    store(mesh, "position", mesh.vertices, "co", vertices.ravel())
    mesh.loops.add(len(corners))
    store(mesh, ".corner_vert", mesh.loops, "vertex_index", corners)
    mesh.polygons.add(len(sizes))
    mesh.polygons.foreach_set("loop_start", starts)
    mesh.polygons.foreach_set("loop_total", sizes)
    known = None if rings is None else skin_edges.cylinder_edges(len(vertices), rings[0], rings[1], sizes, corners)
    if known is None:
        mesh.update(calc_edges=True)
        return mesh
    edges, loop_edges = known
    mesh.edges.add(len(edges))
    store(mesh, ".edge_verts", mesh.edges, "vertices", edges.ravel())
    store(mesh, ".corner_edge", mesh.loops, "edge_index", loop_edges)
    mesh.update()
    return mesh


def _through(mesh, attribute: str, items, name: str, values: np.ndarray):
    """Where one array of the mesh is set and read: through its named attribute where Blender keeps it
    as one (the vertex positions from 3.5 on, the corners' vertices and edges and the edges' vertices
    from 3.6 and 4.0 on), whose array foreach_set and foreach_get copy whole (through the items they walk
    them one by one, a hundred times slower there); else through the items' property, as Blender 3.4
    keeps them. Gives the collection, the property and ``values`` as that property takes them."""
    data = mesh.attributes.get(attribute)
    if data is None:
        return items, name, values
    if values.dtype == np.float32:
        return data.data, "vector", values
    return data.data, "value", values.view(np.int32)  # the same bits, as Blender's int32


def store(mesh, attribute: str, items, name: str, values: np.ndarray) -> None:
    """Sets one array of the mesh from ``values`` (see _through)."""
    collection, prop, array = _through(mesh, attribute, items, name, values)
    collection.foreach_set(prop, array)


def fetch(mesh, attribute: str, items, name: str, values: np.ndarray) -> None:
    """Reads one array of the mesh into ``values``, the way store() sets it."""
    collection, prop, array = _through(mesh, attribute, items, name, values)
    collection.foreach_get(prop, array)


# How far the plug-in lowers the skin below its sections, along the world's Z axis: half the height of
# the cylinder it asks the host for.
LOWERING = 0.5


def skin_mesh(name: str, skin):
    return make_mesh(name, skin.vertices, skin.faces.sizes, skin.faces.indices,
                     rings=(skin.section_count, skin.ring_vertex_count))


def refill(mesh, skin) -> None:
    """The mesh made the given skin in place (the same datablock, its materials kept): where the rings
    keep their number and size only the vertices move; otherwise the geometry is made anew."""
    vertices = np.ascontiguousarray(skin.vertices, dtype=np.float32)
    if len(mesh.vertices) == len(vertices) and len(mesh.polygons) == len(skin.faces.sizes) and \
            mesh.get(_RINGS_PROPERTY) == [skin.section_count, skin.ring_vertex_count]:
        store(mesh, "position", mesh.vertices, "co", vertices.ravel())
        mesh.update()
        return
    mesh.clear_geometry()
    fill_mesh(mesh, vertices, skin.faces.sizes, skin.faces.indices, rings=(skin.section_count, skin.ring_vertex_count))
    mesh[_RINGS_PROPERTY] = [skin.section_count, skin.ring_vertex_count]


# The skin's rings (count, size), kept on its mesh so that a live skin knows when only vertices move.
_RINGS_PROPERTY = "veldamo_rings"


# Each skin this add-on makes keeps the name of its group here.
SKIN_PROPERTY = "veldamo_skin_of"


def place(obj, on_sections: bool) -> None:
    """Sets the skin object's matrix: through its sections, or where the plug-in puts it."""
    location = (0.0, 0.0, LOWERING if on_sections else 0.0)
    if tuple(obj.location) != location or tuple(obj.rotation_euler) != (0.0, 0.0, 0.0) or \
            tuple(obj.scale) != (1.0, 1.0, 1.0) or obj.parent is not None:
        obj.parent = None
        obj.location, obj.rotation_euler, obj.scale = location, (0.0, 0.0, 0.0), (1.0, 1.0, 1.0)


def is_skin(obj) -> bool:
    return obj is not None and obj.type == 'MESH' and SKIN_PROPERTY in obj


def add_skin_object(context, group, skin, on_sections: bool = True):
    """Adds the skin as "<group> skin" to the group's collection, selected and active, through its
    sections (``on_sections``) or half a unit below them; gives the object."""
    name = skin_name(group.name)
    mesh = skin_mesh(name, skin)
    mesh[_RINGS_PROPERTY] = [skin.section_count, skin.ring_vertex_count]
    obj = bpy.data.objects.new(name, mesh)
    obj[SKIN_PROPERTY] = group.name
    place(obj, on_sections)
    collection = group.users_collection[0] if group.users_collection else context.scene.collection
    collection.objects.link(obj)
    for other in context.view_layer.objects:
        if other.select_get():
            other.select_set(False)
    obj.select_set(True)
    context.view_layer.objects.active = obj
    return obj
