"""What a Skin command gives back: the skin's arrays and the command's report."""

from __future__ import annotations

import os
from dataclasses import dataclass, field
from typing import Any, Iterator, List, Optional, Tuple, Union

import numpy as np

from . import _library

__all__ = ["Axes", "Message", "Report", "Faces", "Skin"]

PathLike = Union[str, "os.PathLike[str]"]


@dataclass(frozen=True)
class Axes:
    """A node's axes: ``position`` (3,) and ``orientation`` (3, 3), whose rows are the directions of the
    X, Y and Z axes, in this order (float32)."""

    position: np.ndarray = field(default_factory=lambda: np.zeros(3, dtype=np.float32))
    orientation: np.ndarray = field(default_factory=lambda: np.eye(3, dtype=np.float32))

    def __eq__(self, other: object) -> bool:
        if not isinstance(other, Axes):
            return NotImplemented
        return bool(np.array_equal(self.position, other.position)
                    and np.array_equal(self.orientation, other.orientation))

    __hash__ = None  # type: ignore[assignment]


@dataclass(frozen=True)
class Message:
    """One message box the command showed: ``kind`` is ``"error"`` or ``"info"``, ``text`` its text."""

    kind: str
    text: str


@dataclass(frozen=True)
class Report:
    """What the host saw of one Skin command, made or not.

    - ``last_error_code``: 0 when nothing was reported, else the code of the one error.
    - ``messages``: every message box the command showed, in order.
    - ``conversion_failure``: the text of the conversion failure's error box, or ``None``.
    - ``section_count``, ``ring_vertex_count``: the sections the walk captured and the vertices of each.
    - ``host_faults``: every breach of the host's rules the command committed (always empty).
    - ``outstanding_blocks``: host memory the command left allocated (always 0).
    """

    last_error_code: int
    messages: Tuple[Message, ...]
    conversion_failure: Optional[str]
    section_count: int
    ring_vertex_count: int
    host_faults: Tuple[str, ...]
    outstanding_blocks: int


class Faces:
    """The faces of a mesh, as flat arrays: ``indices`` (int32, every face's vertex indices, face after
    face) and ``sizes`` (uint32, the number of vertices of each face). ``len(faces)`` is the face count,
    ``faces[i]`` the indices of face i (a view), and iteration gives every face in order.

    A skin's faces are the quads between consecutive rings, then two caps: :meth:`quads` and
    :meth:`caps` give them as arrays without a copy.
    """

    __slots__ = ("indices", "sizes", "_starts")

    def __init__(self, indices: np.ndarray, sizes: np.ndarray) -> None:
        self.indices: np.ndarray = indices
        self.sizes: np.ndarray = sizes
        self._starts: Optional[np.ndarray] = None

    @property
    def starts(self) -> np.ndarray:
        """Where each face begins in :attr:`indices` (int64, one per face)."""
        if self._starts is None:
            starts = np.zeros(len(self.sizes), dtype=np.int64)
            np.cumsum(self.sizes[:-1], out=starts[1:])
            self._starts = starts
        return self._starts

    def __len__(self) -> int:
        return len(self.sizes)

    def __getitem__(self, face: int) -> np.ndarray:
        count = len(self.sizes)
        if not -count <= face < count:
            raise IndexError(f"face {face} out of range for {count} faces")
        face %= count
        start = int(self.starts[face])
        return self.indices[start:start + int(self.sizes[face])]

    def __iter__(self) -> Iterator[np.ndarray]:
        for face in range(len(self.sizes)):
            yield self[face]

    def tolist(self) -> List[List[int]]:
        """Every face as a list of Python ints."""
        return [face.tolist() for face in self]

    def _quad_count(self) -> int:
        count = len(self.sizes)
        if count < 2 or self.sizes[-1] != self.sizes[-2] or np.any(self.sizes[:-2] != 4):
            raise ValueError("these faces are not quads followed by two caps of equal size")
        return count - 2

    def quads(self) -> np.ndarray:
        """The quads between consecutive rings as a (Q, 4) int32 array (a view of :attr:`indices`);
        (S - 1) * R of them for S rings of R vertices. ValueError when the faces are not a skin's."""
        quads = self._quad_count()
        return self.indices[:4 * quads].reshape(quads, 4)

    def caps(self) -> Tuple[np.ndarray, np.ndarray]:
        """The two caps, each an (R,) int32 array (a view): the first ring's, which runs backwards
        (facing down the skin), and the last ring's. ValueError when the faces are not a skin's."""
        start = 4 * self._quad_count()
        size = int(self.sizes[-1])
        return self.indices[start:start + size], self.indices[start + size:start + 2 * size]

    def __repr__(self) -> str:
        faces, indices = len(self.sizes), len(self.indices)
        return f"Faces({faces} face{'' if faces == 1 else 's'}, {indices} {'index' if indices == 1 else 'indices'})"


def _copy_refused() -> TypeError:
    return TypeError("a Skin cannot be copied or pickled: its arrays are views of the skin library's memory, "
                     "which two skins must not both free; numpy.array(skin.vertices) and the like give copies "
                     "of its arrays")


_FLOAT32, _INT32, _UINT32 = np.dtype(np.float32), np.dtype(np.int32), np.dtype(np.uint32)


def read_report(handle: int, data: "_library.OutcomeData") -> Report:
    """The report of the outcome ``handle``, whose vs_outcome_read gave ``data``."""
    faults, blocks = _library.c_size_t(0), _library.c_size_t(0)
    _library.call_held("vs_outcome_host", handle, _library.byref(faults), _library.byref(blocks))
    fault_texts = []
    for index in range(faults.value):
        fault = _library.c_char_p()
        _library.call_held("vs_outcome_host_fault", handle, index, _library.byref(fault))
        fault_texts.append((fault.value or b"").decode("utf-8", errors="replace"))
    message = (data.message or b"").decode("utf-8", errors="replace")
    return Report(last_error_code=data.error_code,
                  messages=(Message("error", message),) if data.result == _library.SKIN_ERROR_REPORTED else (),
                  conversion_failure=message if data.result == _library.SKIN_CONVERSION_FAILED else None,
                  section_count=data.section_count, ring_vertex_count=data.ring_vertex_count,
                  host_faults=tuple(fault_texts), outstanding_blocks=blocks.value)


class Skin:
    """The skin one Skin command made.

    - ``vertices``: float32 (N, 3), the skin's vertex array as it stands (N = S * R: ring after ring).
    - ``faces``: :class:`Faces`, the quads between the rings and the two caps.
    - ``ring_start``: int32 (S,), entry i the position in section i's ring whose skin vertex received
      the section's start vertex.
    - ``axes``: :class:`Axes`, the skin's axes (the selected group's).
    - ``report``: :class:`Report`.

    The arrays are read-only views of the library's own memory, kept alive as long as any of them (or
    the skin) is; ``numpy.array(skin.vertices)`` gives a copy to change. A Skin is neither copied nor
    pickled (TypeError); its arrays are, as any numpy array.
    """

    # Each part is made when first asked for, from what the outcome's one reading gave: with many threads
    # skinning, what a skin makes under the interpreter's lock is what the other threads wait for.
    __slots__ = ("_outcome", "_data", "_block", "_vertices", "_faces", "_ring_start", "_axes", "_report")

    def __init__(self, outcome: Any, data: "_library.OutcomeData") -> None:
        self._outcome = outcome  # the outcome's handle, held as long as the skin or one of its arrays
        self._data = data
        self._block: Optional[Union[memoryview, bool]] = None
        self._vertices: Optional[np.ndarray] = None
        self._faces: Optional[Faces] = None
        self._ring_start: Optional[np.ndarray] = None
        self._axes: Optional[Axes] = None
        self._report: Optional[Report] = None

    def _view(self, address: Optional[int], dtype: "np.dtype[Any]", count: int) -> np.ndarray:
        """One of the skin's arrays: a piece of its block when the library keeps the vertices, corners and
        face sizes one after another in one block (one memoryview for the three), else a view of its own."""
        block = self._block
        if block is None:
            data = self._data
            start, corners, sizes = data.vertices, data.corners, data.face_sizes
            corner_bytes = 4 * data.corner_count
            whole = corners is not None and sizes is not None and start is not None and data.vertex_count > 0 \
                and corners == start + 12 * data.vertex_count and sizes == corners + corner_bytes
            block = self._block = _library.memory_view(
                self._outcome, start, sizes + 4 * data.face_count - start) if whole else False
        if block is False or address is None or count == 0:
            return _library.array_view(self._outcome, address, (count,), dtype)
        return np.frombuffer(block, dtype, count, address - self._data.vertices)

    @property
    def vertices(self) -> np.ndarray:
        """float32 (N, 3), the skin's vertex array."""
        vertices = self._vertices
        if vertices is None:
            data = self._data
            vertices = self._vertices = self._view(data.vertices, _FLOAT32, 3 * data.vertex_count).reshape(
                data.vertex_count, 3)
        return vertices

    @property
    def faces(self) -> Faces:
        """The quads between the rings and the two caps."""
        faces = self._faces
        if faces is None:
            data = self._data
            sizes = data.face_sizes
            if sizes is None:  # not made yet (a skin of a scene): made now, with the lock let go unless small
                made = _library.POINTER(_library.c_uint32)()
                held = data.corner_count <= _library.SMALL_SKIN_CORNERS
                (_library.call_held if held else _library.call)("vs_outcome_face_sizes", self._outcome.handle,
                                                                _library.byref(made))
                sizes = data.face_sizes = _library.address_of(made)
                self._block = None  # to be seen again, with the sizes
            faces = self._faces = Faces(self._view(data.corners, _INT32, data.corner_count),
                                        self._view(sizes, _UINT32, data.face_count))
        return faces

    @property
    def ring_start(self) -> np.ndarray:
        """int32 (S,), where each section's start vertex went in its ring of the skin."""
        ring_start = self._ring_start
        if ring_start is None:
            data = self._data
            ring_start = self._ring_start = _library.array_view(self._outcome, data.ring_starts,
                                                                (data.section_count,), _INT32)
        return ring_start

    @property
    def axes(self) -> Axes:
        """The skin's axes (the selected group's)."""
        axes = self._axes
        if axes is None:
            rows = np.array(self._data.axes, dtype=_FLOAT32).reshape(4, 3)
            rows.flags.writeable = False
            axes = self._axes = Axes(rows[0], rows[1:])
        return axes

    @property
    def report(self) -> Report:
        """What the host saw of the command."""
        report = self._report
        if report is None:
            report = self._report = read_report(self._outcome.handle, self._data)
        return report

    @property
    def section_count(self) -> int:
        """S, the number of rings."""
        return int(self._data.section_count)

    @property
    def ring_vertex_count(self) -> int:
        """R, the vertices of every ring."""
        return int(self._data.ring_vertex_count)

    def write_obj(self, path: PathLike) -> None:
        """Writes the skin as OBJ with the library's writer, byte for byte what ``tsxskin --obj``
        writes: whole or not at all. The system's own OSError (FileNotFoundError, PermissionError,
        IsADirectoryError...) with its errno and the file's name when it cannot be written; ValueError for
        a path holding a NUL character, as ``open()`` raises."""
        data = _library.file_path(path)
        _library.call("vs_outcome_write_obj", self._outcome.handle, data,  # type: ignore[attr-defined]
                      path=os.fspath(path))

    def __reduce_ex__(self, protocol: object) -> object:
        raise _copy_refused()

    def __copy__(self) -> "Skin":
        raise _copy_refused()

    def __deepcopy__(self, memo: object) -> "Skin":
        raise _copy_refused()

    def __repr__(self) -> str:
        return (f"Skin({self.section_count} rings of {self.ring_vertex_count} vertices, "
                f"{len(self.faces)} faces)")
