#!/usr/bin/env bash
# Skin Sections against Bridge Edge Loops inside Blender (bench/blender_skin_bench.py), with the add-on
# installed from its zip into a temporary user scripts folder.
# Usage: bench/blender-skin.sh [SECTIONS RING_SIZE [RUNS]]   (1001 1001 5 by default)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
zip=$("$root/scripts/package-blender-addon.sh")
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/scripts" "$home/config"
export BLENDER_USER_SCRIPTS="$home/scripts" BLENDER_USER_CONFIG="$home/config"
unset VELDAMO_SKIN_LIBRARY
blender -b --factory-startup --python-exit-code 1 \
  --python-expr "import bpy; bpy.ops.preferences.addon_install(filepath='$zip'); bpy.ops.preferences.addon_enable(module='veldamo_skin')" \
  --python "$root/bench/blender_skin_bench.py" -- --sections "${1:-1001}" --ring "${2:-1001}" --runs "${3:-5}"
