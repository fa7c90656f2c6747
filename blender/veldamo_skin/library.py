"""The one door to the skin library: the Python module ``veldamo``, which the add-on's zip carries
beside this file together with the libraries for Linux and Windows (x86-64). Everything the add-on asks of
the library goes through here, over the plain scene descriptions of scene_description.py.

The module is imported on first use, not when the add-on is enabled, so that an add-on whose library
cannot be loaded still enables and says why when it is used.
"""

from __future__ import annotations

import importlib
from typing import List, Tuple

import numpy as np

from .scene_description import GROUP, POLYHEDRON, Node, SceneDescription


def module():
    """The veldamo module: the copy bundled in the add-on, else one installed for this Python."""
    try:
        return importlib.import_module(".veldamo", __package__)
    except ModuleNotFoundError as error:
        if error.name != f"{__package__}.veldamo":
            raise
    return importlib.import_module("veldamo")


class LibraryError(Exception):
    """The library could not be loaded, or refused what it was given: the text says why."""


class CommandRefused(Exception):
    """The Skin command made no skin. ``messages``: every message box it showed, as (kind, text) with kind
    "error" or "info"; for the conversion failure, its error box's text."""

    def __init__(self, messages: List[Tuple[str, str]]) -> None:
        super().__init__("; ".join(text for _, text in messages))
        self.messages = messages


def _refusal(error) -> CommandRefused:
    report = error.report
    if error.conversion_failure or report is None or not report.messages:
        return CommandRefused([("error", error.message)])
    return CommandRefused([(message.kind, message.text) for message in report.messages])


def _axes(node: Node) -> np.ndarray:
    """The node's axes as the (4, 3) float32 array the module reads in place: the position, then the X, Y
    and Z directions (cheaper than building an Axes for each of a thousand sections)."""
    axes = np.empty((4, 3), dtype=np.float32)
    axes[0] = node.axes_position
    axes[1:] = node.axes_orientation
    return axes


def _faces(node: Node):
    """The faces as the module takes them; None for the ring 0..N-1 and its reverse, which the library
    makes itself."""
    if node.faces_are_ring:
        return None
    ends = np.cumsum(node.face_sizes, dtype=np.int64)
    return [node.corners[end - size:end] for end, size in zip(ends, node.face_sizes)]


def _to_scene(veldamo, description: SceneDescription):
    scene = veldamo.Scene()
    try:
        handles = {}

        def add(node: Node, parent) -> None:
            if node.kind == GROUP:
                handle = scene.add_group(node.name, parent=parent, axes=_axes(node))
                for child in node.children:
                    add(child, handle)
            elif node.kind == POLYHEDRON:
                handle = scene.add_polyhedron(node.vertices, _faces(node), name=node.name, parent=parent,
                                              transform=node.transform, axes=_axes(node))
            else:
                handle = scene.add_object(int(node.kind), node.name, parent=parent)
            handles[node.name] = handle

        for node in description.nodes:
            add(node, None)
        if description.selection is not None:
            scene.select(handles[description.selection])
    except BaseException:
        scene.close()
        raise
    return scene


def skin(description: SceneDescription, apply_axes_rotation: bool):
    """Runs the Skin command on the described scene: gives the veldamo Skin (``vertices``, ``faces``,
    ``report``...), or raises CommandRefused (what the command showed) or LibraryError."""
    veldamo = _load()
    try:
        scene = _to_scene(veldamo, description)
    except (ValueError, TypeError, OSError) as error:
        raise LibraryError(str(error)) from error
    with scene:
        try:
            return scene.skin(apply_axes_rotation=apply_axes_rotation)
        except veldamo.SkinError as error:
            raise _refusal(error) from error


def _load():
    try:
        return module()
    except ImportError as error:
        raise LibraryError(str(error)) from error


def read_scene(path: str) -> SceneDescription:
    """A scene file (JSON) or OBJ sections (by the file's extension), read by the library's readers."""
    veldamo = _load()
    try:
        scene = veldamo.Scene.load(path)
    except (veldamo.SceneFileError, OSError, ValueError) as error:
        raise LibraryError(str(error)) from error
    with scene:
        return _from_scene(scene)


def _from_scene(scene) -> SceneDescription:
    description = SceneDescription()
    made = {}
    for node in scene.nodes:
        if node.kind == GROUP:
            item = Node(name=node.name, kind=GROUP)
        elif node.kind == POLYHEDRON:
            item = Node(name=node.name, kind=POLYHEDRON, vertices=np.array(node.vertices, dtype=np.float32),
                        face_sizes=np.array(node.faces.sizes, dtype=np.uint32),
                        corners=np.array(node.faces.indices, dtype=np.int32),
                        transform=np.array(node.transform, dtype=np.float32))
        else:
            item = Node(name=node.name, kind=int(node.kind))
        if node.kind in (GROUP, POLYHEDRON):
            item.axes_position = np.array(node.axes.position, dtype=np.float32)
            item.axes_orientation = np.array(node.axes.orientation, dtype=np.float32)
        made[node] = item
        parent = made.get(node.parent) if node.parent is not None else None
        (parent.children if parent is not None else description.nodes).append(item)
    if scene.selection is not None:
        description.selection = scene.selection.name
    return description


def write_scene(description: SceneDescription, path: str) -> None:
    """Writes the described scene as a scene file with the library's writer (whole or not at all)."""
    veldamo = _load()
    try:
        scene = _to_scene(veldamo, description)
        with scene:
            scene.save(path)
    except (ValueError, TypeError, OSError) as error:
        raise LibraryError(str(error)) from error
