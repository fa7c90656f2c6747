"""File > Import "VELDAMO scene (.json)" and "OBJ sections", File > Export "VELDAMO scene (.json)"."""

from __future__ import annotations

import bpy
from bpy.props import StringProperty
from bpy_extras.io_utils import ExportHelper, ImportHelper

from . import from_blender, library, to_blender


def _import(operator, context, path):
    try:
        description = library.read_scene(path)
        objects = to_blender.build(context, description)
    except (library.LibraryError, to_blender.ImportRefused) as error:
        operator.report({'ERROR'}, str(error))
        return {'CANCELLED'}
    operator.report({'INFO'}, f"{len(objects)} objects from {bpy.path.basename(path)}")
    reordered = [name for name in to_blender.out_of_order(description) if name != "the scene"]
    if reordered:
        operator.report({'WARNING'}, f"Blender takes the children of {', '.join(reordered[:3])}"
                                     f"{' and others' if len(reordered) > 3 else ''} by name, not in the "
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
    """Import OBJ sections as tsxskin reads them: one group named after the file, one section per object"""

    bl_idname = "import_scene.veldamo_obj_sections"
    bl_label = "Import OBJ Sections"
    bl_options = {'REGISTER', 'UNDO'}

    filename_ext = ".obj"
    filter_glob: StringProperty(default="*.obj", options={'HIDDEN'})

    def execute(self, context):
        return _import(self, context, self.filepath)


class VELDAMO_OT_export_scene(bpy.types.Operator, ExportHelper):
    """Export the scene as a VELDAMO scene file, which tsxskin and tsxhost open"""

    bl_idname = "export_scene.veldamo_scene"
    bl_label = "Export VELDAMO Scene"

    filename_ext = ".json"
    filter_glob: StringProperty(default="*.json", options={'HIDDEN'})

    def execute(self, context):
        description = from_blender.describe_scene(context.scene.objects, context.view_layer.objects.active)
        try:
            library.write_scene(description, self.filepath)
        except library.LibraryError as error:
            self.report({'ERROR'}, str(error))
            return {'CANCELLED'}
        self.report({'INFO'}, f"{sum(1 for _ in description.walk())} nodes to {bpy.path.basename(self.filepath)}")
        return {'FINISHED'}


def import_menu_entries(self, context):
    self.layout.operator(VELDAMO_OT_import_scene.bl_idname, text="VELDAMO scene (.json)")
    self.layout.operator(VELDAMO_OT_import_obj_sections.bl_idname, text="OBJ sections")


def export_menu_entry(self, context):
    self.layout.operator(VELDAMO_OT_export_scene.bl_idname, text="VELDAMO scene (.json)")
