#!/usr/bin/env bash
# The Python module beside the library's own command and the native command, in one run: skin_bench's
# Skin/S/R (the command inside the native benchmark), then bench/python_bench.py (veldamo.skin from numpy
# arrays, and vs_skin alone through ctypes) at 10/32, 101/101 and 1001/1001, all with fresh pages.
# Usage: bench/python-bench.sh [BUILD_DIR]   (defaults to build/native; PYTHON names the interpreter)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/native}
# The project's Python environment (numpy), made when missing.
python=${PYTHON:-$("$root/scripts/python-env.sh")}

cmake --build "$build" --target skin_bench veldamo_skin >/dev/null
echo "== the native command (skin_bench, medians of 5)"
"$build/bench/skin_bench" --benchmark_filter='^Skin/' --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true 2>&1 | grep -E 'median|^Run|^CPU'
echo "== the Python module and the library"
VELDAMO_SKIN_LIBRARY="$build/capi/libveldamo_skin.so" PYTHONPATH="$root/python" "$python" "$root/bench/python_bench.py"
