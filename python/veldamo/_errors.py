"""The exceptions of the package: the Skin command's own failures and a library that cannot be used."""

from __future__ import annotations

from typing import Optional

__all__ = ["SkinError", "LibraryNotFoundError", "LibraryVersionError"]


class SkinError(Exception):
    """The Skin command made no skin.

    ``code`` is the command's error code (``-1001`` for "VLX : 01 - No object selected." and so on;
    ``None`` for the conversion failure, which ends the command without a code), ``message`` the text the
    command showed, exactly as the plug-in shows it in trueSpace (the VLX texts, or the conversion
    failure's text such as "'…' は整数ではありません."), ``conversion_failure`` whether it was that failure,
    and ``report`` the :class:`veldamo.Report` of the command (messages, section count, host faults,
    outstanding blocks) for a caller who wants to see what the host saw.

    ``str(error)`` is the message alone.
    """

    def __init__(self, code: Optional[int], message: str, *, conversion_failure: bool = False,
                 report: Optional[object] = None) -> None:
        super().__init__(message)
        self.code: Optional[int] = code
        self.message: str = message
        self.conversion_failure: bool = conversion_failure
        self.report = report

    def __repr__(self) -> str:
        return f"SkinError(code={self.code!r}, message={self.message!r})"


class LibraryNotFoundError(ImportError):
    """The skin library (``libveldamo_skin.so``, ``veldamo_skin.dll``) was found nowhere; the text lists
    every place that was looked at."""


class LibraryVersionError(ImportError):
    """The skin library found is of another interface version than this package was written for."""
