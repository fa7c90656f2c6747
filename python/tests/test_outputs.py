"""Outputs that are no regular file: a pipe named by its descriptor is written directly, as a file is."""

from __future__ import annotations

import os
import sys
import threading
from pathlib import Path

import pytest

import veldamo

from conftest import EXAMPLES

pytestmark = pytest.mark.skipif(sys.platform == "win32", reason="no descriptor paths on Windows")


def through_pipe(form: str, write) -> bytes:
    """What ``write(path)`` puts into a pipe named by ``form`` (such as "/dev/fd/{}") of its writing end,
    read while it writes; the writing end must still be open afterwards."""
    reader, writer = os.pipe()
    chunks = []
    drain = threading.Thread(target=lambda: chunks.extend(iter(lambda: os.read(reader, 1 << 16), b"")))
    drain.start()
    try:
        write(form.format(writer))
        os.fstat(writer)  # still open: the module wrote through a copy of it
    finally:
        os.close(writer)
        drain.join()
        os.close(reader)
    return b"".join(chunks)


@pytest.mark.parametrize("form", ["/dev/fd/{}", "/proc/self/fd/{}"])
def test_a_pipe_gets_the_obj_and_the_scene_whole(tmp_path: Path, form: str) -> None:
    scene = veldamo.Scene.load(EXAMPLES / "vase.json")
    skin = scene.skin()
    skin.write_obj(tmp_path / "skin.obj")
    assert through_pipe(form, skin.write_obj) == (tmp_path / "skin.obj").read_bytes()
    scene.save(tmp_path / "scene.json")
    assert through_pipe(form, scene.save) == (tmp_path / "scene.json").read_bytes()
    assert sorted(p.name for p in tmp_path.iterdir()) == ["scene.json", "skin.obj"]
