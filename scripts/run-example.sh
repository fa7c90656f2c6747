#!/usr/bin/env bash
# Builds tsxskin natively and runs the Skin command on a bundled example scene, writing the skin, its report,
# its picture and its audit.
# Usage: scripts/run-example.sh [SCENE.json|SECTIONS.obj] [tsxskin options...]
# Writes build/example/<scene>.obj, .report.json, .png and .audit.txt, and prints where they are.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

# Only what tsxskin itself needs: the compilers, the JSON library, and cairo/pango/Eigen for picture and audit.
"$root/scripts/install-packages.sh" \
  cmake ninja-build g++ pkg-config rapidjson-dev libcairo2-dev libpango1.0-dev libeigen3-dev \
  fonts-dejavu-core

# A build folder of its own, without tests and benchmarks, so that their packages are not needed here.
tool_build=build/example-tool
cmake -S . -B "$tool_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELDAMO_TESTS=OFF -DVELDAMO_BENCH=OFF \
  >/dev/null
cmake --build "$tool_build" --target tsxskin

scene=${1:-examples/vase.json}
shift || true
name=$(basename "$scene")
name=${name%.*}
out=build/example
mkdir -p "$out"
# Only what this run writes is listed: the outputs of an earlier run go first.
rm -f "$out/$name.obj" "$out/$name.report.json" "$out/$name.png" "$out/$name.audit.txt"
status=0
"$tool_build/tools/tsxskin" "$scene" --obj "$out/$name.obj" --report "$out/$name.report.json" \
  --png "$out/$name.png" --audit "$@" >"$out/$name.audit.txt" || status=$?
cat "$out/$name.audit.txt"
echo
echo "tsxskin ($tool_build/tools/tsxskin) exit status $status. Wrote:"
wrote=0
for item in "the skin:   |$name.obj" "the report: |$name.report.json" "the picture:|$name.png" \
  "the audit:  |$name.audit.txt"; do
  file=$out/${item#*|}
  if [ -s "$file" ]; then echo "  ${item%%|*} $file"; wrote=1; fi
done
[ "$wrote" = 1 ] || echo "  nothing"
exit $status
