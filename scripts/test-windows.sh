#!/bin/sh
# Builds the windows preset (QD71203.tsx, tsxapi.dll, the test program) and runs its tests under Wine:
#   scripts/test-windows.sh [CTEST ARGUMENTS...]
# The skins made under Wine are compared with those of the native tsxskin: VELDAMO_NATIVE_TSXSKIN names
# it, else build/native/tools/tsxskin is used, and built first when it is not there.
# The skin tests run both with the plug-in's x87 build forced (VELDAMO_FORCE_X87=1, the tests named
# WindowsX87.*) and without; with VELDAMO_FORCE_X87=1 set for this script, every test runs with it.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

. "$root/scripts/native-tsxskin.sh"

# A build folder configured with another compiler than the toolchain file names (an older checkout used the
# posix thread model) is configured afresh: CMake never detects the compiler of a folder again.
fresh=
for compiler_file in build/windows/CMakeFiles/*/CMakeCXXCompiler.cmake; do
  if [ -f "$compiler_file" ] && ! grep -q 'g++-win32"' "$compiler_file"; then
    fresh=--fresh
  fi
done
cmake --preset windows $fresh -DVELDAMO_NATIVE_TSXSKIN="$tsxskin"
. "$root/scripts/build-jobs.sh"
cmake --build --preset windows -j "$build_jobs"
# The suite's tests are registered in its own folder of the build.
ctest --test-dir build/windows/tests/windows --output-on-failure "$@"
