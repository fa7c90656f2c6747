"""File > Import "VELDAMO scene (.json)" and "OBJ sections (.obj)", File > Export "VELDAMO scene (.json)"."""

from __future__ import annotations

import bpy
from bpy.props import StringProperty
from bpy_extras.io_utils import ExportHelper, ImportHelper

from . import from_blender, library, ordering, to_blender


def _counted(count: int, one: str, many: str) -> str:
    return f"{count} {one if count == 1 else many}"


def _listed(names, limit: int = 3) -> str:
    shown = ", ".join(names[:limit])
    return shown + (f" and {len(names) - limit} more" if len(names) > limit else "")


def _import(operator, context, path):
    try:
        scene = library.read_scene(path)
        with scene:
            imported = to_blender.build(context, scene)
    except (library.LibraryError, to_blender.ImportRefused) as error:
        operator.report({'ERROR'}, str(error))
        return {'CANCELLED'}
    operator.report({'INFO'}, f"{_counted(len(imported.objects), 'object', 'objects')} from "
                              f"{bpy.path.basename(path)}")
    if imported.shortened:
        cut = [f'"{name}"' for _, name in imported.shortened]
        operator.report({'WARNING'}, f"Blender holds names of up to {ordering.MAX_NAME_BYTES} bytes: "
                                     f"{_counted(len(cut), 'longer name was', 'longer names were')} shortened "
                                     f"({_listed(cut)})")
    if imported.replaced:
        changed = [f'"{name}"' for _, name in imported.replaced]
        operator.report({'WARNING'}, f"Blender names cannot hold a NUL or bytes that are not UTF-8: "
                                     f"{_counted(len(changed), 'name was', 'names were')} given U+FFFD in "
                                     f"their place ({_listed(changed)})")
    reordered = [name for name in imported.reordered if name != "the scene"]
    if reordered:
        operator.report({'WARNING'}, f"Blender takes the children of {_listed(reordered)} by name, not in the "
                                     f"file's order: their skin follows the names")
    return {'FINISHED'}


class VELDAMO_OT_import_scene(bpy.types.Operator, ImportHelper):
    """Import a VELDAMO scene file: groups as empties, polyhedra as meshes with their transforms"""

    bl_idname = "import_scene.veldamo_scene"
    bl_label = "Import VELDAMO Scene"
    bl_options = {'REGISTER', 'UNDO'}

    filename_ext = ".json"
    filter_glob: StringProperty(default="*.json", options={'HIDDEN'})

    def execute(self, context):
        return _import(self, context, self.filepath)


class VELDAMO_OT_import_obj_sections(bpy.types.Operator, ImportHelper):
    """Import the objects of an OBJ file as the sections of one new group, named after the file"""

    bl_idname = "import_scene.veldamo_obj_sections"
    bl_label = "Import OBJ Sections"
    bl_options = {'REGISTER', 'UNDO'}

    filename_ext = ".obj"
    filter_glob: StringProperty(default="*.obj", options={'HIDDEN'})

    def execute(self, context):
        return _import(self, context, self.filepath)


class VELDAMO_OT_export_scene(bpy.types.Operator, ExportHelper):
    """Export every object of the scene as a VELDAMO scene file, the active object selected"""

    bl_idname = "export_scene.veldamo_scene"
    bl_label = "Export VELDAMO Scene"

    filename_ext = ".json"
    filter_glob: StringProperty(default="*.json", options={'HIDDEN'})

    def execute(self, context):
        try:
            scene = from_blender.whole_scene(context.scene.objects, context.view_layer.objects.active)
            with scene:
                count = len(scene.nodes)
                library.write_scene(scene, self.filepath)
        except (library.LibraryError, from_blender.ExportRefused) as error:
            self.report({'ERROR'}, str(error))
            return {'CANCELLED'}
        self.report({'INFO'}, f"{count} objects to {bpy.path.basename(self.filepath)}")
        return {'FINISHED'}


def import_menu_entries(self, context):
    self.layout.operator(VELDAMO_OT_import_scene.bl_idname, text="VELDAMO scene (.json)")
    self.layout.operator(VELDAMO_OT_import_obj_sections.bl_idname, text="OBJ sections (.obj)")


def export_menu_entry(self, context):
    self.layout.operator(VELDAMO_OT_export_scene.bl_idname, text="VELDAMO scene (.json)")
