"""Blender's window (under Xvfb): the add-on installed from its zip, examples/vase.json imported, Skin
Sections run in the 3D view as a menu click runs it, the view framed; then real clicks (xdotool) open
the redo panel and tick "Apply Rotation of Axes" in it, which makes the skin again with the option; a
screenshot once that skin has been drawn; then Ctrl+Z (ed.undo) takes the skin away and Ctrl+Shift+Z
(ed.redo) brings it back. Then a live skin: a section dragged with the real pointer (G, moves, a click),
the skin following it, and undo taking both back. Undo is not available in Blender's background mode, so this test is where
it is tried.

xvfb-run -a blender --factory-startup --python tests/blender/window_test.py -- \
    --zip ZIP --examples examples --png OUT.png
(tests/blender/run-window-test.sh sets a temporary BLENDER_USER_SCRIPTS and runs it.)
Each step waits for a condition (the window drawn, the skin drawn, the panel open, the operator run
again); a failure ends Blender with status 1.
"""

from __future__ import annotations

import math
import os
import subprocess
import sys
import traceback

import bpy
import numpy as np
from bpy_extras.view3d_utils import location_3d_to_region_2d
from mathutils import Euler

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import blender_support as support  # noqa: E402

OPTIONS = support.arguments("--zip", "--examples", "--png")
PNG = os.path.abspath(OPTIONS["--png"])
LIVE_PNG = os.path.join(os.path.dirname(PNG), "blender-live.png")  # the live skin after the drag
VASE = os.path.join(os.path.abspath(OPTIONS["--examples"]), "vase.json")
SKIN = "Vase skin"

state = {"step": "start", "drawn_with_skin": 0, "drawn": 0, "waited": 0}


def fail(message: str) -> None:
    print(f"window test FAILED: {message}", flush=True)
    os._exit(1)


def view3d():
    window = bpy.context.window_manager.windows[0]
    area = max((a for a in window.screen.areas if a.type == 'VIEW_3D'), key=lambda a: a.width * a.height)
    region = next(r for r in area.regions if r.type == 'WINDOW')
    return window, area, region


def on_draw():
    state["drawn"] += 1
    if SKIN in bpy.data.objects:
        state["drawn_with_skin"] += 1


def check(condition: bool, message: str) -> None:
    if not condition:
        fail(message)


def step():
    try:
        return run_step()
    except Exception:
        traceback.print_exc()
        fail("an exception in the step " + state["step"])


def run_step():
    window, area, region = view3d()
    if state["step"] == "start":
        if state["drawn"] == 0:  # the window has not drawn its 3D view yet
            return 0.05
        with bpy.context.temp_override(window=window, area=area, region=region):
            for obj in list(bpy.data.objects):
                bpy.data.objects.remove(obj)
            bpy.ops.ed.undo_push(message="Empty scene")  # the state an undo of the import goes back to
            # The second argument asks for the undo step a click in the menu makes.
            check(bpy.ops.import_scene.veldamo_scene('EXEC_DEFAULT', True, filepath=VASE) == {'FINISHED'},
                  "import")
            imported = sorted(obj.name for obj in bpy.data.objects)
            # The import is one undo step: one undo takes all of it away, one redo brings all of it back.
            check(bpy.ops.ed.undo() == {'FINISHED'} and len(bpy.data.objects) == 0, "undo of the import")
            check(bpy.ops.ed.redo() == {'FINISHED'} and sorted(obj.name for obj in bpy.data.objects) == imported,
                  "redo of the import")
            make_active(bpy.data.objects["Vase"])
            check(bpy.ops.object.veldamo_skin_sections('EXEC_DEFAULT', True) == {'FINISHED'}, "Skin Sections")
            check(SKIN in bpy.data.objects, "no skin after Skin Sections")
        state["step"], state["drawn_with_skin"] = "made", 0
        return 0.05
    if state["step"] == "made":
        if state["drawn_with_skin"] == 0:  # frame the skin once it has been drawn (its bounds known)
            return 0.05
        space = area.spaces.active
        space.shading.type = 'SOLID'
        space.overlay.show_wireframes = True
        view = space.region_3d
        view.view_perspective = 'PERSP'
        view.view_rotation = Euler((math.radians(68), 0, math.radians(35))).to_quaternion()
        with bpy.context.temp_override(window=window, area=area, region=region):
            bpy.ops.view3d.view_selected()
        state["step"], state["drawn_with_skin"] = "shown", 0
        return 0.05
    if state["step"] == "shown":
        if state["drawn_with_skin"] < 2:  # drawn once framed, once more settled
            area.tag_redraw()
            return 0.05
        # The redo panel (Adjust Last Operation) is there, folded: a real click on its title opens it.
        hud = redo_panel(area)
        check(hud is not None, "no redo panel after Skin Sections")
        click(window, hud.x + 20, hud.y + hud.height - 12)
        state["step"], state["waited"] = "opening", 0
        return 0.05
    if state["step"] == "opening":
        hud = redo_panel(area)
        if hud is None or hud.height < 2 * FOLDED_HEIGHT:
            return wait("the redo panel to open")
        # Tick "Apply Rotation of Axes" in it: Blender takes the skin back and makes it again with the option.
        click(window, hud.x + CHECK_BOX_X, hud.y + CHECK_BOX_Y)
        state["step"], state["waited"] = "ticked", 0
        return 0.05
    if state["step"] == "ticked":
        last = bpy.context.window_manager.operators[-1] if bpy.context.window_manager.operators else None
        if last is None or last.bl_idname != "OBJECT_OT_veldamo_skin_sections" or \
                not last.properties.apply_axes_rotation:
            return wait("Skin Sections to run again with the option ticked")
        check(SKIN in bpy.data.objects, "no skin after ticking the option")
        check(sum(1 for obj in bpy.data.objects if obj.name.startswith(SKIN)) == 1, "two skins after the redo")
        state["step"], state["drawn_with_skin"] = "redone", 0
        return 0.05
    if state["step"] == "redone":
        if state["drawn_with_skin"] < 2:
            area.tag_redraw()
            return 0.05
        with bpy.context.temp_override(window=window, area=area, region=region):
            check(bpy.ops.screen.screenshot(filepath=PNG) == {'FINISHED'}, "screenshot")
        check(os.path.getsize(PNG) > 10000, f"{PNG} is missing or empty")
        with bpy.context.temp_override(window=window, area=area, region=region):
            check(bpy.ops.ed.undo() == {'FINISHED'}, "undo")
            check(SKIN not in bpy.data.objects, "the skin is still there after undo")
            check("Vase" in bpy.data.objects and "Ring0" in bpy.data.objects, "undo took the sections too")
            check(bpy.ops.ed.redo() == {'FINISHED'}, "redo")
            check(SKIN in bpy.data.objects, "redo did not bring the skin back")
            # A live skin in place of the plain one, made as a menu click makes it (with its undo step).
            bpy.data.objects.remove(bpy.data.objects[SKIN])
            make_active(bpy.data.objects["Vase"])
            check(bpy.ops.object.veldamo_skin_sections('EXEC_DEFAULT', True, live=True) == {'FINISHED'},
                  "Skin Sections with Live")
            make_active(bpy.data.objects[DRAGGED])
        state["before_drag"] = skin_vertices()
        state["step"], state["drawn"] = "live", 0
        return 0.05
    if state["step"] == "live":
        if state["drawn"] < 2:
            area.tag_redraw()
            return 0.05
        # Drag the section with the real pointer: G, the pointer moved, a click to confirm.
        section = bpy.data.objects[DRAGGED]
        x, y = location_3d_to_region_2d(region, area.spaces.active.region_3d, section.matrix_world.translation)
        start = (int(region.x + x), int(region.y + y))
        subprocess.run(["xdotool", "mousemove", str(start[0]), str(window.height - start[1])], check=True)
        subprocess.run(["xdotool", "key", "g"], check=True)
        for step in range(1, 7):  # a drag is many small moves
            subprocess.run(["xdotool", "mousemove", str(start[0] + 15 * step), str(window.height - start[1])],
                           check=True)
        subprocess.run(["xdotool", "click", "1"], check=True)
        state["dragged_from"] = tuple(section.location)
        state["step"], state["waited"] = "dragged", 0
        return 0.05
    if state["step"] == "dragged":
        section = bpy.data.objects[DRAGGED]
        if tuple(section.location) == state["dragged_from"] or section.is_evaluated or \
                bpy.context.window_manager.operators[-1].bl_idname != "TRANSFORM_OT_translate":
            return wait("the drag of the section to end")
        if support.same_bits(skin_vertices(), state["before_drag"]):
            return wait("the live skin to follow the dragged section")
        check(support.same_bits(skin_vertices(), skin_of_sections()), "the live skin is not the skin of its sections")
        state["step"], state["drawn"] = "followed", 0
        return 0.05
    if state["step"] == "followed":
        if state["drawn"] < 2:
            area.tag_redraw()
            return 0.05
        with bpy.context.temp_override(window=window, area=area, region=region):
            check(bpy.ops.screen.screenshot(filepath=LIVE_PNG) == {'FINISHED'}, "screenshot of the live skin")
            # Undo takes the drag back, and the skin with it.
            check(bpy.ops.ed.undo() == {'FINISHED'}, "undo of the drag")
        state["step"], state["waited"] = "undone", 0
        return 0.05
    if state["step"] == "undone":
        if not support.same_bits(skin_vertices(), state["before_drag"]):
            return wait("the live skin to follow the undo")
        check(support.same_bits(skin_vertices(), skin_of_sections()), "after undo the skin is not its sections'")
        print("window test passed: screenshot", PNG, flush=True)
        bpy.ops.wm.quit_blender()
        return None
    return None


DRAGGED = "Ring9"


def make_active(obj) -> None:
    for other in bpy.context.view_layer.objects:
        other.select_set(False)
    obj.select_set(True)
    bpy.context.view_layer.objects.active = obj


def skin_vertices():
    mesh = bpy.data.objects[SKIN].data
    vertices = np.empty(len(mesh.vertices) * 3, dtype=np.float32)
    mesh.vertices.foreach_get("co", vertices)
    return vertices.reshape(-1, 3)


def skin_of_sections():
    """The skin Skin Sections makes of the sections as they are now."""
    from_blender, library = support.addon("from_blender"), support.addon("library")
    with from_blender.group_scene(bpy.data.objects["Vase"]) as scene:
        return np.array(library.skin(scene, False).vertices)


# The redo panel of Blender 3.4 with factory settings: folded it is one title row high; its check box
# "Apply Rotation of Axes" sits this far from its lower left corner once it is open, two rows above "Live"
# (region coordinates, y upwards).
FOLDED_HEIGHT = 25
CHECK_BOX_X, CHECK_BOX_Y = 131, 65
WAIT_STEPS = 2400  # polls of 0.05 s (two minutes on an idle machine) before a wait counts as failed


def redo_panel(area):
    return next((r for r in area.regions if r.type == 'HUD' and r.width > 1), None)


def click(window, x: int, y: int) -> None:
    """A real click of the left button at window coordinates (x, y upwards; the window fills the
    screen)."""
    subprocess.run(["xdotool", "mousemove", str(x), str(window.height - y), "click", "1"], check=True)


def wait(what: str):
    state["waited"] += 1
    if state["waited"] > WAIT_STEPS:
        fail(f"waited in vain for {what}")
    return 0.05


bpy.context.preferences.view.show_splash = False
support.install_addon(os.path.abspath(OPTIONS["--zip"]))
bpy.types.SpaceView3D.draw_handler_add(on_draw, (), 'WINDOW', 'POST_PIXEL')
bpy.app.timers.register(step, first_interval=0.1)
