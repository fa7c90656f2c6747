"""Where the skin library is looked for:

1. the file the environment variable ``VELDAMO_SKIN_LIBRARY`` names (a full path), whenever it is set: it
   always wins, and a named file that does not exist is an error, not passed over;
2. else the package's own library, beside its files, where ``pip install`` and the Blender add-on put it;
3. and only when the package is a checkout's ``python/veldamo`` (run with ``PYTHONPATH=python``), the
   checkout's native build, ``build/native/capi/``. An installed package never looks outside itself.

The library's file name is the platform's: ``libveldamo_skin.so`` (Linux), ``veldamo_skin.dll`` (Windows),
``libveldamo_skin.dylib`` (macOS).
"""

from __future__ import annotations

import os
import sys
from pathlib import Path
from typing import List, Optional, Tuple

from ._errors import LibraryNotFoundError

__all__ = ["ENVIRONMENT_VARIABLE", "library_file_name", "candidates", "find_library"]

ENVIRONMENT_VARIABLE = "VELDAMO_SKIN_LIBRARY"

_PACKAGE = Path(__file__).resolve().parent


def library_file_name() -> str:
    """The library's file name on this platform."""
    if sys.platform.startswith("win") or sys.platform == "cygwin":
        return "veldamo_skin.dll"
    if sys.platform == "darwin":
        return "libveldamo_skin.dylib"
    return "libveldamo_skin.so"


def _checkout_root() -> Optional[Path]:
    """The repository's root when this package is a checkout's python/veldamo, else None."""
    root = _PACKAGE.parent.parent
    if _PACKAGE.parent.name == "python" and (root / "capi" / "veldamo_skin.h").is_file():
        return root
    return None


def candidates() -> List[Tuple[str, Path]]:
    """Every place looked at, in order, each with the reason it is looked at."""
    name = library_file_name()
    named = os.environ.get(ENVIRONMENT_VARIABLE)
    if named:
        return [(f"named by {ENVIRONMENT_VARIABLE}", Path(named))]
    places = [("the package's own", _PACKAGE / name)]
    root = _checkout_root()
    if root is not None:
        places.append(("in the checkout's native build", root / "build" / "native" / "capi" / name))
    return places


def find_library() -> Path:
    """The first existing file of :func:`candidates`; LibraryNotFoundError listing all of them when none
    exists."""
    named = os.environ.get(ENVIRONMENT_VARIABLE)
    if named:
        path = Path(named)
        if not path.is_file():
            # A library named on purpose and missing is a mistake to tell, not to pass over.
            raise LibraryNotFoundError(f"veldamo: {ENVIRONMENT_VARIABLE} names {path}, which is not a file")
        return path
    places = candidates()
    for _, path in places:
        if path.is_file():
            return path
    looked = "\n".join(f"  {path} ({why})" for why, path in places)
    raise LibraryNotFoundError(
        f"veldamo: the skin library {library_file_name()} was not found. Looked for:\n{looked}\n"
        f"  (and {ENVIRONMENT_VARIABLE} is not set)\n"
        f"Reinstall the package (pip install veldamo), or build the library (cmake --preset native && "
        f"cmake --build build/native --target veldamo_skin) and set {ENVIRONMENT_VARIABLE} to its full path.")
