"""VELDAMO Skin: the Skin command of the trueSpace plug-in VELDAMO-RIX as a Blender operator.

Object > Skin Sections skins the flat sections under the active object (the group) into one mesh, with
the rings lined up, bit for bit as the plug-in and tsxskin do; File > Import and Export read and write
the plug-in's scene files and OBJ sections.
"""

bl_info = {
    "name": "VELDAMO Skin",
    "author": "VELDAMO-RIX",
    "version": (1, 1, 0),
    "blender": (3, 4, 0),
    "location": "View3D > Object > Skin Sections; File > Import/Export > VELDAMO scene (.json), OBJ sections (.obj)",
    "description": "Skin flat cross sections under a group into one mesh, with the rings lined up",
    "category": "Object",
}

if "bpy" in locals():
    import importlib

    for _module in (ordering, library, from_blender, skin_edges,  # noqa: F821
                    skin_object, to_blender, live, skin_operator, io_operators):  # noqa: F821
        importlib.reload(_module)

import bpy

from . import (from_blender, io_operators, library, live, ordering, skin_edges,  # noqa: F401
               skin_object, skin_operator, to_blender)

_classes = (
    skin_operator.VELDAMO_OT_skin_sections,
    io_operators.VELDAMO_OT_import_scene,
    io_operators.VELDAMO_OT_import_obj_sections,
    io_operators.VELDAMO_OT_export_scene,
)


def register():
    for cls in _classes:
        bpy.utils.register_class(cls)
    bpy.types.VIEW3D_MT_object.append(skin_operator.menu_entry)
    bpy.types.TOPBAR_MT_file_import.append(io_operators.import_menu_entries)
    bpy.types.TOPBAR_MT_file_export.append(io_operators.export_menu_entry)
    live.register()


def unregister():
    live.unregister()
    bpy.types.TOPBAR_MT_file_export.remove(io_operators.export_menu_entry)
    bpy.types.TOPBAR_MT_file_import.remove(io_operators.import_menu_entries)
    bpy.types.VIEW3D_MT_object.remove(skin_operator.menu_entry)
    for cls in reversed(_classes):
        bpy.utils.unregister_class(cls)
