#!/usr/bin/env bash
# The add-on in Debian's Blender, headless: packs the zip, installs it through Blender's add-on installer
# into a temporary user scripts folder (nothing reaches the machine's Blender configuration) and runs
# test_addon.py. Needs build/native/tools/tsxskin (the native build).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
tsxskin=${VELDAMO_TSXSKIN:-$root/build/native/tools/tsxskin}
[ -x "$tsxskin" ] || { echo "run-tests: $tsxskin is missing (build the native preset)" >&2; exit 1; }

zip=$("$root/scripts/package-blender-addon.sh")
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/scripts" "$home/config"
export BLENDER_USER_SCRIPTS="$home/scripts" BLENDER_USER_CONFIG="$home/config" TMPDIR="$home"
unset VELDAMO_SKIN_LIBRARY  # the add-on must find the library it carries

blender -b --factory-startup --python-exit-code 1 --python "$root/tests/blender/test_addon.py" -- \
  --zip "$zip" --tsxskin "$tsxskin" --examples "$root/examples"
