"""The operator "Skin Sections": the Skin command on the active object as the group."""

from __future__ import annotations

import bpy
from bpy.props import BoolProperty

from . import from_blender, library, skin_object


def report_message(operator, kind: str, text: str) -> None:
    """One message box of the command as a Blender report: an error in the status bar and the Info log."""
    operator.report({'ERROR'} if kind == "error" else {'INFO'}, text)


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
        except library.CommandRefused as refused:  # what the command showed; nothing is added
            for kind, text in refused.messages:
                report_message(self, kind, text)
            return {'CANCELLED'}
        for message in skin.report.messages:
            report_message(self, message.kind, message.text)
        skin_object.add_skin_object(context, group, skin)
        return {'FINISHED'}


def menu_entry(self, context):
    self.layout.separator()
    self.layout.operator(VELDAMO_OT_skin_sections.bl_idname)
