"""Input arrays in the layout the library reads: C-contiguous float32 points and int32 indices.

An array that already has that layout is used as it is (the library reads it through its pointer); any
other is converted once. Every refusal names the argument and says what was expected and what came.
"""

from __future__ import annotations

from typing import Any, Dict, List, Optional, Sequence, Tuple

import numpy as np

__all__ = ["points", "matrix", "counts", "index_lists", "sections", "stacked_sections", "uniform_counts"]

_NUMBER_KINDS = "fiu"  # float, signed and unsigned integer; bool, complex, text and objects are refused


def _numeric(value: Any, what: str) -> np.ndarray:
    """``value`` as an ndarray of real numbers (no copy for an ndarray), or TypeError/ValueError."""
    if isinstance(value, np.ndarray):
        array = value
    else:
        if isinstance(value, (str, bytes)) or value is None or np.isscalar(value):
            raise TypeError(f"{what} must be an array or a sequence of numbers, not {type(value).__name__}")
        try:
            array = np.asarray(value)
        except ValueError as error:  # numpy refuses ragged nesting
            raise ValueError(f"{what} is ragged: its rows differ in length ({error})") from None
    if array.dtype == object:
        raise ValueError(f"{what} is ragged or holds things other than numbers")
    if array.dtype.kind not in _NUMBER_KINDS:
        raise TypeError(f"{what} must hold real numbers, not {array.dtype}")
    return array


def points(value: Any, what: str = "vertices") -> np.ndarray:
    """``value`` as an (N, 3) C-contiguous float32 array: the same array when it already is one, else
    one converted copy. N may be 0 (the command decides what an empty section means)."""
    array = _numeric(value, what)
    if array.ndim == 1 and array.size == 0:
        array = array.reshape(0, 3)
    if array.ndim != 2 or array.shape[1] != 3:
        raise ValueError(f"{what} must have shape (N, 3), got {array.shape}")
    return np.ascontiguousarray(array, dtype=np.float32)


def matrix(value: Any, shape: Tuple[int, ...], what: str) -> np.ndarray:
    """``value`` as a C-contiguous float32 array of exactly ``shape``."""
    array = _numeric(value, what)
    if array.shape != shape:
        raise ValueError(f"{what} must have shape {shape}, got {array.shape}")
    return np.ascontiguousarray(array, dtype=np.float32)


def counts(value: Any, what: str) -> np.ndarray:
    """A flat sequence of counts (integers, none negative) as a C-contiguous array of the platform's
    size_t."""
    array = _numeric(value, what)
    if array.ndim != 1:
        raise ValueError(f"{what} must be a flat list of counts, got shape {array.shape}")
    if array.size and array.dtype.kind == "f":
        raise TypeError(f"{what} must hold integers, not {array.dtype}")
    if array.size and int(array.min()) < 0:
        raise ValueError(f"{what} holds a negative count")
    return np.ascontiguousarray(array, dtype=np.uintp)


def index_lists(faces: Any, what: str = "faces") -> Tuple[np.ndarray, np.ndarray]:
    """Faces given as a sequence of index sequences (or an (F, K) integer array) as the flat int32
    indices and the uint32 size of each face. Indices are taken as written: a range check is the
    library's, which knows the vertex count."""
    if isinstance(faces, np.ndarray):
        if faces.ndim != 2:
            raise ValueError(f"{what} as an array must have shape (F, K), got {faces.shape}")
        rows: Sequence[Any] = list(faces)
    elif isinstance(faces, (str, bytes)) or not isinstance(faces, Sequence):
        raise TypeError(f"{what} must be a sequence of index sequences, not {type(faces).__name__}")
    else:
        rows = faces
    flat: List[np.ndarray] = []
    sizes = np.empty(len(rows), dtype=np.uint32)
    for number, row in enumerate(rows):
        indices = _numeric(row, f"{what}[{number}]")
        if indices.ndim != 1:
            raise ValueError(f"{what}[{number}] must be a flat list of vertex indices, got shape {indices.shape}")
        if indices.size and indices.dtype.kind == "f":
            raise TypeError(f"{what}[{number}] must hold integers, not {indices.dtype}")
        low, high = np.iinfo(np.int32).min, np.iinfo(np.int32).max
        if indices.size and (int(indices.min()) < low or int(indices.max()) > high):
            raise ValueError(f"{what}[{number}] holds an index beyond 32 bits")
        flat.append(indices.astype(np.int32, copy=False))
        sizes[number] = indices.size
    joined = np.concatenate(flat) if flat else np.empty(0, dtype=np.int32)
    return np.ascontiguousarray(joined, dtype=np.int32), sizes


# The counts of S sections of R points, by (S, R), made once and never written: at most _COUNTS_KEPT
# sizes, and none of more sections than the command takes.
_uniform_counts: Dict[Tuple[int, int], np.ndarray] = {}
_COUNTS_KEPT = 64
_MOST_SECTIONS = 1001
_FLOAT32 = np.dtype(np.float32)


def uniform_counts(sections: int, ring_size: int) -> np.ndarray:
    """``sections`` counts of ``ring_size`` (size_t), read-only."""
    counts = _uniform_counts.get((sections, ring_size))
    if counts is None:
        counts = np.full(sections, ring_size, dtype=np.uintp)
        counts.flags.writeable = False
        if sections <= _MOST_SECTIONS:
            if len(_uniform_counts) >= _COUNTS_KEPT:
                _uniform_counts.clear()
            _uniform_counts[(sections, ring_size)] = counts
    return counts


def stacked_sections(value: Any) -> Tuple[Optional[np.ndarray], np.ndarray]:
    """The sections of :func:`veldamo.skin` as the library takes them in one call: every point in one
    C-contiguous float32 array, section after section (None when there are none), and each section's
    point count (size_t). An (S, R, 3) array that already has that layout crosses without a copy."""
    # An array in the layout already, checked first and with the least Python: with many threads
    # skinning, this runs under the interpreter's lock that the others wait for.
    if (type(value) is np.ndarray and value.dtype == _FLOAT32 and value.ndim == 3 and value.shape[0]
            and value.shape[2] == 3 and value.flags.c_contiguous):
        return value, uniform_counts(value.shape[0], value.shape[1])
    if isinstance(value, np.ndarray):
        array = _numeric(value, "sections")
        if array.ndim != 3 or array.shape[2] != 3:
            raise ValueError(f"sections as one array must have shape (S, R, 3), got {array.shape}")
        array = np.ascontiguousarray(array, dtype=np.float32)
        return (array if array.shape[0] else None), uniform_counts(array.shape[0], array.shape[1])
    rings = sections(value)
    counts = np.array([len(ring) for ring in rings], dtype=np.uintp)
    return (np.ascontiguousarray(np.concatenate(rings), dtype=np.float32) if rings else None), counts


def sections(value: Any) -> List[np.ndarray]:
    """The sections of :func:`veldamo.skin`: an (S, R, 3) array, or a sequence of (R, 3) point lists,
    as a list of (R, 3) float32 C-contiguous arrays. The slices of a C-contiguous float32 (S, R, 3)
    array are views of it, so such an array crosses without a copy."""
    if isinstance(value, np.ndarray):
        array = _numeric(value, "sections")
        if array.ndim != 3 or array.shape[2] != 3:
            raise ValueError(f"sections as one array must have shape (S, R, 3), got {array.shape}")
        array = np.ascontiguousarray(array, dtype=np.float32)
        return [array[index] for index in range(array.shape[0])]
    if isinstance(value, (str, bytes)) or not isinstance(value, Sequence):
        raise TypeError(f"sections must be an (S, R, 3) array or a sequence of (R, 3) point lists, "
                        f"not {type(value).__name__}")
    return [points(section, f"sections[{index}]") for index, section in enumerate(value)]


def optional_points(value: Optional[Any], what: str) -> Optional[np.ndarray]:
    return None if value is None else points(value, what)
