"""The skin library through ctypes: loading it, checking its version, calling it, and its statuses as
Python exceptions.

Every function of the library returns a status; :func:`call` turns any status but success into the
exception a Python caller expects, with the library's own message. The library serialises its calls
itself, and ctypes lets go of the interpreter's lock during each call, so threads may call freely.
"""

from __future__ import annotations

import ctypes
import threading
from ctypes import POINTER, byref, c_char_p, cast, c_float, c_int32, c_size_t, c_uint32, c_void_p
from pathlib import Path
from typing import Any, Callable, Optional

import numpy as np

from ._errors import LibraryVersionError
from ._locate import find_library

__all__ = ["library", "call", "SceneFileError", "ABI_VERSION", "array_view"]

# The interface version this package is written for (VS_ABI_VERSION of the header).
ABI_VERSION = 1

# Statuses (VS_OK, VS_ERR_...).
OK, NULL_ARGUMENT, INVALID_ARGUMENT, LIMIT, BAD_HANDLE, READ, WRITE, NO_MEMORY, NO_SKIN, VERSION, INTERNAL = range(11)


class SceneFileError(ValueError):
    """A scene file or OBJ file that cannot be read or is malformed; the text is the reader's (the file,
    the place, what is wrong)."""


_handle = c_uint32
_status = c_int32
_floats = c_void_p  # arrays go in by address: a numpy array's data pointer, no conversion
_PROTOTYPES = {
    "vs_abi_version": (c_uint32, []),
    "vs_version_string": (c_char_p, []),
    "vs_check_version": (_status, [c_uint32]),
    "vs_last_error": (c_char_p, []),
    "vs_status_name": (c_char_p, [c_int32]),
    "vs_scene_new": (_status, [POINTER(_handle)]),
    "vs_scene_free": (_status, [_handle]),
    "vs_scene_add_group": (_status, [_handle, _handle, c_char_p, _floats, POINTER(_handle)]),
    "vs_scene_add_polyhedron": (_status, [_handle, _handle, c_char_p, _floats, c_size_t, c_void_p, c_size_t,
                                          c_void_p, _floats, _floats, POINTER(_handle)]),
    "vs_scene_add_polyhedra": (_status, [_handle, _handle, c_size_t, c_void_p, _floats, c_void_p, c_void_p,
                                         c_void_p, c_void_p, _floats, _floats, c_void_p]),
    "vs_scene_add_other": (_status, [_handle, _handle, c_char_p, c_int32, POINTER(_handle)]),
    "vs_scene_select": (_status, [_handle, _handle]),
    "vs_scene_selection": (_status, [_handle, POINTER(_handle)]),
    "vs_scene_node_count": (_status, [_handle, POINTER(c_size_t)]),
    "vs_scene_node_at": (_status, [_handle, c_size_t, POINTER(_handle)]),
    "vs_scene_find_node": (_status, [_handle, c_char_p, POINTER(_handle)]),
    "vs_node_info": (_status, [_handle, _handle, POINTER(c_int32), POINTER(_handle), POINTER(c_char_p)]),
    "vs_node_axes": (_status, [_handle, _handle, _floats]),
    "vs_node_polyhedron": (_status, [_handle, _handle, POINTER(c_void_p), POINTER(c_size_t), POINTER(c_void_p),
                                     POINTER(c_size_t), POINTER(c_void_p), POINTER(c_size_t), _floats, _floats]),
    "vs_live_handles": (_status, [POINTER(c_size_t), POINTER(c_size_t)]),
    "vs_scene_read_file": (_status, [c_char_p, POINTER(_handle)]),
    "vs_scene_read_text": (_status, [c_char_p, c_size_t, c_uint32, c_char_p, POINTER(_handle)]),
    "vs_scene_write_file": (_status, [_handle, c_char_p]),
    "vs_skin": (_status, [_handle, c_uint32, POINTER(_handle)]),
    "vs_outcome_free": (_status, [_handle]),
    "vs_outcome_result": (_status, [_handle, POINTER(c_int32), POINTER(c_int32)]),
    "vs_outcome_message": (_status, [_handle, POINTER(c_char_p)]),
    "vs_outcome_sections": (_status, [_handle, POINTER(c_uint32), POINTER(c_uint32), POINTER(c_void_p)]),
    "vs_outcome_vertices": (_status, [_handle, POINTER(c_void_p), POINTER(c_size_t)]),
    "vs_outcome_faces": (_status, [_handle, POINTER(c_void_p), POINTER(c_size_t), POINTER(c_size_t)]),
    "vs_outcome_face_sizes": (_status, [_handle, POINTER(c_void_p)]),
    "vs_outcome_axes": (_status, [_handle, _floats, _floats]),
    "vs_outcome_host": (_status, [_handle, POINTER(c_size_t), POINTER(c_size_t)]),
    "vs_outcome_host_fault": (_status, [_handle, c_size_t, POINTER(c_char_p)]),
    "vs_outcome_write_obj": (_status, [_handle, c_char_p]),
}

_loaded: Optional[ctypes.CDLL] = None
_path: Optional[Path] = None
_load_lock = threading.Lock()


def library() -> ctypes.CDLL:
    """The loaded library, loaded and version-checked on first use. LibraryNotFoundError (listing where
    it looked) or LibraryVersionError when it cannot be used."""
    global _loaded, _path
    if _loaded is not None:
        return _loaded
    with _load_lock:
        if _loaded is None:
            path = find_library()
            try:
                loaded = ctypes.CDLL(str(path))
            except OSError as error:
                raise ImportError(f"veldamo: the skin library {path} cannot be loaded: {error}") from None
            missing = [name for name in _PROTOTYPES if not hasattr(loaded, name)]
            if missing:
                raise LibraryVersionError(f"veldamo: the skin library {path} lacks {', '.join(missing)}: "
                                          f"it is not the library this package was written for")
            for name, (result, arguments) in _PROTOTYPES.items():
                function = getattr(loaded, name)
                function.restype = result
                function.argtypes = arguments
            if loaded.vs_check_version(ABI_VERSION) != OK:
                raise LibraryVersionError(f"veldamo: the skin library {path}: "
                                          f"{_text(loaded.vs_last_error())}")
            _path = path
            _loaded = loaded
    return _loaded


def library_path() -> Path:
    """The file of the loaded library."""
    library()
    assert _path is not None
    return _path


def _text(value: Optional[bytes]) -> str:
    return "" if value is None else value.decode("utf-8", errors="replace")


def call(name: str, *arguments: Any) -> None:
    """Calls the library's function ``name``; raises on any status but success, with the library's
    message: ValueError for a bad argument (a value out of range, a handle of another scene or a freed
    one, a count over the limits), SceneFileError for an unreadable file, OSError for a failed write,
    MemoryError, LibraryVersionError, RuntimeError for a fault of the library."""
    loaded = library()
    status = getattr(loaded, name)(*arguments)
    if status != OK:
        raise _exception(status, _text(loaded.vs_last_error()))


def _exception(status: int, message: str) -> Exception:
    kinds: dict[int, Callable[[str], Exception]] = {
        NULL_ARGUMENT: TypeError, INVALID_ARGUMENT: ValueError, LIMIT: ValueError, BAD_HANDLE: ValueError,
        READ: SceneFileError, WRITE: OSError, NO_MEMORY: MemoryError, VERSION: LibraryVersionError,
    }
    return kinds.get(status, RuntimeError)(message)


class _Owned:
    """Library memory seen as an array: keeps its owner (an outcome) alive as long as any array on it."""

    def __init__(self, owner: object, address: int, shape: tuple, typestr: str) -> None:
        self.owner = owner
        # The data is the library's and must stay unchanged: the views are read-only.
        self.__array_interface__ = {"shape": shape, "typestr": typestr, "data": (address, True), "version": 3}


def array_view(owner: object, address: Optional[int], shape: tuple, dtype: "np.dtype[Any]") -> np.ndarray:
    """A read-only numpy view of library memory at ``address`` that keeps ``owner`` alive."""
    if address is None or int(np.prod(shape)) == 0:
        empty = np.empty(shape, dtype=dtype)
        empty.flags.writeable = False
        return empty
    return np.asarray(_Owned(owner, address, shape, np.dtype(dtype).str))


def version_string() -> str:
    """The library's version, such as "1.0.0"."""
    return _text(library().vs_version_string())


def encode(text: Optional[str], what: str) -> Optional[bytes]:
    """A name or path as the library takes it: UTF-8 bytes (None stays None)."""
    if text is None:
        return None
    if not isinstance(text, str):
        raise TypeError(f"{what} must be a str, not {type(text).__name__}")
    if "\0" in text:
        raise ValueError(f"{what} must not contain a NUL character")
    return text.encode("utf-8", errors="surrogateescape")


def new_handle() -> "ctypes._SimpleCData[int]":
    return _handle(0)


__all__ += ["byref", "cast", "c_float", "c_int32", "c_size_t", "c_uint32", "c_void_p", "c_char_p", "library_path",
            "version_string", "encode", "new_handle"]
