"""The operator "Skin Sections": the Skin command on the active object as the group."""

from __future__ import annotations

import bpy
from bpy.props import BoolProperty

from . import from_blender, library, skin_object


def report_failure(operator, error) -> None:
    """Every message box the command showed, as Blender reports; the conversion failure's text alone."""
    report = getattr(error, "report", None)
    messages = [] if report is None or error.conversion_failure else list(report.messages)
    if not messages:
        operator.report({'ERROR'}, error.message)
    for message in messages:
        operator.report({'ERROR'} if message.kind == "error" else {'INFO'}, message.text)


class VELDAMO_OT_skin_sections(bpy.types.Operator):
    """Skin the sections under the active object into one mesh, ring by ring, lined up"""

    bl_idname = "object.veldamo_skin_sections"
    bl_label = "Skin Sections"
    bl_options = {'REGISTER', 'UNDO'}

    apply_axes_rotation: BoolProperty(
        name="Apply Rotation of Axes",
        description="Choose each ring's start vertex on the section turned back by its own rotation about Z "
                    "against the group it hangs in",
        default=False,
    )

    @classmethod
    def poll(cls, context):
        return context.mode == 'OBJECT' and context.view_layer is not None

    def execute(self, context):
        group = context.view_layer.objects.active
        description = from_blender.describe_group(group)
        try:
            skin = library.skin(description, self.apply_axes_rotation)
        except library.LibraryError as error:
            self.report({'ERROR'}, str(error))
            return {'CANCELLED'}
        except Exception as error:  # the command's own failure: its message box, nothing added
            if not isinstance(error, library.skin_error()):
                raise
            report_failure(self, error)
            return {'CANCELLED'}
        for message in skin.report.messages:
            self.report({'ERROR'} if message.kind == "error" else {'INFO'}, message.text)
        skin_object.add_skin_object(context, group, skin)
        return {'FINISHED'}


def menu_entry(self, context):
    self.layout.separator()
    self.layout.operator(VELDAMO_OT_skin_sections.bl_idname)
