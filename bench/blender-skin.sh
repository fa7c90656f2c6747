#!/usr/bin/env bash
# Skin Sections against Bridge Edge Loops and Blender's own Duplicate inside Blender
# (bench/blender_skin_bench.py), with the add-on installed from its zip into a temporary user folder:
# in Debian's Blender, in its window on a virtual X screen (so that the operators make their undo steps
# as a click does) and in background mode; then in background mode on each Blender release that the
# tests run as a Python module (bpy from PyPI, tests/blender/bpy-env.sh), installed as an extension;
# a release for a Python this machine lacks is left out.
# Usage: bench/blender-skin.sh [SECTIONS RING_SIZE [RUNS]]   (1001 1001 5 by default)
# VELDAMO_BPY_RELEASES overrides the module releases ("" for Debian's Blender alone).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
releases=${VELDAMO_BPY_RELEASES-4.2.23 4.5.18 5.0.1 5.3.1}
zip=$("$root/scripts/package-blender-addon.sh")
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/scripts" "$home/config" "$home/extensions"
export BLENDER_USER_RESOURCES="$home" BLENDER_USER_SCRIPTS="$home/scripts" BLENDER_USER_CONFIG="$home/config" \
  BLENDER_USER_EXTENSIONS="$home/extensions" TMPDIR="$home"
unset VELDAMO_SKIN_LIBRARY
install="import bpy; bpy.ops.preferences.addon_install(filepath='$zip'); bpy.ops.preferences.addon_enable(module='veldamo_skin')"
size=(--sections "${1:-1001}" --ring "${2:-1001}" --runs "${3:-5}")
LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1280x800x24" blender --factory-startup --python-exit-code 1 \
  --python-expr "$install" --python "$root/bench/blender_skin_bench.py" -- "${size[@]}" 2>&1 | grep -v '^$'
blender -b --factory-startup --python-exit-code 1 \
  --python-expr "$install" --python "$root/bench/blender_skin_bench.py" -- "${size[@]}" 2>&1 | grep -v '^$'

for release in $releases; do
  status=0
  python=$("$root/tests/blender/bpy-env.sh" "$release") || status=$?
  [ "$status" = 2 ] && continue  # a release for a Python this machine lacks (said above)
  [ "$status" = 0 ] || exit "$status"
  "$python" - "$zip" "$root/bench/blender_skin_bench.py" "${size[@]}" <<'PYTHON' 2>&1 | grep -v '^$' | grep -v '^STATUS '
import runpy
import sys

import bpy

zip_path, bench = sys.argv[1], sys.argv[2]
# The factory settings, as blender --factory-startup gives them.
bpy.ops.wm.read_factory_settings(use_empty=True)
assert bpy.ops.extensions.package_install_files(filepath=zip_path, repo="user_default",
                                                enable_on_install=True) == {'FINISHED'}
sys.argv = [bench, "--"] + sys.argv[3:]
runpy.run_path(bench, run_name="__main__")
PYTHON
done
