#!/usr/bin/env bash
# Builds tsxskin natively and runs the Skin command on a bundled example scene.
# Usage: scripts/run-example.sh [SCENE.json] [tsxskin options...]
# Writes build/example/<scene>.obj and build/example/<scene>.report.json.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
"$root/scripts/install-native-deps.sh"
cmake --preset native >/dev/null
cmake --build build/native --target tsxskin
scene=${1:-examples/vase.json}
shift || true
name=$(basename "$scene" .json)
mkdir -p build/example
status=0
build/native/tools/tsxskin "$scene" --obj "build/example/$name.obj" --report "build/example/$name.report.json" "$@" || status=$?
echo "tsxskin exit status $status; wrote build/example/$name.obj (if a skin was made) and build/example/$name.report.json"
exit $status
