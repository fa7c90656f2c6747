"""``python -m veldamo [--obj OUT.obj] [--apply-axes-rotation] [--] SCENE.json|SECTIONS.obj``

Runs one Skin command on a scene file or on OBJ sections through the library, prints every message the
command shows to standard error as ``error: TEXT`` or ``info: TEXT``, and writes the skin as OBJ (the
bytes ``tsxskin --obj`` writes).

The command line follows tsxskin's rules (docs/tsxskin.md, "Running the command") in everything the two
share: each option at most once, an option's value never taken for an option, ``--`` before a scene whose
name begins with ``-``; an output that is the scene file is wrong usage, and nothing is read or written;
a file an earlier run left at the ``--obj`` path is replaced whole by this run's skin, or removed when this
run writes none (saying so), except when the OBJ cannot be written, which leaves it as it was; and
tsxskin's exit statuses, with one of its own for a skin library that is missing or cannot be used.
"""

from __future__ import annotations

import argparse
import os
import sys
from typing import Any, Dict, NoReturn, Optional, Sequence

from . import Scene, SceneFileError, SkinError

SKIN_MADE, ERROR_REPORTED, CONVERSION_FAILURE, WRONG_USAGE, BAD_SCENE = 0, 1, 2, 64, 65
NO_LIBRARY, INTERNAL_FAULT, CANT_WRITE = 69, 70, 73

# tsxskin's table (its --help says the same words), and the status of this command's own.
EXIT_STATUSES: Dict[int, str] = {
    SKIN_MADE: "skin made",
    ERROR_REPORTED: "an error was reported",
    CONVERSION_FAILURE: "conversion failure",
    WRONG_USAGE: "wrong usage",
    BAD_SCENE: "unreadable scene or OBJ file",
    NO_LIBRARY: "the skin library is missing or cannot be used",
    INTERNAL_FAULT: "an internal fault (out of memory included)",
    CANT_WRITE: "an output could not be written",
}

_PROGRAM = "python -m veldamo"


class _Parser(argparse.ArgumentParser):
    def error(self, message: str) -> NoReturn:
        self.print_usage(sys.stderr)
        self.exit(WRONG_USAGE, f"{self.prog}: {message}\n")


class _Once(argparse.Action):
    """An option that may be given once: a second time is wrong usage, not a silent replacement."""

    def __call__(self, parser: argparse.ArgumentParser, namespace: argparse.Namespace, values: Any,
                 option_string: Optional[str] = None) -> None:
        seen = getattr(namespace, "_given", set())
        if self.dest in seen:
            parser.error(f"{option_string} is given twice; each option may be given once")
        seen.add(self.dest)
        namespace._given = seen
        setattr(namespace, self.dest, self.const if self.nargs == 0 else values)


def _parser() -> argparse.ArgumentParser:
    statuses = ", ".join(f"{status} {meaning}" for status, meaning in EXIT_STATUSES.items())
    parser = _Parser(prog=_PROGRAM,
                     description="Runs the Skin command on a scene file or OBJ sections through the "
                                 "veldamo library and writes the skin as OBJ.",
                     epilog=f"Each option at most once; the output may not be the scene file. "
                            f"Exit status: {statuses}. The rules are tsxskin's: docs/tsxskin.md in the "
                            f"source tree.")
    parser.add_argument("scene", metavar="SCENE.json|SECTIONS.obj", help="a scene file, or OBJ sections")
    parser.add_argument("--obj", metavar="OUT.obj", action=_Once,
                        help="write the skin here (as tsxskin --obj does)")
    parser.add_argument("--apply-axes-rotation", action=_Once, nargs=0, const=True, default=False,
                        help='tick "Apply Rotation of Axes" for the command')
    return parser


def _same_file(first: str, second: str) -> bool:
    """Two paths name one file: the same file when both exist (through links too), else the same path once
    made absolute and resolved as far as it exists."""
    try:
        if os.path.exists(first) and os.path.exists(second):
            return os.path.samefile(first, second)
    except OSError:
        pass
    return os.path.realpath(os.path.abspath(first)) == os.path.realpath(os.path.abspath(second))


def _say(text: str) -> None:
    print(f"veldamo: {text}", file=sys.stderr)


def _remove_earlier(path: Optional[str], why: str) -> None:
    """Removes a file an earlier run left at ``path``, saying so, so that it cannot pass for this run's."""
    if path is None or not os.path.isfile(path):
        return
    try:
        os.remove(path)
        _say(f"{why}; removed the earlier file {path}")
    except OSError as error:
        _say(f"{why}, but the earlier file {path} cannot be removed: {error.strerror}")


def _reason(error: BaseException) -> str:
    if isinstance(error, OSError) and error.strerror:
        return error.strerror
    return str(error)


def _run(scene_path: str, obj_path: Optional[str], apply_axes_rotation: bool) -> int:
    try:
        scene = Scene.load(scene_path)
    except (SceneFileError, OSError) as error:
        _say(str(error) if isinstance(error, SceneFileError) else f"{scene_path}: {_reason(error)}")
        _remove_earlier(obj_path, "the scene was not read")
        return BAD_SCENE
    with scene:
        try:
            skin = scene.skin(apply_axes_rotation=apply_axes_rotation)
        except SkinError as error:
            for message in error.report.messages if error.report is not None else ():
                print(f"{message.kind}: {message.text}", file=sys.stderr)
            if error.conversion_failure:
                print(f"error: {error.message}", file=sys.stderr)
            _remove_earlier(obj_path, "no skin was made")
            return CONVERSION_FAILURE if error.conversion_failure else ERROR_REPORTED
    for message in skin.report.messages:
        print(f"{message.kind}: {message.text}", file=sys.stderr)
    if obj_path is not None:
        try:
            skin.write_obj(obj_path)
        except OSError as error:
            _say(f"cannot write the OBJ {obj_path}: {_reason(error)}")
            return CANT_WRITE
    return SKIN_MADE


def main(argv: Optional[Sequence[str]] = None) -> int:
    """The command line; gives the exit status."""
    arguments = _parser().parse_args(None if argv is None else list(argv))
    obj_path: Optional[str] = arguments.obj
    if obj_path is not None and _same_file(obj_path, arguments.scene):
        _parser().error(f"the OBJ output {obj_path} is the scene file itself")
    try:
        return _run(arguments.scene, obj_path, arguments.apply_axes_rotation)
    except ImportError as error:  # LibraryNotFoundError, LibraryVersionError, a library that cannot load
        text = str(error)
        print(text if text.startswith("veldamo: ") else f"veldamo: {text}", file=sys.stderr)
        _remove_earlier(obj_path, "the skin library cannot be used")
        return NO_LIBRARY
    except MemoryError:
        _say("out of memory")
        _remove_earlier(obj_path, "the run ended before its output was written")
        return INTERNAL_FAULT
    except Exception as error:  # a fault of the library or of this package: one line, not a traceback
        _say(f"internal fault: {type(error).__name__}: {error}")
        _remove_earlier(obj_path, "the run ended before its output was written")
        return INTERNAL_FAULT


if __name__ == "__main__":
    sys.exit(main())
