"""What a Skin command gives back: the skin's arrays and the command's report."""

from __future__ import annotations

import os
from dataclasses import dataclass, field
from typing import Iterator, List, Optional, Tuple, Union

import numpy as np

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

    __slots__ = ("vertices", "faces", "ring_start", "axes", "report", "_outcome")

    def __init__(self, vertices: np.ndarray, faces: Faces, ring_start: np.ndarray, axes: Axes,
                 report: Report, outcome: object) -> None:
        self._outcome = outcome
        self.vertices: np.ndarray = vertices
        self.faces: Faces = faces
        self.ring_start: np.ndarray = ring_start
        self.axes: Axes = axes
        self.report: Report = report

    @property
    def section_count(self) -> int:
        """S, the number of rings."""
        return self.report.section_count

    @property
    def ring_vertex_count(self) -> int:
        """R, the vertices of every ring."""
        return self.report.ring_vertex_count

    def write_obj(self, path: PathLike) -> None:
        """Writes the skin as OBJ with the library's writer, byte for byte what ``tsxskin --obj``
        writes: whole or not at all. The system's own OSError (FileNotFoundError, PermissionError,
        IsADirectoryError...) with its errno and the file's name when it cannot be written; ValueError for
        a path holding a NUL character, as ``open()`` raises."""
        from . import _library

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
        return (f"Skin({self.report.section_count} rings of {self.report.ring_vertex_count} vertices, "
                f"{len(self.faces)} faces)")
