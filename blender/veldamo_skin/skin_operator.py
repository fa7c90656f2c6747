"""The operator "Skin Sections": the Skin command on the group of the active object."""

from __future__ import annotations

from typing import Optional, Tuple

import bpy
from bpy.props import BoolProperty

from . import from_blender, library, live, skin_object


def report_message(operator, kind: str, text: str) -> None:
    """One message box of the command as a Blender report: an error in the status bar and the Info log."""
    operator.report({'ERROR'} if kind == "error" else {'INFO'}, text)


def group_of(active) -> Tuple[Optional[object], str]:
    """The group Skin Sections skins for the active object, or None with the reason there is none: the
    active empty itself, or for any other object the outermost empty of the chain of empties it hangs
    in (a section clicked in the viewport skins the group it belongs to)."""
    if active is None:
        return None, "Select the group of sections: the empty they are parented to"
    if active.type == 'EMPTY':
        return active, ""
    group = None
    parent = active.parent
    while parent is not None and parent.type == 'EMPTY':
        group, parent = parent, parent.parent
    if group is None:
        return None, (f'"{active.name}" is in no group: select the empty its sections are parented to')
    return group, ""


def _poll_message(cls, text: str) -> None:
    if hasattr(cls, "poll_message_set"):  # Blender 3.0 and later
        cls.poll_message_set(text)


class VELDAMO_OT_skin_sections(bpy.types.Operator):
    """Make one mesh through the flat sections parented to the active empty, ring by ring, lined up"""

    bl_idname = "object.veldamo_skin_sections"
    bl_label = "Skin Sections"
    bl_options = {'REGISTER', 'UNDO'}

    apply_axes_rotation: BoolProperty(
        name="Apply Rotation of Axes",
        description="Choose each ring's start vertex on the section turned back by its own rotation about Z "
                    "against the group it hangs in",
        default=False,
    )
    on_sections: BoolProperty(
        name="Through Sections",
        description="Place the skin so that it runs through its sections; off, it lies half a unit below "
                    "them, where trueSpace puts it",
        default=True,
    )
    live: BoolProperty(
        name="Live",
        description="Keep the skin following its sections: moving, turning, scaling or editing a section, or "
                    "adding or removing one, makes the skin again",
        default=False,
    )

    @classmethod
    def poll(cls, context):
        if context.mode != 'OBJECT':
            _poll_message(cls, "Switch to Object Mode to skin sections")
            return False
        if context.view_layer is None:
            return False
        active = context.view_layer.objects.active
        if skin_object.is_skin(active):
            # The skin just made is active: the redo panel asks this poll before it makes the skin
            # again (from the state before, with the group active).
            return True
        group, why = group_of(active)
        if group is None:
            _poll_message(cls, why)
            return False
        return True

    def execute(self, context):
        active = context.view_layer.objects.active
        group, why = group_of(active)
        if skin_object.is_skin(active):
            group, why = None, f'"{active.name}" is a skin: select the group of its sections'
        if group is None:  # the operator called from a script without its poll
            self.report({'ERROR'}, why)
            return {'CANCELLED'}
        try:
            scene = from_blender.group_scene(group)
            with scene:
                skin = library.skin(scene, self.apply_axes_rotation)
        except library.LibraryError as error:
            self.report({'ERROR'}, str(error))
            return {'CANCELLED'}
        except library.CommandRefused as refused:  # what the command showed; nothing is added
            for kind, text in refused.messages:
                report_message(self, kind, text)
            return {'CANCELLED'}
        for message in skin.report.messages:
            report_message(self, message.kind, message.text)
        obj = skin_object.add_skin_object(context, group, skin, self.on_sections)
        if self.live:
            live.make_live(obj, group, self.apply_axes_rotation, self.on_sections)
        if group is not active:
            self.report({'INFO'}, f'Skinned the group "{group.name}", which "{active.name}" belongs to')
        return {'FINISHED'}


def menu_entry(self, context):
    self.layout.separator()
    self.layout.operator(VELDAMO_OT_skin_sections.bl_idname)
