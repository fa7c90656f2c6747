"""The add-on's plain picture of a scene: what goes to the library and what comes back from its readers.

A scene is a forest of nodes in order and the name of the selected one. Arrays are float32 and int32,
laid out as the library reads them, so that nothing is converted twice between Blender and the library.
"""

from __future__ import annotations

from dataclasses import dataclass, field
from typing import List, Optional, Union

import numpy as np

GROUP = "group"
POLYHEDRON = "polyhedron"

# Blender objects that are neither empties nor meshes (lights, cameras, curves...) go to the command as
# objects of another kind; any type code but the polyhedron's (201) and the group's (202) says so.
OTHER_TYPE_CODE = 205


def identity_transform() -> np.ndarray:
    return np.eye(3, 4, dtype=np.float32)


def identity_orientation() -> np.ndarray:
    return np.eye(3, dtype=np.float32)


@dataclass
class Node:
    """One node. ``kind`` is GROUP, POLYHEDRON or the type code of another object.

    For a polyhedron: ``vertices`` (N, 3) in its own frame, its faces as ``face_sizes`` (F,) and the
    ``corners`` of all faces one after another, ``transform`` the 3 x 4 vertex transform (rows).
    Every node has axes: ``axes_position`` (3,) and ``axes_orientation`` (3, 3), whose rows are the
    directions of its X, Y and Z axes."""

    name: str
    kind: Union[str, int]
    children: List["Node"] = field(default_factory=list)
    vertices: np.ndarray = field(default_factory=lambda: np.zeros((0, 3), dtype=np.float32))
    face_sizes: np.ndarray = field(default_factory=lambda: np.zeros(0, dtype=np.uint32))
    corners: np.ndarray = field(default_factory=lambda: np.zeros(0, dtype=np.int32))
    # True when the faces are the ring 0 .. N-1 and its reverse, which the library makes itself: then
    # face_sizes and corners may be left empty.
    faces_are_ring: bool = False
    transform: np.ndarray = field(default_factory=identity_transform)
    axes_position: np.ndarray = field(default_factory=lambda: np.zeros(3, dtype=np.float32))
    axes_orientation: np.ndarray = field(default_factory=identity_orientation)


@dataclass
class SceneDescription:
    nodes: List[Node] = field(default_factory=list)
    selection: Optional[str] = None

    def walk(self):
        """Every node, depth first, each group before its children."""
        stack = list(reversed(self.nodes))
        while stack:
            node = stack.pop()
            yield node
            stack.extend(reversed(node.children))
