"""The skin library through ctypes: loading it, checking its version, calling it, and its statuses as
Python exceptions.

Every function of the library returns a status; :func:`call` turns any status but success into the
exception a Python caller expects, with the library's own message. The library keeps what two threads do
apart itself, and ctypes lets go of the interpreter's lock during each call, so threads may call freely.
:func:`call_held` calls the readers of an outcome, which return at once and wait for no other call, with
the lock held instead: letting it go and taking it back costs more than such a call, and with many threads
every handover is a switch between them.

The declarations below follow capi/veldamo_skin.h; a test reads the header and checks every prototype
and constant against them, so that a change of the header cannot pass unseen. Arrays are declared with
``numpy.ctypeslib.ndpointer``: ctypes then refuses an array of the wrong type or layout instead of passing
its address.
"""

from __future__ import annotations

import ctypes
import errno as _errno
import os
import threading
from ctypes import POINTER, byref, c_char_p, c_float, c_int32, c_size_t, c_uint32, c_void_p
from pathlib import Path
from typing import Any, Callable, Dict, Optional, Union

import numpy as np

from ._errors import LibraryVersionError
from ._locate import find_library

__all__ = ["library", "call", "call_held", "call_by_address", "SceneFileError", "ABI_VERSION", "array_view", "address_of", "file_path",
           "OutcomeData"]

# The interface version this package is written for (VS_ABI_VERSION of the header).
ABI_VERSION = 1

# Statuses (VS_OK, VS_ERR_...).
(OK, NULL_ARGUMENT, INVALID_ARGUMENT, LIMIT, BAD_HANDLE, READ, WRITE, NO_MEMORY, NO_SKIN, VERSION, INTERNAL,
 NOT_FOUND) = range(12)

# How a command ended (VS_SKIN_...).
SKIN_MADE, SKIN_ERROR_REPORTED, SKIN_CONVERSION_FAILED = range(3)

# The header's constants this package uses, by their names there.
CONSTANTS: Dict[str, int] = {
    "VS_ABI_VERSION": ABI_VERSION,
    "VS_OK": OK, "VS_ERR_NULL_ARGUMENT": NULL_ARGUMENT, "VS_ERR_INVALID_ARGUMENT": INVALID_ARGUMENT,
    "VS_ERR_LIMIT": LIMIT, "VS_ERR_BAD_HANDLE": BAD_HANDLE, "VS_ERR_READ": READ, "VS_ERR_WRITE": WRITE,
    "VS_ERR_NO_MEMORY": NO_MEMORY, "VS_ERR_NO_SKIN": NO_SKIN, "VS_ERR_VERSION": VERSION,
    "VS_ERR_INTERNAL": INTERNAL, "VS_ERR_NOT_FOUND": NOT_FOUND,
    "VS_TYPE_POLYHEDRON": 201, "VS_TYPE_GROUP": 202,
    "VS_FORMAT_SCENE_FILE": 0, "VS_FORMAT_OBJ_SECTIONS": 1,
    "VS_APPLY_AXES_ROTATION": 1, "VS_MAKE_FACE_SIZES": 2,
    "VS_SKIN_MADE": SKIN_MADE, "VS_SKIN_ERROR_REPORTED": SKIN_ERROR_REPORTED,
    "VS_SKIN_CONVERSION_FAILED": SKIN_CONVERSION_FAILED,
}


class SceneFileError(ValueError):
    """A scene file or OBJ file that is malformed or too large; the text is the reader's (the file, the
    place, what is wrong). A file the system refuses to open or read raises the system's own OSError
    (FileNotFoundError, PermissionError, IsADirectoryError...) instead."""


def _array(dtype: Any, writable: bool = False) -> type:
    """An ndpointer argument type for C-contiguous arrays of ``dtype`` that also takes None (NULL)."""
    flags = "C_CONTIGUOUS,WRITEABLE" if writable else "C_CONTIGUOUS"
    base = np.ctypeslib.ndpointer(dtype=dtype, flags=flags)

    def from_param(cls: type, value: Any) -> Any:
        return None if value is None else base.from_param(value)

    return type(f"{base.__name__}_or_null", (base,), {"from_param": classmethod(from_param)})


# A handle (vs_scene, vs_node, vs_outcome) is a struct of one uint32_t, passed by value: in a call it takes
# the place and the bits of that uint32_t, so the package passes the number itself.
_handle = c_uint32
_status = c_int32
FLOATS = _array(np.float32)
FLOATS_OUT = _array(np.float32, writable=True)
UINT32S = _array(np.uint32)
INT32S = _array(np.int32)
SIZES = _array(np.uintp)
HANDLES_OUT = _array(np.uint32, writable=True)
_handle_out = POINTER(_handle)
_size_out = POINTER(c_size_t)
_text_out = POINTER(c_char_p)
_floats_out = POINTER(POINTER(c_float))
_uint32s_out = POINTER(POINTER(c_uint32))
_int32s_out = POINTER(POINTER(c_int32))



class OutcomeData(ctypes.Structure):
    """vs_outcome_data: all that an outcome holds, filled by one call of vs_outcome_read. The arrays' pointers
    are read as plain addresses (c_void_p gives an int, or None for NULL), which is all that array_view takes."""

    _fields_ = [
        ("result", c_int32),
        ("error_code", c_int32),
        ("message", c_char_p),
        ("section_count", c_uint32),
        ("ring_vertex_count", c_uint32),
        ("ring_starts", c_void_p),
        ("vertices", c_void_p),
        ("vertex_count", c_size_t),
        ("corners", c_void_p),
        ("corner_count", c_size_t),
        ("face_count", c_size_t),
        ("face_sizes", c_void_p),
        ("axes", c_float * 12),
        ("transform", c_float * 12),
    ]


# The structs of the header, by their names there.
STRUCTS: Dict[str, type] = {"vs_outcome_data": OutcomeData}

PROTOTYPES = {
    "vs_abi_version": (c_uint32, []),
    "vs_version_string": (c_char_p, []),
    "vs_version_number": (c_uint32, []),
    "vs_check_version": (_status, [c_uint32]),
    "vs_last_error": (c_char_p, []),
    "vs_last_system_error": (c_int32, []),
    "vs_status_name": (c_char_p, [c_int32]),
    "vs_scene_new": (_status, [_handle_out]),
    "vs_scene_free": (_status, [_handle]),
    "vs_scene_add_group": (_status, [_handle, _handle, c_char_p, FLOATS, _handle_out]),
    "vs_scene_add_polyhedron": (_status, [_handle, _handle, c_char_p, FLOATS, c_size_t, UINT32S, c_size_t,
                                          INT32S, FLOATS, FLOATS, _handle_out]),
    "vs_scene_add_polyhedra": (_status, [_handle, _handle, c_size_t, POINTER(c_char_p), FLOATS, SIZES, SIZES,
                                         UINT32S, INT32S, FLOATS, FLOATS, HANDLES_OUT]),
    "vs_scene_add_other": (_status, [_handle, _handle, c_char_p, c_int32, _handle_out]),
    "vs_scene_select": (_status, [_handle, _handle]),
    "vs_scene_selection": (_status, [_handle, _handle_out]),
    "vs_scene_node_count": (_status, [_handle, _size_out]),
    "vs_scene_node_at": (_status, [_handle, c_size_t, _handle_out]),
    "vs_scene_find_node": (_status, [_handle, c_char_p, _handle_out]),
    "vs_scene_find_node_sized": (_status, [_handle, c_char_p, c_size_t, _handle_out]),
    "vs_node_info": (_status, [_handle, _handle, POINTER(c_int32), _handle_out, _text_out]),
    "vs_node_name": (_status, [_handle, _handle, _text_out, _size_out]),
    "vs_node_axes": (_status, [_handle, _handle, FLOATS_OUT]),
    "vs_node_polyhedron": (_status, [_handle, _handle, _floats_out, _size_out, _uint32s_out, _size_out,
                                     _int32s_out, _size_out, FLOATS_OUT, FLOATS_OUT]),
    "vs_live_handles": (_status, [_size_out, _size_out]),
    "vs_scene_read_file": (_status, [c_char_p, _handle_out]),
    "vs_scene_read_text": (_status, [c_char_p, c_size_t, c_uint32, c_char_p, _handle_out]),
    "vs_scene_write_file": (_status, [_handle, c_char_p]),
    "vs_skin": (_status, [_handle, c_uint32, _handle_out]),
    "vs_skin_sections": (_status, [FLOATS, SIZES, c_size_t, c_uint32, _handle_out]),
    "vs_outcome_free": (_status, [_handle]),
    "vs_outcome_result": (_status, [_handle, POINTER(c_int32), POINTER(c_int32)]),
    "vs_outcome_message": (_status, [_handle, _text_out]),
    "vs_outcome_sections": (_status, [_handle, POINTER(c_uint32), POINTER(c_uint32), _int32s_out]),
    "vs_outcome_vertices": (_status, [_handle, _floats_out, _size_out]),
    "vs_outcome_faces": (_status, [_handle, _int32s_out, _size_out, _size_out]),
    "vs_outcome_face_sizes": (_status, [_handle, _uint32s_out]),
    "vs_outcome_axes": (_status, [_handle, FLOATS_OUT, FLOATS_OUT]),
    "vs_outcome_host": (_status, [_handle, _size_out, _size_out]),
    "vs_outcome_host_fault": (_status, [_handle, c_size_t, _text_out]),
    "vs_outcome_write_obj": (_status, [_handle, c_char_p]),
    "vs_outcome_read": (_status, [_handle, POINTER(OutcomeData)]),
}

# Functions declared a second time with their arrays passed as addresses (c_void_p), for the module's own
# calls on arrays it has made or checked itself (type, layout, shape): an ndpointer's check is Python that
# runs under the interpreter's lock on every call, and with many threads skinning at once that time is
# what the others wait for. The test of the header checks these against it as well.
ADDRESS_PROTOTYPES = {
    "vs_skin_sections": (_status, [c_void_p, c_void_p, c_size_t, c_uint32, c_void_p]),
}

# The readers of an outcome that call_held calls: each looks the outcome up, reads what it holds and
# returns, in microseconds whatever the skin's size, and waits for no call on a scene. (The face sizes
# are made on their first reading, in time that grows with the skin: they are read with the lock let go.)
HELD_READERS = ("vs_last_error", "vs_last_system_error", "vs_outcome_read", "vs_outcome_result", "vs_outcome_message",
                "vs_outcome_sections", "vs_outcome_vertices", "vs_outcome_faces", "vs_outcome_axes",
                "vs_outcome_host", "vs_outcome_host_fault")
# Called with the lock held only for a small skin, of at most SMALL_SKIN_CORNERS corners: their time grows
# with the skin's size.
HELD_FOR_SMALL_SKINS = ("vs_outcome_face_sizes", "vs_outcome_free")
SMALL_SKIN_CORNERS = 1 << 18

_loaded: Optional[ctypes.CDLL] = None
_held: Optional[ctypes.PyDLL] = None
_by_address: Dict[str, Any] = {}
_frees: Dict[Any, Any] = {}  # (free's name, held) -> the function
_path: Optional[Path] = None
_load_lock = threading.Lock()


def library() -> ctypes.CDLL:
    """The loaded library, loaded and version-checked on first use. LibraryNotFoundError (listing where
    it looked) or LibraryVersionError when it cannot be used."""
    global _loaded, _held, _path, _by_address, _frees
    if _loaded is not None:
        return _loaded
    with _load_lock:
        if _loaded is None:
            path = find_library()
            try:
                loaded = ctypes.CDLL(str(path))
                held = ctypes.PyDLL(str(path))  # the same library, its functions called with the lock held
            except OSError as error:
                raise ImportError(f"veldamo: the skin library {path} cannot be loaded: {error}") from None
            missing = [name for name in PROTOTYPES if not hasattr(loaded, name)]
            if missing:
                raise LibraryVersionError(f"veldamo: the skin library {path} lacks {', '.join(missing)}: "
                                          f"it is not the library this package was written for")
            for name, (result, arguments) in PROTOTYPES.items():
                function = getattr(loaded, name)
                function.restype = result
                function.argtypes = arguments
            for name in HELD_READERS + HELD_FOR_SMALL_SKINS:
                function = getattr(held, name)
                function.restype, function.argtypes = PROTOTYPES[name]
            by_address = {}
            for name, (result, arguments) in ADDRESS_PROTOTYPES.items():
                function = loaded[name]  # a function object of its own, apart from the one above
                function.restype, function.argtypes = result, arguments
                by_address[name] = function
            frees = {(name, held_free): getattr(held if held_free else loaded, name)
                     for name in ("vs_scene_free", "vs_outcome_free") for held_free in (False, True)}
            if loaded.vs_check_version(ABI_VERSION) != OK:
                raise LibraryVersionError(f"veldamo: the skin library {path}: "
                                          f"{_text(loaded.vs_last_error())}")
            _path = path
            _held = held
            _by_address, _frees = by_address, frees
            _loaded = loaded
    return _loaded


def library_path() -> Path:
    """The file of the loaded library."""
    library()
    assert _path is not None
    return _path


def _text(value: Optional[bytes]) -> str:
    return "" if value is None else value.decode("utf-8", errors="replace")


def call(name: str, *arguments: Any, path: Optional[Union[str, bytes]] = None) -> None:
    """Calls the library's function ``name``; raises on any status but success, with the library's
    message: TypeError for a null argument, ValueError for a bad argument (a value out of range, a handle
    of another scene or a freed one, a count over the limits), KeyError for a name no node has,
    SceneFileError for a malformed file, the system's own OSError (errno and ``path`` as its filename)
    for a file the system refuses to open, read or write, MemoryError, LibraryVersionError, RuntimeError
    for a fault of the library."""
    loaded = library()
    status = getattr(loaded, name)(*arguments)
    if status != OK:
        raise _exception(status, _text(loaded.vs_last_error()), loaded.vs_last_system_error(), path)


def call_held(name: str, *arguments: Any) -> None:
    """Calls one of the HELD_READERS (or HELD_FOR_SMALL_SKINS, for a small skin) with the interpreter's
    lock held; raises as :func:`call` does."""
    library()
    assert _held is not None
    held = _held
    status = getattr(held, name)(*arguments)
    if status != OK:
        raise _exception(status, _text(held.vs_last_error()), held.vs_last_system_error(), None)


def call_by_address(name: str, *arguments: Any) -> None:
    """Calls the library's function ``name`` as declared in ADDRESS_PROTOTYPES (its arrays as addresses,
    which the caller has checked); raises as :func:`call` does."""
    library()
    status = _by_address[name](*arguments)
    if status != OK:
        loaded = _loaded
        assert loaded is not None
        raise _exception(status, _text(loaded.vs_last_error()), loaded.vs_last_system_error(), None)


def free(name: str, handle: int, held: bool) -> int:
    """Frees a handle with vs_scene_free or vs_outcome_free (the lock held when ``held``) and gives the
    status without raising: a free is refused only for a handle freed already."""
    if _loaded is None:
        library()
    return int(_frees[(name, held)](handle))


def _exception(status: int, message: str, system_error: int, path: Optional[Union[str, bytes]]) -> Exception:
    if status in (READ, WRITE) and system_error:
        # OSError picks the subclass of the number: FileNotFoundError, PermissionError, IsADirectoryError...
        return OSError(system_error, os.strerror(system_error), path)
    if status == WRITE:
        if message.endswith("out of memory"):
            return MemoryError(message)
        return OSError(_errno.EIO, message, path)
    if status == NOT_FOUND:
        return KeyError(message)
    kinds: Dict[int, Callable[[str], Exception]] = {
        NULL_ARGUMENT: TypeError, INVALID_ARGUMENT: ValueError, LIMIT: ValueError, BAD_HANDLE: ValueError,
        READ: SceneFileError, NO_MEMORY: MemoryError, VERSION: LibraryVersionError,
    }
    return kinds.get(status, RuntimeError)(message)


def address_of(pointer: Any) -> Optional[int]:
    """The address a ctypes pointer holds, None for NULL (read from the pointer's own bytes)."""
    return c_void_p.from_buffer(pointer).value


def array_view(owner: object, pointer: Any, shape: tuple, dtype: "np.dtype[Any]") -> np.ndarray:
    """A read-only numpy view of the library memory ``pointer`` points at (a ctypes pointer, or the address
    as an int or None), keeping ``owner`` alive."""
    address = pointer if pointer is None or isinstance(pointer, int) else address_of(pointer)
    if address is None or 0 in shape:
        empty = np.empty(shape, dtype=dtype)
        empty.flags.writeable = False
        return empty
    count = 1
    for extent in shape:
        count *= extent
    flat = np.frombuffer(memory_view(owner, address, count * dtype.itemsize), dtype, count)
    return flat if len(shape) == 1 else flat.reshape(shape)


def memory_view(owner: object, address: int, size: int) -> memoryview:
    """``size`` bytes of library memory from ``address`` as a read-only memoryview that keeps ``owner``
    alive. numpy keeps such a memoryview (and so the owner) as the base of an array made on it, and refuses
    to make that array writable. (Faster than an array built from __array_interface__: the time under the
    interpreter's lock counts when many threads read skins.)"""
    memory = (ctypes.c_char * size).from_address(address)
    memory.owner = owner  # type: ignore[attr-defined]
    return memoryview(memory).toreadonly()


def version_string() -> str:
    """The library's version, such as "1.1.0"."""
    return _text(library().vs_version_string())


def encode(text: Optional[str], what: str) -> Optional[bytes]:
    """A name as the library's builders take it: its UTF-8 bytes (a str's lone surrogates from
    ``surrogateescape`` back to the bytes they stand for, so that a name read back is given back as
    read). None stays None. The builders take names without NUL."""
    data = name_bytes(text, what)
    if data is not None and b"\0" in data:
        raise ValueError(f"{what} holds a NUL character: a name with one can come from a scene file only, "
                         f"not be given here")
    return data


def name_bytes(text: Optional[str], what: str) -> Optional[bytes]:
    """A name's bytes, NUL included (for finding a node by any name a scene file may hold)."""
    if text is None:
        return None
    if not isinstance(text, str):
        raise TypeError(f"{what} must be a str, not {type(text).__name__}")
    try:
        return text.encode("utf-8", errors="surrogateescape")
    except UnicodeEncodeError as error:
        raise ValueError(f"{what} holds {text[error.start]!r}, a lone surrogate that stands for no byte and "
                         f"that no name can hold") from None


def decode_name(data: bytes) -> str:
    """A name's bytes as a str that :func:`name_bytes` turns back into the same bytes."""
    return data.decode("utf-8", errors="surrogateescape")


def file_path(path: Any) -> bytes:
    """A path as the library takes it, refused as Python's own ``open()`` refuses it: TypeError for what is
    no path, ValueError for one holding a NUL character."""
    if not isinstance(path, (str, bytes, os.PathLike)):
        raise TypeError(f"path must be a str or a path, not {type(path).__name__}")
    data = os.fsencode(path)
    if b"\0" in data:
        raise ValueError("embedded null byte")
    return data


def new_handle() -> "ctypes._SimpleCData[int]":
    return _handle(0)


__all__ += ["byref", "c_char_p", "c_float", "c_int32", "c_size_t", "c_uint32", "c_void_p", "library_path",
            "version_string", "encode", "name_bytes", "decode_name", "new_handle", "POINTER"]
