"""``python -m veldamo`` under tsxskin's rules: the same exit statuses, the input never an output, an option
given once, a file an earlier run left never passing for this run's, and a library that cannot be used
told in one line with a status of its own."""

from __future__ import annotations

import os
import re
import shutil
import subprocess
import sys
from pathlib import Path
from typing import Dict, List, Optional

import pytest

import veldamo
from veldamo import __main__ as command
from conftest import EXAMPLES, tsxskin_path

EARLIER = b"an earlier run's OBJ\n"


def environment(**changes: str) -> Dict[str, str]:
    return {**os.environ, "PYTHONPATH": str(Path(veldamo.__file__).parent.parent), **changes}


def run(arguments: List[str], folder: Path, **changes: str) -> subprocess.CompletedProcess:
    return subprocess.run([sys.executable, "-m", "veldamo", *arguments], capture_output=True, text=True,
                          cwd=folder, env=environment(**changes))


@pytest.fixture
def work(tmp_path: Path) -> Path:
    """A folder with a scene, a broken scene, an error scene, a conversion failure and an earlier OBJ."""
    shutil.copy(EXAMPLES / "vase.json", tmp_path / "vase.json")
    shutil.copy(EXAMPLES / "errors" / "vertex-count-mismatch.json", tmp_path / "mismatch.json")
    shutil.copy(EXAMPLES / "errors" / "conversion-failure.json", tmp_path / "conversion.json")
    (tmp_path / "broken.json").write_text('{"nodes": [', "utf-8")
    (tmp_path / "out.obj").write_bytes(EARLIER)
    (tmp_path / "vase-link.json").symlink_to("vase.json")
    return tmp_path


# arguments, status, what becomes of the earlier out.obj ("kept", "removed", "replaced"), a text standard
# error holds
RUNS = [
    ("skin-made", ["vase.json", "--obj", "out.obj"], 0, "replaced", None),
    ("error-reported", ["mismatch.json", "--obj", "out.obj"], 1, "removed", "no skin was made; removed"),
    ("conversion-failure", ["conversion.json", "--obj", "out.obj"], 2, "removed", "no skin was made; removed"),
    ("malformed-scene", ["broken.json", "--obj", "out.obj"], 65, "removed", "the scene was not read; removed"),
    ("missing-scene", ["missing.json", "--obj", "out.obj"], 65, "removed", "missing.json: No such file"),
    ("folder-as-scene", [".", "--obj", "out.obj"], 65, "removed", "Is a directory"),
    ("obj-is-the-scene", ["vase.json", "--obj", "vase.json"], 64, "kept", "is the scene file itself"),
    ("obj-is-the-scene-by-a-link", ["vase.json", "--obj", "vase-link.json"], 64, "kept", "the scene file itself"),
    ("obj-is-the-scene-by-another-path", ["vase.json", "--obj", "./sub/../vase.json"], 64, "kept",
     "the scene file itself"),
    ("obj-twice", ["vase.json", "--obj", "a.obj", "--obj", "out.obj"], 64, "kept", "--obj is given twice"),
    ("option-twice", ["vase.json", "--apply-axes-rotation", "--obj", "out.obj", "--apply-axes-rotation"], 64,
     "kept", "--apply-axes-rotation is given twice"),
    ("option-as-value", ["vase.json", "--obj", "--apply-axes-rotation"], 64, "kept", "expected one argument"),
    ("obj-not-written", ["vase.json", "--obj", "no-folder/out.obj"], 73, "kept", "cannot write the OBJ"),
    ("library-missing", ["vase.json", "--obj", "out.obj"], 69, "removed", "which is not a file"),
    ("library-broken", ["vase.json", "--obj", "out.obj"], 69, "removed", "cannot be loaded"),
]


@pytest.mark.parametrize("name, arguments, status, earlier, told", RUNS, ids=[row[0] for row in RUNS])
def test_command_line_under_tsxskins_rules(name: str, arguments: List[str], status: int, earlier: str,
                                           told: Optional[str], work: Path) -> None:
    (work / "sub").mkdir()
    changes = {}
    if name == "library-missing":
        changes["VELDAMO_SKIN_LIBRARY"] = str(work / "nowhere.so")
    elif name == "library-broken":
        (work / "broken.so").write_text("not a shared object", "ascii")
        changes["VELDAMO_SKIN_LIBRARY"] = str(work / "broken.so")
    before = {path.name: path.read_bytes() for path in work.iterdir() if path.is_file()}
    result = run(arguments, work, **changes)
    assert result.returncode == status, result.stderr
    assert "Traceback" not in result.stderr
    if told is not None:
        assert told in result.stderr
    out = work / "out.obj"
    if earlier == "kept":
        assert out.read_bytes() == EARLIER
    elif earlier == "removed":
        assert not out.exists()
    else:
        assert out.read_bytes().startswith(b"v ")
    # No other file was written or changed, and the scene is as it was.
    after = {path.name: path.read_bytes() for path in work.iterdir() if path.is_file()}
    after.pop("out.obj", None), before.pop("out.obj")
    assert after == before


def test_a_scene_named_like_an_option_follows_two_dashes(work: Path) -> None:
    shutil.copy(work / "vase.json", work / "-vase.json")
    result = run(["--obj", "out.obj", "--", "-vase.json"], work)
    assert result.returncode == 0, result.stderr
    assert (work / "out.obj").read_bytes().startswith(b"v ")


def exit_statuses(text: str) -> Dict[int, str]:
    """The statuses and their meanings of an "Exit status: 0 skin made, 1 ..." sentence."""
    sentence = re.search(r"Exit status: (.*?)\.(?:\s|$)", " ".join(text.split()))
    assert sentence, text
    return {int(status): meaning for status, meaning in re.findall(r"(\d+) (.*?)(?:, (?=\d)|$)", sentence.group(1))}


def test_the_exit_statuses_are_tsxskins_and_one_of_its_own() -> None:
    tool = subprocess.run([str(tsxskin_path()), "--help"], capture_output=True, text=True)
    assert tool.returncode == 0, tool.stderr
    theirs = exit_statuses(tool.stdout)
    help_text = run(["--help"], Path.cwd())
    assert help_text.returncode == 0
    ours = exit_statuses(help_text.stdout)
    assert ours == command.EXIT_STATUSES
    assert len(theirs) >= 7 and {status: ours.get(status) for status in theirs} == theirs
    assert set(ours) - set(theirs) == {command.NO_LIBRARY}
