#!/bin/sh
# Builds the windows-x64 preset (veldamo_skin.dll and its C tests, MinGW-w64 x86-64) and runs its tests
# under 64-bit Wine:  scripts/test-windows-x64.sh [CTEST ARGUMENTS...]
# The library's skins under Wine are compared with those of the native tsxskin: VELDAMO_NATIVE_TSXSKIN
# names it, else build/native/tools/tsxskin is used, and built first when it is not there.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

. "$root/scripts/native-tsxskin.sh"

cmake --preset windows-x64 -DVELDAMO_NATIVE_TSXSKIN="$tsxskin"
. "$root/scripts/build-jobs.sh"
cmake --build --preset windows-x64 -j "$build_jobs"
ctest --test-dir build/windows-x64 --output-on-failure "$@"
