#!/usr/bin/env bash
# Skin Sections against Bridge Edge Loops inside Blender (bench/blender_skin_bench.py), with the add-on
# installed from its zip into a temporary user scripts folder; in Blender's window on a virtual X
# screen, so that both operators make their undo steps as a click does, then in background mode.
# Usage: bench/blender-skin.sh [SECTIONS RING_SIZE [RUNS]]   (1001 1001 5 by default)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
zip=$("$root/scripts/package-blender-addon.sh")
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/scripts" "$home/config"
export BLENDER_USER_SCRIPTS="$home/scripts" BLENDER_USER_CONFIG="$home/config" TMPDIR="$home"
unset VELDAMO_SKIN_LIBRARY
install="import bpy; bpy.ops.preferences.addon_install(filepath='$zip'); bpy.ops.preferences.addon_enable(module='veldamo_skin')"
size=(--sections "${1:-1001}" --ring "${2:-1001}" --runs "${3:-5}")
LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1280x800x24" blender --factory-startup --python-exit-code 1 \
  --python-expr "$install" --python "$root/bench/blender_skin_bench.py" -- "${size[@]}" 2>&1 | grep -v '^$'
blender -b --factory-startup --python-exit-code 1 \
  --python-expr "$install" --python "$root/bench/blender_skin_bench.py" -- "${size[@]}" 2>&1 | grep -v '^$'

