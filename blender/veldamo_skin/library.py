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


def _joined(arrays: List[np.ndarray]) -> np.ndarray:
    """The arrays (float32, C-contiguous rows of one shape) one after another as one array: a view where
    they already lie so in one buffer, as from_blender reads a group's sections, else a copy."""
    first = arrays[0]
    base = first.base
    if isinstance(base, np.ndarray) and base.flags.c_contiguous and base.dtype == first.dtype:
        origin = base.__array_interface__["data"][0]
        expected = first.__array_interface__["data"][0]
        start = expected
        for array in arrays:
            if (array.base is not base or not array.flags.c_contiguous or array.dtype != first.dtype
                    or array.shape[1:] != first.shape[1:] or array.__array_interface__["data"][0] != expected):
                break
            expected += array.nbytes
        else:
            size = first.itemsize
            flat = base.reshape(-1)[(start - origin) // size:(expected - origin) // size]
            return flat.reshape((-1,) + first.shape[1:])
    return np.concatenate(arrays)


def _add_polyhedra(scene, nodes: List[Node], parent) -> list:
    """Polyhedra that follow one another under one parent, added in one call of the library."""
    vertices = _joined([np.ascontiguousarray(node.vertices, dtype=np.float32) for node in nodes])
    transforms = np.array([node.transform for node in nodes], dtype=np.float32)
    axes = np.empty((len(nodes), 4, 3), dtype=np.float32)
    axes[:, 0] = [node.axes_position for node in nodes]
    axes[:, 1:] = [node.axes_orientation for node in nodes]
    faces = None
    if not all(node.faces_are_ring for node in nodes):
        faces = [_faces(node) for node in nodes]
    return scene.add_polyhedra(vertices, [len(node.vertices) for node in nodes], faces,
                               names=[node.name for node in nodes], parent=parent, transforms=transforms,
                               axes=axes)


def _to_scene(veldamo, description: SceneDescription):
    scene = veldamo.Scene()
    try:
        handles = {}

        def add_all(nodes: List[Node], parent) -> None:
            run: List[Node] = []
            for node in nodes + [None]:  # the end closes the last run of polyhedra
                if node is not None and node.kind == POLYHEDRON:
                    run.append(node)
                    continue
                if run:
                    for polyhedron, handle in zip(run, _add_polyhedra(scene, run, parent)):
                        handles[polyhedron.name] = handle
                    run = []
                if node is None:
                    continue
                if node.kind == GROUP:
                    handle = scene.add_group(node.name, parent=parent, axes=_axes(node))
                    add_all(node.children, handle)
                else:
                    handle = scene.add_object(int(node.kind), node.name, parent=parent)
                handles[node.name] = handle

        add_all(description.nodes, None)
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
