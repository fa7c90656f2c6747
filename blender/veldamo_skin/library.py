"""The one door to the skin library: the Python module ``veldamo``, which the add-on's zip carries beside
this file together with the libraries for Linux and Windows (x86-64).

The module is imported on first use, not when the add-on is enabled, so that an add-on whose library
cannot be loaded still enables and says why, in one line, when it is used.
"""

from __future__ import annotations

import importlib
from typing import List, Tuple


class LibraryError(Exception):
    """The library could not be loaded, or refused what it was given: the text says why, in one line."""


class CommandRefused(Exception):
    """The Skin command made no skin. ``messages``: every message box it showed, as (kind, text) with kind
    "error" or "info"; for the conversion failure, its error box's text."""

    def __init__(self, messages: List[Tuple[str, str]]) -> None:
        super().__init__("; ".join(text for _, text in messages))
        self.messages = messages


def _bundled():
    """The veldamo module: the copy bundled in the add-on, else one installed for this Python."""
    try:
        return importlib.import_module(".veldamo", __package__)
    except ModuleNotFoundError as error:
        if error.name != f"{__package__}.veldamo":
            raise
    return importlib.import_module("veldamo")


def _one_line(error: BaseException) -> str:
    lines = [line.strip() for line in str(error).splitlines() if line.strip()]
    return " ".join(lines) if len(lines) <= 1 else f"{lines[0]} {lines[1]}"


def unusable(error: BaseException) -> LibraryError:
    """A library that cannot be loaded (missing, of another version, not loadable) as one line."""
    text = _one_line(error)
    if text.startswith("veldamo: "):
        text = text[len("veldamo: "):]
    return LibraryError(f"The skin library cannot be used: {text}")


def module():
    """The veldamo module with its library loaded; LibraryError, in one line, when either cannot be."""
    try:
        veldamo = _bundled()
        veldamo.library_path()  # loads the library now, so that its absence is told here
    except (ImportError, OSError) as error:
        raise unusable(error) from error
    return veldamo


def refusal(error) -> CommandRefused:
    """The veldamo SkinError as the messages the command showed."""
    report = error.report
    if error.conversion_failure or report is None or not report.messages:
        return CommandRefused([("error", error.message)])
    return CommandRefused([(message.kind, message.text) for message in report.messages])


def skin(scene, apply_axes_rotation: bool):
    """Runs the Skin command on the scene's selection: gives the veldamo Skin (``vertices``, ``faces``,
    ``report``...), or raises CommandRefused (what the command showed)."""
    veldamo = module()
    try:
        return scene.skin(apply_axes_rotation=apply_axes_rotation)
    except veldamo.SkinError as error:
        raise refusal(error) from error


def read_scene(path: str):
    """A scene file (JSON) or OBJ sections (by the file's extension), read by the library's readers into a
    veldamo Scene, which the caller closes."""
    veldamo = module()
    try:
        return veldamo.Scene.load(path)
    except (veldamo.SceneFileError, OSError, ValueError) as error:
        raise LibraryError(_one_line(error)) from error


def write_scene(scene, path: str) -> None:
    """Writes the scene as a scene file with the library's writer (whole or not at all)."""
    try:
        scene.save(path)
    except (ValueError, TypeError, OSError) as error:
        raise LibraryError(_one_line(error)) from error
