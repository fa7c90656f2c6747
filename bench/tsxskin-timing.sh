#!/usr/bin/env bash
# Times tsxskin on a bench scene file (1001 sections of 1001 vertices by default): reading the scene,
# the Skin command (loading the scene into the host included) and writing the OBJ, each on its own; then
# writing the report and drawing the picture, each on its own.
# Usage: bench/tsxskin-timing.sh [SECTIONS RING_SIZE [BUILD_DIR]]   (BUILD_DIR defaults to build/native)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
sections=${1:-1001}
ring=${2:-1001}
build=${3:-$root/build/native}

cmake --build "$build" --target tsxskin write_bench_scene_file >/dev/null
work="$build/bench/tsxskin-timing"
mkdir -p "$work"
scene="$work/tube-${sections}x${ring}.json"
obj="$work/tube-${sections}x${ring}.obj"

"$build/bench/write_bench_scene_file" "$sections" "$ring" "$scene"
echo "scene: $scene ($(du -m "$scene" | cut -f1) MB)"
for run in 1 2 3; do
  "$build/tools/tsxskin" "$scene" --obj "$obj" --timings
done
echo "obj: $obj ($(du -m "$obj" | cut -f1) MB)"
report="$work/tube-${sections}x${ring}.report.json"
for run in 1 2 3; do
  "$build/tools/tsxskin" "$scene" --report "$report" --timings
done
echo "report: $report ($(du -m "$report" | cut -f1) MB)"
png="$work/tube-${sections}x${ring}.png"
for run in 1 2 3; do
  "$build/tools/tsxskin" "$scene" --png "$png" --timings
done
echo "picture: $png"
