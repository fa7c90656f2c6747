"""Helpers of the Blender tests: the add-on installed from its zip into a throw-away user scripts folder,
tsxskin's skin of a scene file, and the skin Blender holds."""

from __future__ import annotations

import importlib
import os
import subprocess
import sys
import tempfile
from typing import List, Optional, Tuple

import bpy
import numpy as np

ADDON = "veldamo_skin"
# From 4.2 on Blender installs add-ons as extensions, as packages of bl_ext.REPOSITORY.
EXTENSIONS = bpy.app.version >= (4, 2, 0)
REPOSITORY = "user_default"
PACKAGE = f"bl_ext.{REPOSITORY}.{ADDON}" if EXTENSIONS else ADDON


def addon(module: str = ""):
    """The installed add-on's package, or one of its modules."""
    return importlib.import_module(f"{PACKAGE}.{module}" if module else PACKAGE)


def arguments(*required: str) -> dict:
    """The test's options after Blender's "--" (--zip PATH, --examples DIR...); each of ``required``
    must be there."""
    given = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
    options = dict(zip(given[0::2], given[1::2]))
    missing = [key for key in required if key not in options]
    if missing:
        raise SystemExit(f"usage: blender ... --python TEST.py -- {' '.join(k + ' ...' for k in required)}; "
                         f"missing {', '.join(missing)}")
    return options


def user_folder() -> str:
    """The temporary folder the add-on is installed into: BLENDER_USER_SCRIPTS (and, for extensions,
    BLENDER_USER_EXTENSIONS) must name one (the test scripts set them), so that nothing reaches the
    machine's Blender configuration."""
    variable = "BLENDER_USER_EXTENSIONS" if EXTENSIONS else "BLENDER_USER_SCRIPTS"
    folder = os.environ.get(variable, "")
    if not folder or not folder.startswith(tempfile.gettempdir()):
        raise SystemExit(f"{variable} must name a temporary folder")
    return folder


def install_addon(zip_path: str) -> None:
    """Installs and enables the add-on through Blender's own installer: from 4.2 on as an extension from
    a file (Get Extensions > Install from Disk), before as a legacy add-on (Add-ons > Install)."""
    user_folder()
    if EXTENSIONS:
        result = bpy.ops.extensions.package_install_files(filepath=zip_path, repo=REPOSITORY,
                                                          enable_on_install=True)
        assert result == {'FINISHED'}, result
        assert PACKAGE in bpy.context.preferences.addons, list(bpy.context.preferences.addons.keys())
        return
    result = bpy.ops.preferences.addon_install(filepath=zip_path, overwrite=True)
    assert result == {'FINISHED'}, result
    result = bpy.ops.preferences.addon_enable(module=ADDON)
    assert result == {'FINISHED'}, result


def clear_scene() -> None:
    """An empty scene: every object and every mesh, light and collection gone."""
    for obj in list(bpy.data.objects):
        bpy.data.objects.remove(obj)
    for datablocks in (bpy.data.meshes, bpy.data.lights, bpy.data.cameras):
        for item in list(datablocks):
            datablocks.remove(item)
    for collection in list(bpy.data.collections):
        bpy.data.collections.remove(collection)


def read_obj(path: str) -> Tuple[np.ndarray, List[List[int]]]:
    vertices, faces = [], []
    with open(path, encoding="utf-8") as text:
        for line in text:
            words = line.split()
            if words and words[0] == "v":
                vertices.append([float(word) for word in words[1:4]])
            elif words and words[0] == "f":
                faces.append([int(word.split("/")[0]) - 1 for word in words[1:]])
    # 9 significant digits name one float32: the array is the skin's bit for bit.
    return np.array(vertices, dtype=np.float32).reshape(-1, 3), faces


class TsxskinRun:
    def __init__(self, returncode: int, messages: List[str], vertices: Optional[np.ndarray],
                 faces: Optional[List[List[int]]]) -> None:
        self.returncode, self.messages, self.vertices, self.faces = returncode, messages, vertices, faces


def tsxskin(program: str, scene: str, apply_axes_rotation: bool) -> TsxskinRun:
    with tempfile.TemporaryDirectory() as folder:
        obj = os.path.join(folder, "skin.obj")
        command = [program, scene, "--obj", obj] + (["--apply-axes-rotation"] if apply_axes_rotation else [])
        run = subprocess.run(command, capture_output=True, text=True, encoding="utf-8")
        messages = [line.split(": ", 1)[1] for line in run.stderr.splitlines()
                    if line.startswith(("error: ", "info: "))]
        if run.returncode != 0:
            return TsxskinRun(run.returncode, messages, None, None)
        vertices, faces = read_obj(obj)
        return TsxskinRun(0, messages, vertices, faces)


# Where a skin object stands: through its sections (undoing the half unit the plug-in lowers it by), or
# where the plug-in puts it.
THROUGH_SECTIONS = np.array([[1, 0, 0, 0], [0, 1, 0, 0], [0, 0, 1, 0.5], [0, 0, 0, 1]])


def mesh_arrays(obj, matrix: np.ndarray = THROUGH_SECTIONS) -> Tuple[np.ndarray, List[List[int]]]:
    """The mesh's own vertices (float32) and its faces; the object's matrix must be ``matrix``."""
    assert np.array_equal(np.array(obj.matrix_world), matrix), f"{obj.name}: matrix {obj.matrix_world}"
    mesh = obj.data
    vertices = np.empty(len(mesh.vertices) * 3, dtype=np.float32)
    mesh.vertices.foreach_get("co", vertices)
    return vertices.reshape(-1, 3), [list(polygon.vertices) for polygon in mesh.polygons]


def same_bits(first: np.ndarray, second: np.ndarray) -> bool:
    return first.shape == second.shape and np.array_equal(first.view(np.uint32), second.view(np.uint32))


def skin_operator(apply_axes_rotation: bool, **options) -> Tuple[set, Optional[str]]:
    """Runs Skin Sections; gives its result and the error Blender raised for an ERROR report or a poll
    that refused (or None)."""
    try:
        return bpy.ops.object.veldamo_skin_sections(apply_axes_rotation=apply_axes_rotation, **options), None
    except RuntimeError as error:
        return {'CANCELLED'}, str(error)


def poll_message(text: Optional[str]) -> Optional[str]:
    """What Blender said of an operator that its poll refused: the message the poll set."""
    if text is None or ".poll()" not in text:
        return None
    return text.split(".poll()", 1)[1].strip()


def depth_first(scene) -> list:
    """The nodes of a veldamo Scene in the order the Skin command takes them: depth first, each group
    before its members, the members in order."""
    stack = [node for node in scene.nodes if node.parent is None][::-1]
    found = []
    while stack:
        node = stack.pop()
        found.append(node)
        stack.extend(reversed(node.children))
    return found


def reported_errors(text: Optional[str]) -> List[str]:
    """The messages of Blender's "Error: ..." lines (one per ERROR report)."""
    if text is None:
        return []
    return [line[len("Error: "):] for line in text.splitlines() if line.startswith("Error: ")]


def edges_agree_with_blender(mesh) -> bool:
    """True when the mesh's edges are the ones Blender's own calc_edges finds, and every face corner names
    the edge from its vertex to the next corner's."""
    reference = mesh.copy()
    try:
        reference.update(calc_edges=True)
        def edge_set(of):
            return {tuple(sorted(edge.vertices)) for edge in of.edges}
        if edge_set(mesh) != edge_set(reference) or len(mesh.edges) != len(reference.edges):
            return False
        for polygon in mesh.polygons:
            loops = [mesh.loops[index] for index in polygon.loop_indices]
            for here, after in zip(loops, loops[1:] + loops[:1]):
                if set(mesh.edges[here.edge_index].vertices) != {here.vertex_index, after.vertex_index}:
                    return False
        return True
    finally:
        bpy.data.meshes.remove(reference)
