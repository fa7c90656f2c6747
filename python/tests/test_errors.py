"""Every scene of examples/errors/ raises SkinError with its code and the command's own message."""

from __future__ import annotations

import numpy as np
import pytest

import veldamo
from conftest import EXAMPLES, ERROR_EXAMPLES

VLX_06 = 'VLX : 06 - Direction of Z Axis is changed. Can not use "Apply Rotation of Axis".'

# file, option, code (None: the conversion failure), message
CASES = [
    ("no-selection.json", False, -1001, "VLX : 01 - No object selected."),
    ("not-a-group.json", False, -1002, "VLX : 02 - This is unsuitable object for skin."),
    ("empty-group.json", False, -1002, "VLX : 02 - This is unsuitable object for skin."),
    ("one-face.json", False, -1002, "VLX : 02 - This is unsuitable object for skin."),
    ("other-object.json", False, -1002, "VLX : 02 - This is unsuitable object for skin."),
    ("too-many-sections.json", False, -1003, "VLX : 03 - This is unsuitable grouping for skin."),
    ("vertex-count-mismatch.json", False, -1004, "VLX : 04 - Each section must have the same number of vertices."),
    ("two-vertex-sections.json", False, -1005, "VLX : 05 - Can not make cylinder primitive."),
    ("z-axis-turned.json", True, -1006, VLX_06),
    ("conversion-failure.json", False, None, "'3000000000' は整数ではありません"),
]


def test_every_error_example_has_a_case() -> None:
    assert sorted(path.name for path in ERROR_EXAMPLES) == sorted(case[0] for case in CASES)


@pytest.mark.parametrize("name, apply_axes_rotation, code, message", CASES, ids=[case[0] for case in CASES])
def test_error_example_raises_its_message(name: str, apply_axes_rotation: bool, code: int, message: str) -> None:
    with veldamo.Scene.load(EXAMPLES / "errors" / name) as scene:
        with pytest.raises(veldamo.SkinError) as caught:
            scene.skin(apply_axes_rotation=apply_axes_rotation)
    error = caught.value
    assert (error.code, error.message, str(error)) == (code, message, message)
    assert error.conversion_failure == (code is None)
    report = error.report
    assert (report.outstanding_blocks, report.host_faults) == (0, ())
    if code is None:
        assert report.conversion_failure == message and report.messages == ()
        assert report.last_error_code == 0
    else:
        assert report.messages == (veldamo.Message("error", message),)
        assert report.last_error_code == code and report.conversion_failure is None


@pytest.mark.parametrize("sections, code", [
    ([], -1002),                                                   # an empty group
    ([np.zeros((0, 3))], -1002),                                   # a section without vertices
    ([np.eye(3), np.eye(3)[:2]], -1004),                           # differing vertex counts
    (np.zeros((1002, 3, 3), dtype=np.float32), -1003),             # more sections than the command takes
    ([np.zeros((1002, 3))], -1002),                                # more ring vertices than it takes
], ids=["no-sections", "empty-section", "count-mismatch", "1002-sections", "1002-vertices"])
def test_sections_the_command_refuses_raise_its_message(sections: object, code: int) -> None:
    with pytest.raises(veldamo.SkinError) as caught:
        veldamo.skin(sections)
    assert caught.value.code == code
    assert caught.value.report.outstanding_blocks == 0
