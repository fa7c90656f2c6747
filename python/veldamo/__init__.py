"""veldamo: the VELDAMO-RIX skin builder from Python.

Skins flat cross-section polygons into one tube-shaped mesh, with the rings lined up instead of twisting,
bit for bit as the trueSpace plug-in and ``tsxskin`` do. A thin layer (ctypes and numpy, no compiled
extension) over the skin library ``libveldamo_skin.so`` (``veldamo_skin.dll`` on Windows).

Sections from arrays::

    import numpy as np
    import veldamo

    angles = np.linspace(0, 2 * np.pi, 32, endpoint=False)
    ring = np.stack([np.cos(angles), np.sin(angles), np.zeros(32)], axis=1)
    sections = np.stack([ring * (1 + 0.1 * z) + [0, 0, z] for z in range(10)]).astype(np.float32)
    skin = veldamo.skin(sections)               # (S, R, 3), or a list of (R, 3) point lists
    skin.vertices                               # float32 (S * R, 3)
    skin.faces.quads(), skin.faces.caps()       # (Q, 4) int32, two (R,) int32
    skin.ring_start                             # int32 (S,)

A scene, built node by node or read from a scene file or OBJ sections::

    with veldamo.Scene.load("examples/vase.json") as scene:
        skin = scene.skin(apply_axes_rotation=True)
    skin.write_obj("vase.obj")                  # the bytes tsxskin --obj writes

A command that makes no skin raises :class:`SkinError` with the command's code and message, the texts
the plug-in shows ("VLX : 04 - Each section must have the same number of vertices."); an argument that is
not what a function takes raises TypeError or ValueError and runs nothing.

The public names: :func:`skin`, :class:`Scene`, :class:`Node`, :class:`Skin`, :class:`Faces`,
:class:`Axes`, :class:`Report`, :class:`Message`, :class:`SkinError`, :class:`SceneFileError`,
:class:`LibraryNotFoundError`, :class:`LibraryVersionError`, :func:`library_version`,
:func:`library_path`, ``GROUP`` and ``POLYHEDRON`` (the host's type codes 202 and 201).

Arrays. Inputs that are C-contiguous float32 arrays are read in place; any other input is converted once.
The skin's arrays are read-only views of the library's memory (no copy), which lives as long as any of
them does.

Threads. Any thread may call; commands on different scenes run side by side in the library (each thread
has a command state of its own) and the interpreter's lock is released during each call that does the
work (a skin, a file read or written); the quick readers of a skin's outcome keep it.

The library is the one the environment variable ``VELDAMO_SKIN_LIBRARY`` names, when it is set; else the
package's own, beside its files (in a checkout, run with ``PYTHONPATH=python``, the native build's). It is
loaded on first use, and :class:`LibraryNotFoundError` lists every place looked at when it is nowhere.
"""

from __future__ import annotations

from ._errors import LibraryNotFoundError, LibraryVersionError, SkinError
from ._library import SceneFileError, library_path, version_string as library_version
from ._scene import GROUP, POLYHEDRON, Node, Scene, skin
from ._skin import Axes, Faces, Message, Report, Skin

__version__ = "1.1.0"

__all__ = [
    "skin", "Scene", "Node", "Skin", "Faces", "Axes", "Report", "Message", "SkinError", "SceneFileError",
    "LibraryNotFoundError", "LibraryVersionError", "library_version", "library_path", "GROUP", "POLYHEDRON",
    "__version__",
]
