"""The order in which the add-on takes an object's children: by name, as Blender's outliner sorts them.

Blender keeps no order of its own among an object's children, so the sections of a group come in the
order the user sees in the outliner (sorted alphabetically, its default): letters without regard to case,
runs of digits by their value, so that "Ring2" comes before "Ring10"; a full stop sorts before any other
character, and names that tie so far fall back to plain comparison.
"""

from __future__ import annotations

import functools
from typing import Iterable, List, Tuple


def _number(text: bytes, at: int) -> Tuple[int, int, int]:
    """The run of digits at ``at``: its value, the number of its leading zeros and where it ends."""
    end = at
    while end < len(text) and 0x30 <= text[end] <= 0x39:
        end += 1
    digits = text[at:end]
    zeros = len(digits) - len(digits.lstrip(b"0"))
    return int(digits), zeros, end


def _lower(byte: int) -> int:
    return byte + 32 if 0x41 <= byte <= 0x5A else byte


def compare_names(first: str, second: str) -> int:
    """Negative, zero or positive as ``first`` comes before, with or after ``second`` in the outliner."""
    a, b = first.encode("utf-8"), second.encode("utf-8")
    i = j = 0
    tiebreak = 0
    while True:
        if i < len(a) and j < len(b) and 0x30 <= a[i] <= 0x39 and 0x30 <= b[j] <= 0x39:
            value_a, zeros_a, i = _number(a, i)
            value_b, zeros_b, j = _number(b, j)
            if value_a != value_b:
                return -1 if value_a < value_b else 1
            if not tiebreak and zeros_a != zeros_b:
                tiebreak = -1 if zeros_a > zeros_b else 1
            continue
        if i >= len(a) or j >= len(b):
            break
        ca, cb = _lower(a[i]), _lower(b[j])
        if ca != cb:
            if ca == 0x2E:
                return -1
            if cb == 0x2E:
                return 1
            return -1 if ca < cb else 1
        i += 1
        j += 1
    if tiebreak:
        return tiebreak
    return (a > b) - (a < b)


def by_name(objects: Iterable) -> List:
    """Blender objects (anything with ``name``) in outliner order."""
    return sorted(objects, key=functools.cmp_to_key(lambda x, y: compare_names(x.name, y.name)))
