"""The order in which the add-on takes an object's children: by name, as Blender's outliner sorts them.

Blender keeps no order of its own among an object's children, so the sections of a group come in the
order the user sees in the outliner (sorted alphabetically, its default), which compares names the way
Blender's natural string comparison does: byte by byte without regard to the case of ASCII letters, a run
of digits against a run of digits by its value (so "Ring2" comes before "Ring10"), a full stop before any
other character, bytes beyond ASCII (compared as C's signed char) before the rest, a name before the
longer names it begins; names that tie so far go by their leading zeros, then byte by byte.
"""

from __future__ import annotations

import re
from typing import Iterable, List, Tuple

_FULL_STOP = 0x2E
_DIGIT = 0x30  # where a run of digits stands among single characters ('0' .. '9' are next to each other)
_TOKENS = re.compile(rb"[0-9]+|[^0-9]")


def _character(byte: int) -> int:
    if byte == _FULL_STOP:
        return -1000
    if byte >= 0x80:
        return byte - 0x100
    return byte + 32 if 0x41 <= byte <= 0x5A else byte


_UNITS = [(_character(byte), 0) for byte in range(256)]


def _encoded(name: str) -> bytes:
    """The bytes of ``name``: UTF-8, a byte that is not UTF-8 as the library's module gives it (a lone
    surrogate U+DC80..U+DCFF, surrogateescape) back as that byte, any other lone surrogate as itself."""
    try:
        return name.encode("utf-8", errors="surrogateescape")
    except UnicodeEncodeError:
        return name.encode("utf-8", errors="surrogatepass")


def sort_key(name: str) -> Tuple:
    """A key under which names sort as in the outliner (a name Blender cannot hold by its bytes)."""
    text = _encoded(name)
    units = []
    zeros = []
    for token in _TOKENS.findall(text):
        if 0x30 <= token[0] <= 0x39:
            units.append((_DIGIT, int(token)))
            zeros.append(len(token.lstrip(b"0")) - len(token))  # more leading zeros first
        else:
            units.append(_UNITS[token[0]])
    return tuple(units), tuple(zeros), text


def compare_names(first: str, second: str) -> int:
    """Negative, zero or positive as ``first`` comes before, with or after ``second`` in the outliner."""
    a, b = sort_key(first), sort_key(second)
    return (a > b) - (a < b)


def by_name(objects: Iterable) -> List:
    """Blender objects (anything with ``name``) in outliner order."""
    return sorted(objects, key=lambda obj: sort_key(obj.name))


# The longest name Blender holds, in bytes of UTF-8 (its names are 64-byte buffers ending in a zero).
MAX_NAME_BYTES = 63


# What a Blender name cannot hold: a NUL ends it (Blender keeps what comes before), and a lone surrogate
# (a byte of the file that is not UTF-8) cannot be stored at all.
_UNHOLDABLE = re.compile("[\0\ud800-\udfff]")
REPLACEMENT = "\ufffd"


def holdable(name: str) -> str:
    """``name`` with each NUL and each lone surrogate replaced by U+FFFD, as Blender can hold it."""
    return _UNHOLDABLE.sub(REPLACEMENT, name)


def shortened(name: str, limit: int = MAX_NAME_BYTES) -> str:
    """``name`` as Blender can hold it (:func:`holdable`), cut to at most ``limit`` bytes of UTF-8, never
    in the middle of a character."""
    name = holdable(name)
    text = name.encode("utf-8")
    if len(text) <= limit:
        return name
    return text[:limit].decode("utf-8", errors="ignore")


def in_order(names: List[str]) -> bool:
    """True when the names are distinct and each sorts after the one before, as in the outliner."""
    keys = [sort_key(name) for name in names]
    return len(set(names)) == len(names) and all(a < b for a, b in zip(keys, keys[1:]))


def blender_names(names: List[str]) -> List[str]:
    """Names Blender can hold for siblings named ``names`` (in the file's order). A name past Blender's
    limit is cut, and a NUL or a byte that is not UTF-8 in it becomes U+FFFD (:func:`holdable`); where the
    names so changed would come in another order than the given ones (or two would become one, which
    Blender tells apart by a suffix that sorts before the name it copies), each changed name ends in its
    rank among them instead (".1", ".2"... or "~1", "~2"...), which keeps the file's order."""
    plain = [shortened(name) for name in names]
    if plain == names or not in_order(names) or in_order(plain):
        return plain
    width = len(str(len(names)))
    # A full stop sorts before every character, a tilde after every other ASCII one: the one keeps cut
    # names before the uncut siblings they share their start with, the other after them.
    for mark in (".", "~"):
        numbered, rank = [], 0
        for full, short in zip(names, plain):
            if short == full:
                numbered.append(full)
                continue
            rank += 1
            suffix = f"{mark}{rank:0{width}d}"
            numbered.append(shortened(full, MAX_NAME_BYTES - len(suffix)) + suffix)
        if in_order(numbered):
            return numbered
    return plain
