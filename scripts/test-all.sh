#!/usr/bin/env bash
# Builds and runs every test: native (plain and under ASan+UBSan), the short fuzzing run, the real
# plug-in under Wine, the skin library for 64-bit Windows under Wine, and the Blender add-on in Blender
# (headless, then its window on a virtual X screen). Installs what it needs first.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=$(nproc)

"$root/scripts/install-native-deps.sh"

echo "== native"
cmake --preset native
cmake --build build/native -j "$jobs"
ctest --test-dir build/native --output-on-failure -j "$jobs"

echo "== native under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake --preset native-sanitize
cmake --build build/native-sanitize -j "$jobs"
ctest --test-dir build/native-sanitize --output-on-failure -j "$jobs"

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
echo "all tests passed"
