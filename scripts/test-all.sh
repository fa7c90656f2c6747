#!/usr/bin/env bash
# Builds and runs every test: native (plain and under ASan+UBSan), the short fuzzing run, the real
# plug-in under Wine, the skin library for 64-bit Windows under Wine, and the Blender add-on in Blender
# (headless, then its window on a virtual X screen), then each artefact of the release installed into a
# fresh place and used. Installs what it needs first: Debian's packages, and the Python packages from PyPI
# into build/python-env (made once, reused after).
# CMAKE_BUILD_PARALLEL_LEVEL and CTEST_PARALLEL_LEVEL set the jobs of the builds and of the tests (each by
# default the number of processors).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. "$root/scripts/build-jobs.sh"

"$root/scripts/install-native-deps.sh"
python=$("$root/scripts/python-env.sh")

echo "== native"
cmake --preset native -DVELDAMO_PYTHON="$python"
cmake --build build/native -j "$build_jobs"
ctest --test-dir build/native --output-on-failure -j "$test_jobs"

echo "== native under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake --preset native-sanitize
cmake --build build/native-sanitize -j "$build_jobs"
ctest --test-dir build/native-sanitize --output-on-failure -j "$test_jobs"

# Run through bash, so that a copy which lost its run bit still fuzzes.
echo "== fuzzing (short run)"
bash "$root/scripts/fuzz.sh" --short

echo "== the plug-in under Wine"
"$root/scripts/install-windows-deps.sh"
VELDAMO_NATIVE_TSXSKIN="$root/build/native/tools/tsxskin" "$root/scripts/test-windows.sh"

echo "== the skin library for 64-bit Windows under Wine"
VELDAMO_NATIVE_TSXSKIN="$root/build/native/tools/tsxskin" "$root/scripts/test-windows-x64.sh"

echo "== the Blender add-on in Blender"
"$root/tests/blender/run-tests.sh"
"$root/tests/blender/run-window-test.sh"

echo "== the release's artefacts, each installed into a fresh place and used"
"$root/tests/install/test-release.sh"
echo "all tests passed"
