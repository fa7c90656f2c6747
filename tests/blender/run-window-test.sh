#!/usr/bin/env bash
# Blender's window on a virtual X screen (Mesa's llvmpipe gives it OpenGL): the add-on from its zip in a
# temporary user scripts folder, Skin Sections on examples/vase.json, a screenshot, undo and redo.
# Then a live skin dragged with the real pointer (its screenshot blender-live.png beside OUT.png), and the
# picture of the option for docs/blender.md (option_picture.py), beside the screenshot.
# Usage: tests/blender/run-window-test.sh [OUT.png]   (build/blender/blender-skin.png by default)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
png=${1:-$root/build/blender/blender-skin.png}
mkdir -p "$(dirname "$png")"
rm -f "$png"
zip=$("$root/scripts/package-blender-addon.sh")
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/scripts" "$home/config"
export BLENDER_USER_SCRIPTS="$home/scripts" BLENDER_USER_CONFIG="$home/config" TMPDIR="$home" LIBGL_ALWAYS_SOFTWARE=1
unset VELDAMO_SKIN_LIBRARY
xvfb-run -a -s "-screen 0 1280x800x24" \
  blender --factory-startup --python-exit-code 1 --window-geometry 0 0 1280 800 \
  --python "$root/tests/blender/window_test.py" -- --zip "$zip" --examples "$root/examples" --png "$png"
[ -s "$png" ] || { echo "run-window-test: no screenshot at $png" >&2; exit 1; }
echo "screenshot: $png"
axes_png=$(dirname "$png")/blender-axes.png
rm -f "$axes_png"
xvfb-run -a -s "-screen 0 1280x800x24" \
  blender --factory-startup --python-exit-code 1 --window-geometry 0 0 1280 800 \
  --python "$root/tests/blender/option_picture.py" -- --zip "$zip" --examples "$root/examples" --png "$axes_png"
[ -s "$axes_png" ] || { echo "run-window-test: no picture at $axes_png" >&2; exit 1; }
echo "picture of the option: $axes_png"
