"""Where the skin library is looked for, in this order:

1. beside the package's own files (where a packaging such as the Blender add-on puts it), then in its
   ``_lib/`` folder;
2. the file the environment variable ``VELDAMO_SKIN_LIBRARY`` names (a full path);
3. the build folder of a checkout this package sits in: ``build/native/capi/`` at the repository's root.

The library's file name is the platform's: ``libveldamo_skin.so`` (Linux), ``veldamo_skin.dll`` (Windows),
``libveldamo_skin.dylib`` (macOS).
"""

from __future__ import annotations

import os
import sys
from pathlib import Path
from typing import List, Tuple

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


def candidates() -> List[Tuple[str, Path]]:
    """Every place looked at, in order, each with the reason it is looked at."""
    name = library_file_name()
    places = [("beside the package", _PACKAGE / name), ("in the package's _lib folder", _PACKAGE / "_lib" / name)]
    named = os.environ.get(ENVIRONMENT_VARIABLE)
    if named:
        places.append((f"named by {ENVIRONMENT_VARIABLE}", Path(named)))
    # python/veldamo/ in a checkout: the repository's root is two levels up.
    places.append(("in the checkout's native build", _PACKAGE.parent.parent / "build" / "native" / "capi" / name))
    return places


def find_library() -> Path:
    """The first existing file of :func:`candidates`; LibraryNotFoundError listing all of them when none
    exists."""
    places = candidates()
    named = os.environ.get(ENVIRONMENT_VARIABLE)
    for why, path in places:
        if named and why.startswith("named by") and not path.is_file():
            # A library named on purpose and missing is a mistake to tell, not to pass over.
            raise LibraryNotFoundError(f"veldamo: {ENVIRONMENT_VARIABLE} names {path}, which is not a file")
        if path.is_file():
            return path
    looked = "\n".join(f"  {path} ({why})" for why, path in places)
    hint = "" if os.environ.get(ENVIRONMENT_VARIABLE) else f"\n  (and {ENVIRONMENT_VARIABLE} is not set)"
    raise LibraryNotFoundError(
        f"veldamo: the skin library {library_file_name()} was not found. Looked for:\n{looked}{hint}\n"
        f"Build it (cmake --preset native && cmake --build build/native --target veldamo_skin) or set "
        f"{ENVIRONMENT_VARIABLE} to its full path.")
