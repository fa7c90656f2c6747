"""Shared fixtures: the repository's examples and tsxskin's outputs for them, to compare the module with.

tsxskin is found through the environment variable VELDAMO_TSXSKIN, else in the checkout's native build.
"""

from __future__ import annotations

import json
import os
import subprocess
from dataclasses import dataclass
from pathlib import Path
from typing import Any, Dict, List, Optional

import numpy as np
import pytest

ROOT = Path(__file__).resolve().parents[2]
EXAMPLES = ROOT / "examples"
SKIN_EXAMPLES = sorted(EXAMPLES.glob("*.json")) + [EXAMPLES / "bottle.obj"]
ERROR_EXAMPLES = sorted((EXAMPLES / "errors").glob("*.json"))


@dataclass
class ToolRun:
    """What tsxskin did with one scene: its exit status, the OBJ bytes (None when no skin) and the report."""

    status: int
    obj: Optional[bytes]
    report: Dict[str, Any]


def tsxskin_path() -> Path:
    named = os.environ.get("VELDAMO_TSXSKIN")
    return Path(named) if named else ROOT / "build" / "native" / "tools" / "tsxskin"


def run_tsxskin(scene: Path, apply_axes_rotation: bool, work: Path, report: bool = True) -> ToolRun:
    """tsxskin on ``scene``; without ``report`` the run writes the OBJ alone (its report is {})."""
    tool = tsxskin_path()
    if not tool.is_file():
        pytest.fail(f"tsxskin not found at {tool}: build the native preset or set VELDAMO_TSXSKIN")
    obj, report_path = work / "tool.obj", work / "tool.report.json"
    command = [str(tool), str(scene), "--obj", str(obj)] + (["--report", str(report_path)] if report else [])
    if apply_axes_rotation:
        command.append("--apply-axes-rotation")
    status = subprocess.run(command, capture_output=True).returncode
    return ToolRun(status, obj.read_bytes() if obj.exists() else None,
                   json.loads(report_path.read_text("utf-8")) if report else {})


def parse_obj(data: bytes) -> "tuple[np.ndarray, List[List[int]]]":
    """The vertices (float32, read back exactly from 9 digits) and 0-based faces of an OBJ skin."""
    vertices: List[List[float]] = []
    faces: List[List[int]] = []
    for line in data.decode("ascii").splitlines():
        kind, *fields = line.split()
        if kind == "v":
            vertices.append([float(field) for field in fields])
        elif kind == "f":
            faces.append([int(field) - 1 for field in fields])
    return np.array(vertices, dtype=np.float32).reshape(-1, 3), faces


@pytest.fixture(params=[False, True], ids=["plain", "apply-axes-rotation"])
def apply_axes_rotation(request: pytest.FixtureRequest) -> bool:
    return bool(request.param)
