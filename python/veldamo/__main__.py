"""``python -m veldamo SCENE.json|SECTIONS.obj [--obj OUT.obj] [--apply-axes-rotation]``

Runs one Skin command on a scene file or on OBJ sections through the library, prints every message the
command shows to standard error as ``error: TEXT`` or ``info: TEXT``, and writes the skin as OBJ (the
bytes ``tsxskin --obj`` writes). Exit status as tsxskin's: 0 skin made, 1 an error was reported,
2 conversion failure, 64 wrong usage, 65 unreadable scene or OBJ file, 73 the OBJ could not be written.
"""

from __future__ import annotations

import argparse
import sys
from typing import List, NoReturn, Optional

from . import Scene, SceneFileError, SkinError

SKIN_MADE, ERROR_REPORTED, CONVERSION_FAILURE, WRONG_USAGE, BAD_SCENE, CANT_WRITE = 0, 1, 2, 64, 65, 73


class _Parser(argparse.ArgumentParser):
    def error(self, message: str) -> NoReturn:
        self.print_usage(sys.stderr)
        self.exit(WRONG_USAGE, f"{self.prog}: {message}\n")


def _parser() -> argparse.ArgumentParser:
    parser = _Parser(prog="python -m veldamo",
                     description="Runs the Skin command on a scene file or OBJ sections through the "
                                 "veldamo library and writes the skin as OBJ.")
    parser.add_argument("scene", metavar="SCENE.json|SECTIONS.obj", help="a scene file, or OBJ sections")
    parser.add_argument("--obj", metavar="OUT.obj", help="write the skin here (as tsxskin --obj does)")
    parser.add_argument("--apply-axes-rotation", action="store_true",
                        help='tick "Apply Rotation of Axes" for the command')
    return parser


def main(argv: Optional[List[str]] = None) -> int:
    """The command line; gives the exit status."""
    arguments = _parser().parse_args(argv)
    try:
        scene = Scene.load(arguments.scene)
    except SceneFileError as error:
        print(f"veldamo: {error}", file=sys.stderr)
        return BAD_SCENE
    with scene:
        try:
            skin = scene.skin(apply_axes_rotation=arguments.apply_axes_rotation)
        except SkinError as error:
            for message in error.report.messages if error.report is not None else ():
                print(f"{message.kind}: {message.text}", file=sys.stderr)
            if error.conversion_failure:
                print(f"error: {error.message}", file=sys.stderr)
                return CONVERSION_FAILURE
            return ERROR_REPORTED
    for message in skin.report.messages:
        print(f"{message.kind}: {message.text}", file=sys.stderr)
    if arguments.obj is not None:
        try:
            skin.write_obj(arguments.obj)
        except OSError as error:
            print(f"veldamo: cannot write OBJ {arguments.obj}: {error}", file=sys.stderr)
            return CANT_WRITE
    return SKIN_MADE


if __name__ == "__main__":
    sys.exit(main())
