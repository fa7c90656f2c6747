#!/bin/sh
# tsxhost's redraw time with a large skin (default 1001 x 1001), at rest and while moving; a figure for
# people, not a test:  bench/host-redraw.sh [SECTIONS RING_SIZE]
# Needs the native build's write_bench_scene_file and the windows preset's tsxhost (built here when missing).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
[ -x build/native/bench/write_bench_scene_file ] || { cmake --preset native >/dev/null; cmake --build build/native --target write_bench_scene_file; }
[ -f build/windows/build.ninja ] || cmake --preset windows >/dev/null
cmake --build build/windows --target tsxhost HostProbe
exec scripts/wine-run.sh "$root/build/windows/wineprefix" --unix python3 "$root/bench/host_redraw.py" "$@"
