#!/usr/bin/env bash
# Makes the pictures and audits of the README's tour with the tool itself.
# Usage: docs/make-tour.sh [path to tsxskin]   (default: build/native/tools/tsxskin)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tsxskin=${1:-$root/build/native/tools/tsxskin}
out=$root/docs/tour
mkdir -p "$out"
cd "$root/examples"

# Each example: its picture and its readable audit (standard output of --audit). The tool's own exit
# status tells whether a skin was made; an error example is pictured on purpose.
for example in vase.json twisted.json nudged-ring.json flipped.json bottle.obj errors/vertex-count-mismatch.json; do
  name=$(basename "${example%.*}")
  "$tsxskin" "$example" --audit --png "$out/$name.png" >"$out/$name.audit.txt" 2>/dev/null || true
done
echo "wrote $(ls "$out" | wc -l) files to docs/tour"
