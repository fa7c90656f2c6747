"""Skin Sections against Blender's own Bridge Edge Loops on the same sections, in one Blender run.

S sections of R vertices (1001 x 1001 by default), each a one-polygon mesh under the group "Bench", each
with its own scale, turn and height. Timed:
- Skin Sections: the operator from its call to its return, the skin mesh in the scene (describing the
  sections, the Skin command in the library, the mesh made and linked, the undo step);
- Bridge Edge Loops: the same rings, in world space, as the edge loops of one mesh in edit mode, all
  selected; only the bridge operator is timed (entering edit mode before it is not);
- Blender's own Duplicate of the skin's object: what adding a mesh of the skin's size costs Blender
  itself, with no Python and no library in it.
Each is run RUNS times; the skin is deleted between runs, the bridge starts each time from the loops.

In Blender's window (bench/blender-skin.sh runs it under Xvfb) each operator is called as a click in a
menu calls it, with its undo step, in the 3D view; in background mode (-b) Blender keeps no undo steps,
so the figures there leave the undo step out.

blender [-b] --factory-startup --python bench/blender_skin_bench.py -- [--sections S] [--ring R] [--runs N]
(bench/blender-skin.sh installs the add-on's zip in a temporary user scripts folder and runs this.)
"""

from __future__ import annotations

import importlib
import math
import os
import platform
import statistics
import sys
import time

import bpy
import numpy as np


def options():
    given = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
    values = dict(zip(given[0::2], given[1::2]))
    return int(values.get("--sections", 1001)), int(values.get("--ring", 1001)), int(values.get("--runs", 5))


def ring(count: int) -> np.ndarray:
    angles = np.arange(count, dtype=np.float64) * (2 * math.pi / count)
    return np.stack([np.cos(angles), np.sin(angles) * 0.8, np.zeros(count)], axis=1).astype(np.float32)


def section_matrix(index: int, sections: int) -> np.ndarray:
    height = index / max(sections - 1, 1) * 10.0
    scale = 1.0 + 0.3 * math.sin(index * 0.05)
    turn = 0.002 * index
    matrix = np.eye(4)
    cos, sin = scale * math.cos(turn), scale * math.sin(turn)
    matrix[:2, :2] = [[cos, -sin], [sin, cos]]
    matrix[2, 3] = height
    return matrix


def build_group(sections: int, count: int):
    """The group of one-polygon sections, as the user would have it before the click."""
    points = ring(count)
    group = bpy.data.objects.new("Bench", None)
    bpy.context.collection.objects.link(group)
    corners = np.arange(count, dtype=np.int32)
    for index in range(sections):
        mesh = bpy.data.meshes.new(f"Section{index}")
        mesh.vertices.add(count)
        mesh.vertices.foreach_set("co", points.ravel())
        mesh.loops.add(count)
        mesh.loops.foreach_set("vertex_index", corners)
        mesh.polygons.add(1)
        mesh.polygons.foreach_set("loop_start", [0])
        mesh.polygons.foreach_set("loop_total", [count])
        mesh.update(calc_edges=True)
        obj = bpy.data.objects.new(f"Section{index:04d}", mesh)
        bpy.context.collection.objects.link(obj)
        obj.parent = group
        obj.matrix_parent_inverse = section_matrix(index, sections).T.tolist()  # a plain list goes column by column
    bpy.context.view_layer.update()
    return group


def build_loops(group, count: int):
    """The same rings in world space as the edge loops of one mesh."""
    sections = sorted(group.children, key=lambda obj: obj.name)
    points = np.empty((len(sections) * count, 3), dtype=np.float32)
    local = np.hstack([ring(count), np.ones((count, 1), dtype=np.float32)]).astype(np.float64)
    for index, obj in enumerate(sections):
        points[index * count:(index + 1) * count] = (local @ np.array(obj.matrix_world).T)[:, :3]
    starts = (np.arange(len(sections)) * count)[:, None]
    edges = np.stack([starts + np.arange(count), starts + (np.arange(count) + 1) % count], axis=2)
    mesh = bpy.data.meshes.new("Loops")
    mesh.vertices.add(len(points))
    mesh.vertices.foreach_set("co", points.ravel())
    mesh.edges.add(edges.shape[0] * edges.shape[1])
    mesh.edges.foreach_set("vertices", edges.astype(np.int32).ravel())
    mesh.update()
    obj = bpy.data.objects.new("Loops", mesh)
    bpy.context.collection.objects.link(obj)
    return obj


def make_active(obj):
    for other in bpy.context.view_layer.objects:
        other.select_set(False)
    obj.select_set(True)
    bpy.context.view_layer.objects.active = obj


def click(operator):
    """Calls the operator as a menu click does: with its undo step where Blender keeps undo steps."""
    if bpy.app.background:
        return operator('EXEC_DEFAULT')
    return operator('EXEC_DEFAULT', True)


def time_skin(group, runs: int):
    times = []
    for _ in range(runs):
        make_active(group)
        bpy.context.view_layer.update()  # the selection drawn before the click, as in the window
        start = time.perf_counter()
        result = click(bpy.ops.object.veldamo_skin_sections)
        times.append(time.perf_counter() - start)
        assert result == {'FINISHED'}, result
        skin = bpy.context.view_layer.objects.active
        faces = len(skin.data.polygons)
        mesh = skin.data
        bpy.data.objects.remove(skin)
        bpy.data.meshes.remove(mesh)
    return times, faces


def time_bridge(group, count: int, runs: int):
    times = []
    for _ in range(runs):
        loops = build_loops(group, count)
        make_active(loops)
        bpy.ops.object.mode_set(mode='EDIT')
        bpy.ops.mesh.select_mode(type='EDGE')
        bpy.ops.mesh.select_all(action='SELECT')
        bpy.context.view_layer.update()
        start = time.perf_counter()
        result = click(bpy.ops.mesh.bridge_edge_loops)
        times.append(time.perf_counter() - start)
        bpy.ops.object.mode_set(mode='OBJECT')
        assert result == {'FINISHED'}, result
        faces = len(loops.data.polygons)
        mesh = loops.data
        bpy.data.objects.remove(loops)
        bpy.data.meshes.remove(mesh)
    return times, faces


def time_duplicate(group, runs: int):
    """Blender's own Duplicate (Shift+D) of a mesh object of the skin's size, made once by the add-on:
    the same new mesh added to the same scene and evaluated, all of it Blender's own C code. It is the
    least that any operator adding a mesh of that size pays here, and so a floor for Skin Sections."""
    make_active(group)
    assert click(bpy.ops.object.veldamo_skin_sections) == {'FINISHED'}
    source = bpy.context.view_layer.objects.active
    times = []
    for _ in range(runs):
        make_active(source)
        bpy.context.view_layer.update()
        start = time.perf_counter()
        result = click(bpy.ops.object.duplicate)
        times.append(time.perf_counter() - start)
        assert result == {'FINISHED'}, result
        copy = bpy.context.view_layer.objects.active
        assert copy != source and copy.data != source.data  # a mesh of its own, as the skin has
        mesh = copy.data
        bpy.data.objects.remove(copy)
        bpy.data.meshes.remove(mesh)
    mesh = source.data
    bpy.data.objects.remove(source)
    bpy.data.meshes.remove(mesh)
    return times


def addon(module: str):
    """A module of the installed add-on: a legacy add-on's package, or from 4.2 on an extension's."""
    for package in ("bl_ext.user_default.veldamo_skin", "veldamo_skin"):
        try:
            return importlib.import_module(f"{package}.{module}")
        except ImportError:
            continue
    raise SystemExit("the add-on is not installed")


def time_phases(group, runs: int):
    """The operator's steps one by one (median ms each): reading the sections from Blender into the
    library's scene, the Skin command in the library, making and linking the mesh, and Blender's
    evaluation of the new mesh that follows the click."""
    from_blender, skin_object = addon("from_blender"), addon("skin_object")

    phases = {"read the sections into the library's scene": [], "Skin command": [],
              "make the mesh": [], "evaluate it": []}
    for _ in range(runs):
        make_active(group)
        bpy.context.view_layer.update()
        marks = [time.perf_counter()]
        scene = from_blender.group_scene(group)
        marks.append(time.perf_counter())
        skin = scene.skin()
        marks.append(time.perf_counter())
        scene.close()
        marks.append(time.perf_counter())  # closing the scene is left out
        obj = skin_object.add_skin_object(bpy.context, group, skin)
        marks.append(time.perf_counter())
        bpy.context.view_layer.update()
        marks.append(time.perf_counter())
        steps = [marks[1] - marks[0], marks[2] - marks[1], marks[4] - marks[3], marks[5] - marks[4]]
        for name, seconds in zip(phases, steps):
            phases[name].append(seconds)
        mesh = obj.data
        bpy.data.objects.remove(obj)
        bpy.data.meshes.remove(mesh)
    return {name: statistics.median(times) for name, times in phases.items()}


def time_live(group, runs: int):
    """A live skin following one of its sections: the section moved, then Blender's evaluation of the
    change, in which the add-on's handler makes the skin again (median and min ms)."""
    live = addon("live")
    make_active(group)
    assert bpy.ops.object.veldamo_skin_sections('EXEC_DEFAULT', live=True) == {'FINISHED'}
    skin = bpy.context.view_layer.objects.active
    bpy.context.view_layer.update()
    section = sorted(group.children, key=lambda obj: obj.name)[len(group.children) // 2]
    times = []
    for run in range(runs):
        before = live.remade_count()
        section.location.x = 0.01 * (run + 1)
        start = time.perf_counter()
        bpy.context.view_layer.update()
        times.append(time.perf_counter() - start)
        assert live.remade_count() == before + 1, "the live skin did not follow"
    section.location.x = 0.0
    mesh = skin.data
    bpy.data.objects.remove(skin)
    bpy.data.meshes.remove(mesh)
    bpy.context.view_layer.update()
    return times


def cpu() -> str:
    try:
        with open("/proc/cpuinfo", encoding="utf-8") as info:
            for line in info:
                if line.startswith("model name"):
                    return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return platform.processor() or "unknown processor"


def main():
    sections, count, runs = options()
    for obj in list(bpy.data.objects):
        bpy.data.objects.remove(obj)
    group = build_group(sections, count)
    skin_times, skin_faces = time_skin(group, runs)
    bridge_times, bridge_faces = time_bridge(group, count, runs)
    duplicate_times = time_duplicate(group, runs)
    live_times = time_live(group, runs)
    skin_median, bridge_median = statistics.median(skin_times), statistics.median(bridge_times)
    print(f"machine: {cpu()}, {os.cpu_count()} logical processors; Blender {bpy.app.version_string}")
    mode = "background mode, no undo steps" if bpy.app.background else "the window, with undo steps"
    print(f"sections: {sections} of {count} vertices; {runs} runs each; {mode}")
    print(f"Skin Sections:      median {skin_median * 1000:8.1f} ms  (min {min(skin_times) * 1000:.1f}, "
          f"max {max(skin_times) * 1000:.1f}); {skin_faces} faces")
    print(f"Bridge Edge Loops:  median {bridge_median * 1000:8.1f} ms  (min {min(bridge_times) * 1000:.1f}, "
          f"max {max(bridge_times) * 1000:.1f}); {bridge_faces} faces")
    print(f"ratio (bridge / skin, medians): {bridge_median / skin_median:.1f}")
    print(f"Blender's Duplicate of the skin (the floor of adding such a mesh): median "
          f"{statistics.median(duplicate_times) * 1000:.1f} ms  (min {min(duplicate_times) * 1000:.1f})")
    print(f"ratio (skin / Duplicate, medians): {skin_median / statistics.median(duplicate_times):.2f}")
    print(f"a live skin following a moved section: median {statistics.median(live_times) * 1000:.1f} ms  "
          f"(min {min(live_times) * 1000:.1f})")
    if bpy.app.background:
        phases = time_phases(group, runs)
        print("Skin Sections step by step (medians): " +
              ", ".join(f"{name} {seconds * 1000:.0f} ms" for name, seconds in phases.items()))
    print(f"load average at the end: {', '.join(f'{load:.1f}' for load in os.getloadavg())}")


def in_window():
    """Runs main() in the 3D view once the window is up, then quits."""
    window = bpy.context.window_manager.windows[0]
    area = max((a for a in window.screen.areas if a.type == 'VIEW_3D'), key=lambda a: a.width * a.height)
    region = next(r for r in area.regions if r.type == 'WINDOW')
    try:
        with bpy.context.temp_override(window=window, area=area, region=region):
            main()
    except Exception:
        import traceback

        traceback.print_exc()
        os._exit(1)
    bpy.ops.wm.quit_blender()


if bpy.app.background:
    main()
else:
    bpy.context.preferences.view.show_splash = False
    bpy.app.timers.register(in_window, first_interval=0.5)
