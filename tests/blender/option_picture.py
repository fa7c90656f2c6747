"""The picture of "Apply Rotation of Axes" in docs/blender.md, drawn by Blender's window (under Xvfb):
examples/twisted.json twice, each group's empty showing its axes (the frame the option measures each
section's turn against) and each section its own; the left skin made without the option, the right one
with it.

xvfb-run -a blender --factory-startup --python tests/blender/option_picture.py -- \
    --zip ZIP --examples examples --png OUT.png
"""

from __future__ import annotations

import math
import os
import sys
import traceback

import bpy
from mathutils import Euler, Vector

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import blender_support as support  # noqa: E402

OPTIONS = support.arguments("--zip", "--examples", "--png")
PNG = os.path.abspath(OPTIONS["--png"])
TWISTED = os.path.join(os.path.abspath(OPTIONS["--examples"]), "twisted.json")
state = {"step": "start", "drawn": 0, "skins": 0}


def fail(message: str) -> None:
    print(f"option picture FAILED: {message}", flush=True)
    os._exit(1)


def on_draw():
    state["drawn"] += 1
    state["skins"] = sum(1 for obj in bpy.data.objects if obj.name.endswith(" skin"))


def label(text: str, location) -> None:
    curve = bpy.data.curves.new(text, 'FONT')
    curve.body, curve.size, curve.align_x = text, 0.32, 'CENTER'
    obj = bpy.data.objects.new(text, curve)
    obj.location = location
    bpy.context.collection.objects.link(obj)


def make_scene(area, window, region):
    for obj in list(bpy.data.objects):
        bpy.data.objects.remove(obj)
    for offset, option, text in ((-1.6, False, "without the option"), (1.6, True, "Apply Rotation of Axes")):
        with bpy.context.temp_override(window=window, area=area, region=region):
            if bpy.ops.import_scene.veldamo_scene(filepath=TWISTED) != {'FINISHED'}:
                fail("import")
            group = bpy.context.view_layer.objects.active
            group.empty_display_type, group.empty_display_size = 'ARROWS', 1.6
            for section in group.children:
                section.show_axis = True
            if bpy.ops.object.veldamo_skin_sections(apply_axes_rotation=option) != {'FINISHED'}:
                fail("Skin Sections")
        group.location.x = offset
        skin = bpy.context.view_layer.objects.active
        skin.location.x = offset  # the picture only: side by side
        label(text, (offset, -1.9, 0))
    for obj in bpy.context.view_layer.objects:
        obj.select_set(False)


def step():
    try:
        window = bpy.context.window_manager.windows[0]
        area = max((a for a in window.screen.areas if a.type == 'VIEW_3D'), key=lambda a: a.width * a.height)
        region = next(r for r in area.regions if r.type == 'WINDOW')
        space = area.spaces.active
        if state["step"] == "start":
            if state["drawn"] == 0:
                return 0.05
            make_scene(area, window, region)
            space.shading.type = 'SOLID'
            space.overlay.show_wireframes = True
            space.overlay.show_floor = False
            space.overlay.show_axis_x = space.overlay.show_axis_y = False
            view = space.region_3d
            view.view_perspective = 'PERSP'
            view.view_rotation = Euler((math.radians(50), 0, 0)).to_quaternion()
            view.view_location = Vector((0, 0, 1.6))
            view.view_distance = 9.5
            state["step"], state["drawn"] = "shown", 0
            return 0.05
        if state["step"] == "shown":
            if state["drawn"] < 2 or state["skins"] != 2:
                area.tag_redraw()
                return 0.05
            with bpy.context.temp_override(window=window, area=area, region=region):
                if bpy.ops.screen.screenshot_area(filepath=PNG) != {'FINISHED'}:
                    fail("screenshot")
            print("option picture:", PNG, flush=True)
            bpy.ops.wm.quit_blender()
        return None
    except Exception:
        traceback.print_exc()
        fail("an exception")


bpy.context.preferences.view.show_splash = False
support.install_addon(os.path.abspath(OPTIONS["--zip"]))
bpy.types.SpaceView3D.draw_handler_add(on_draw, (), 'WINDOW', 'POST_PIXEL')
bpy.app.timers.register(step, first_interval=0.1)
