"""Live skins: a skin that follows its sections.

A skin made with "Live" keeps its group (an object pointer, saved with the .blend file) and its options in
custom properties. After every change Blender's dependency graph reports (depsgraph_update_post), each
live skin whose group, sections or their meshes changed, or whose group gained or lost a member, is made
again from its sections into the same mesh. The skin's own updates are not changes of its sections, so
remaking it starts no loop; an edit of the skin itself (its mesh, or moving it) is undone by remaking it
in its place, and the user is told so. A skin whose group is gone, or whose sections the command refuses,
keeps its last shape and says why. Deleting the custom property "veldamo_live_group" (Object Properties >
Custom Properties), or making the skin again without "Live", leaves a plain mesh.
"""

from __future__ import annotations

from typing import List, Optional, Tuple

import bpy
import numpy as np
from bpy.app.handlers import persistent

from . import from_blender, library, skin_object

GROUP_PROPERTY = "veldamo_live_group"
OPTIONS_PROPERTY = "veldamo_live_options"  # [apply axes rotation, through its sections]
MESSAGE_PROPERTY = "veldamo_live_message"  # why the skin did not follow its sections the last time

# "any": whether this session has seen a live skin (made, or in a file opened); until it has, an update
# costs nothing but this look.
_state = {"busy": False, "any": False, "remade": 0, "members": {}, "digests": {}}


def make_live(obj, group, apply_axes_rotation: bool, on_sections: bool) -> None:
    obj[GROUP_PROPERTY] = group
    obj[OPTIONS_PROPERTY] = [int(apply_axes_rotation), int(on_sections)]
    _state["any"] = True
    _remember(obj, group)


def is_live(obj) -> bool:
    return obj is not None and obj.type == 'MESH' and obj.get(GROUP_PROPERTY) is not None


def live_skins() -> List:
    return [obj for obj in bpy.data.objects if is_live(obj)]


def remade_count() -> int:
    """How many times a live skin has been made again in this session (for tests and benchmarks)."""
    return _state["remade"]


def _members(group) -> List:
    """The group and every object under it, without recursion."""
    found, stack = [], [group]
    while stack:
        obj = stack.pop()
        found.append(obj)
        if obj.type == 'EMPTY':
            stack.extend(obj.children)
    return found


def _membership(group) -> Tuple:
    """Which objects hang under the group, with their names (their order) and parents."""
    return tuple((obj.as_pointer(), obj.name, obj.parent.as_pointer() if obj.parent else 0)
                 for obj in _members(group))


def _digest(mesh) -> Tuple[int, int]:
    """The mesh's vertices and faces, in short: an edit of the skin changes it, a remake does not."""
    vertices = np.empty(len(mesh.vertices) * 3, dtype=np.float32)
    skin_object.fetch(mesh, "position", mesh.vertices, "co", vertices)
    return hash(vertices.tobytes()), len(mesh.polygons)


def _remember(skin, group) -> None:
    _state["members"][skin.as_pointer()] = _membership(group)
    _state["digests"][skin.as_pointer()] = _digest(skin.data)


def _placed(skin) -> bool:
    options = list(skin.get(OPTIONS_PROPERTY, [0, 1]))
    location = (0.0, 0.0, skin_object.LOWERING if options[1] else 0.0)
    return (skin.parent is None and tuple(skin.location) == location
            and tuple(skin.rotation_euler) == (0.0, 0.0, 0.0) and tuple(skin.scale) == (1.0, 1.0, 1.0))


def remake(skin) -> Optional[str]:
    """Makes the live skin again from its sections; gives why it could not (it then keeps its shape)."""
    group = skin.get(GROUP_PROPERTY)
    options = list(skin.get(OPTIONS_PROPERTY, [0, 1]))
    apply_axes_rotation, on_sections = bool(options[0]), bool(options[1])
    if group is None or group.name not in bpy.data.objects or not group.users_scene:
        return "its group is gone"
    try:
        scene = from_blender.group_scene(group)
        with scene:
            made = library.skin(scene, apply_axes_rotation)
    except library.LibraryError as error:
        return str(error)
    except library.CommandRefused as refused:
        return "; ".join(text for kind, text in refused.messages if kind == "error") or str(refused)
    _state["busy"] = True
    try:
        skin_object.refill(skin.data, made)
        skin_object.place(skin, on_sections)
    finally:
        _state["busy"] = False
    _state["remade"] += 1
    return None


def _changed_ids(depsgraph) -> Tuple[set, bool, set]:
    """The pointers of the objects and meshes the update changed (originals), whether the scene's
    structure changed (objects added, removed, parented), and the meshes whose geometry changed."""
    changed, geometry, structure = set(), set(), False
    for update in depsgraph.updates:
        original = update.id.original
        if isinstance(original, bpy.types.Object):
            changed.add(original.as_pointer())
            if update.is_updated_geometry and original.type == 'MESH':
                geometry.add(original.as_pointer())
        elif isinstance(original, bpy.types.Mesh):
            changed.add(original.as_pointer())
            geometry.add(original.as_pointer())
        elif isinstance(original, (bpy.types.Scene, bpy.types.Collection)):
            structure = True
    return changed, structure, geometry


def _tell(skin, text: Optional[str]) -> None:
    if text is None:
        if MESSAGE_PROPERTY in skin:
            del skin[MESSAGE_PROPERTY]
        return
    if skin.get(MESSAGE_PROPERTY) != text:
        skin[MESSAGE_PROPERTY] = text
        print(f'VELDAMO Skin: "{skin.name}" {text}')
        _status(f'"{skin.name}": {text}')


def _status(text: str) -> None:
    """A line in the status bar of the window, where there is one."""
    workspace = getattr(bpy.context, "workspace", None)
    if workspace is not None and not bpy.app.background:
        try:
            workspace.status_text_set(text)
            bpy.app.timers.register(lambda: workspace.status_text_set(None) if workspace else None,
                                    first_interval=4.0)
        except (AttributeError, RuntimeError, ReferenceError):
            pass


@persistent
def on_depsgraph_update(scene, depsgraph=None) -> None:
    if _state["busy"] or not _state["any"]:
        return
    skins = live_skins()
    if not skins:
        return
    depsgraph = depsgraph if depsgraph is not None else bpy.context.evaluated_depsgraph_get()
    changed, structure, geometry = _changed_ids(depsgraph)
    for skin in skins:
        if skin.mode == 'EDIT':  # its edits are undone once it leaves Edit Mode
            continue
        own = skin.as_pointer()
        group = skin.get(GROUP_PROPERTY)
        if group is None or group.name not in bpy.data.objects:
            _tell(skin, "no longer follows its sections: its group is gone")
            continue
        members = _members(group)
        touched = any(obj.as_pointer() in changed or (obj.data is not None and obj.data.as_pointer() in changed)
                      for obj in members)
        if not touched and structure:
            touched = _membership(group) != _state["members"].get(own)
        edited = ((own in geometry or skin.data.as_pointer() in geometry)
                  and _digest(skin.data) != _state["digests"].get(own))
        moved = own in changed and not _placed(skin)
        if not (touched or edited or moved):
            continue
        why = remake(skin)
        if why is not None:
            _tell(skin, f"no longer follows its sections: {why}")
        elif (edited or moved) and not touched:
            _tell(skin, "is a live skin: it follows its sections, so its own edits are undone")
        else:
            _tell(skin, None)
        _remember(skin, group)


@persistent
def on_load(*_arguments) -> None:
    """After a file is opened, and after undo and redo: what each live skin is made of, afresh."""
    _state["members"].clear()
    _state["digests"].clear()
    skins = live_skins()
    _state["any"] = _state["any"] or bool(skins)
    for skin in skins:
        group = skin.get(GROUP_PROPERTY)
        if group is not None:
            _remember(skin, group)


def register() -> None:
    try:  # live skins of the file open when the add-on is enabled
        on_load()
    except AttributeError:  # Blender's data cannot be read while add-ons register at start-up
        _state["any"] = True
    if on_depsgraph_update not in bpy.app.handlers.depsgraph_update_post:
        bpy.app.handlers.depsgraph_update_post.append(on_depsgraph_update)
    if on_load not in bpy.app.handlers.load_post:
        bpy.app.handlers.load_post.append(on_load)
    if on_load not in bpy.app.handlers.undo_post:
        bpy.app.handlers.undo_post.append(on_load)
        bpy.app.handlers.redo_post.append(on_load)


def unregister() -> None:
    for handlers, handler in ((bpy.app.handlers.depsgraph_update_post, on_depsgraph_update),
                              (bpy.app.handlers.load_post, on_load), (bpy.app.handlers.undo_post, on_load),
                              (bpy.app.handlers.redo_post, on_load)):
        while handler in handlers:
            handlers.remove(handler)
