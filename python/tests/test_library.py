"""Finding the library, and telling where it looked when it finds none; versions."""

from __future__ import annotations

import os
import shutil
import subprocess
import sys
from pathlib import Path

import pytest

import veldamo

PROBE = "import veldamo\ntry:\n    veldamo.library_version()\nexcept veldamo.LibraryNotFoundError as e:\n" \
        "    print(e)\n    raise SystemExit(3)\n"


def copy_package(tmp_path: Path) -> Path:
    """A copy of the package with no library beside it and no checkout around it."""
    copy = tmp_path / "site" / "veldamo"
    shutil.copytree(Path(veldamo.__file__).parent, copy,
                    ignore=shutil.ignore_patterns("*.so", "*.dll", "_lib", "__pycache__"))
    return copy


def run_copy(tmp_path: Path, environment: dict) -> subprocess.CompletedProcess:
    """Runs the probe on a copy of the package."""
    copy = copy_package(tmp_path)
    env = {key: value for key, value in os.environ.items() if key not in ("VELDAMO_SKIN_LIBRARY", "PYTHONPATH")}
    env.update(environment, PYTHONPATH=str(copy.parent))
    return subprocess.run([sys.executable, "-c", PROBE], capture_output=True, text=True, env=env)


def test_no_library_anywhere_lists_every_place_looked_at(tmp_path: Path) -> None:
    run = run_copy(tmp_path, {})
    assert run.returncode == 3, run.stderr
    assert str(tmp_path / "site" / "veldamo" / "libveldamo_skin.so") in run.stdout
    assert "VELDAMO_SKIN_LIBRARY is not set" in run.stdout
    # A package outside a checkout looks nowhere but in itself.
    assert "build" not in run.stdout.split("Looked for:")[1].split("(and")[0]


def test_a_named_library_that_is_missing_is_told(tmp_path: Path) -> None:
    run = run_copy(tmp_path, {"VELDAMO_SKIN_LIBRARY": str(tmp_path / "nowhere.so")})
    assert run.returncode == 3, run.stderr
    assert f"VELDAMO_SKIN_LIBRARY names {tmp_path / 'nowhere.so'}, which is not a file" in run.stdout


def test_a_missing_named_library_is_told_even_beside_the_packages_own(tmp_path: Path) -> None:
    copy = copy_package(tmp_path)
    shutil.copy(veldamo.library_path(), copy / "libveldamo_skin.so")
    probe = subprocess.run([sys.executable, "-c", PROBE], capture_output=True, text=True,
                           env={**os.environ, "PYTHONPATH": str(copy.parent),
                                "VELDAMO_SKIN_LIBRARY": str(tmp_path / "nowhere.so")})
    assert probe.returncode == 3, probe.stderr
    assert "which is not a file" in probe.stdout


@pytest.mark.parametrize("named", [False, True])
def test_the_named_library_wins_over_the_packages_own(tmp_path: Path, named: bool) -> None:
    copy = copy_package(tmp_path)
    shutil.copy(veldamo.library_path(), copy / "libveldamo_skin.so")
    other = tmp_path / "elsewhere" / "libveldamo_skin.so"
    other.parent.mkdir()
    shutil.copy(veldamo.library_path(), other)
    env = {key: value for key, value in os.environ.items() if key != "VELDAMO_SKIN_LIBRARY"}
    env["PYTHONPATH"] = str(copy.parent)
    if named:
        env["VELDAMO_SKIN_LIBRARY"] = str(other)
    run = subprocess.run([sys.executable, "-c", "import veldamo; print(veldamo.library_path())"],
                         capture_output=True, text=True, env=env)
    assert run.returncode == 0, run.stderr
    assert run.stdout.strip() == str(other if named else copy / "libveldamo_skin.so")


def test_versions() -> None:
    assert veldamo.library_version() == veldamo.__version__
    assert veldamo._library.library().vs_abi_version() == veldamo._library.ABI_VERSION
