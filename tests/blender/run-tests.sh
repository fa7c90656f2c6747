#!/usr/bin/env bash
# The add-on in Blender, headless, on every release tested: Debian's Blender 3.4 (installed as a legacy
# add-on) and Blender as a Python module (bpy from PyPI) of 4.2 LTS, 4.5 LTS, 5.0 and 5.3, each in its
# own virtual environment under build/bpy/ (tests/blender/bpy-env.sh), installed as an extension after
# Blender's own validation of the zip. The zip is made once. Every run installs into a temporary user
# folder, so nothing reaches the machine's Blender configuration. Blender 5.1 and later need Python 3.13:
# without one on the machine, 5.3 is said to be not tested and skipped.
# Needs build/native/tools/tsxskin (the native build).
# VELDAMO_BPY_RELEASES overrides the module releases ("" for Debian's Blender alone).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
tsxskin=${VELDAMO_TSXSKIN:-$root/build/native/tools/tsxskin}
[ -x "$tsxskin" ] || { echo "run-tests: $tsxskin is missing (build the native preset)" >&2; exit 1; }
releases=${VELDAMO_BPY_RELEASES-4.2.23 4.5.18 5.0.1 5.3.1}

zip=$("$root/scripts/package-blender-addon.sh")
unset VELDAMO_SKIN_LIBRARY  # the add-on must find the library it carries
arguments=(-- --zip "$zip" --tsxskin "$tsxskin" --examples "$root/examples")

in_fresh_user_folder() {  # command...: runs it with every Blender user folder in a new temporary one
  local home status=0
  home=$(mktemp -d)
  mkdir -p "$home/scripts" "$home/config" "$home/extensions"
  BLENDER_USER_RESOURCES="$home" BLENDER_USER_SCRIPTS="$home/scripts" BLENDER_USER_CONFIG="$home/config" \
    BLENDER_USER_EXTENSIONS="$home/extensions" TMPDIR="$home" "$@" || status=$?
  rm -rf "$home"
  return $status
}

echo "== Debian's Blender: $(blender --version 2>/dev/null | head -n 1)"
in_fresh_user_folder blender -b --factory-startup --python-exit-code 1 \
  --python "$root/tests/blender/test_addon.py" "${arguments[@]}"

for release in $releases; do
  status=0
  python=$("$root/tests/blender/bpy-env.sh" "$release") || status=$?
  if [ "$status" = 2 ]; then  # a release for a Python this machine lacks (said above): not tested here
    echo "== Blender $release: NOT TESTED"
    continue
  fi
  [ "$status" = 0 ] || exit "$status"
  echo "== Blender $release as a Python module"
  validator=$(find "$(dirname "$python")/.." -path '*/addons_core/bl_pkg/cli/blender_ext.py' | head -n 1)
  [ -n "$validator" ] || { echo "run-tests: bpy $release has no extension validator" >&2; exit 1; }
  # Blender's own checks of an extension's zip (blender -c extension validate); first that they catch a
  # manifest Blender refuses (an id with a space), then the zip itself.
  broken="$(mktemp -d)/broken.zip"
  "$python" - "$zip" "$broken" <<'PYTHON'
import sys
import zipfile

with zipfile.ZipFile(sys.argv[1]) as given, zipfile.ZipFile(sys.argv[2], "w") as broken:
    for item in given.infolist():
        data = given.read(item)
        if item.filename.endswith("blender_manifest.toml"):
            data = data.replace(b'id = "veldamo_skin"', b'id = "veldamo skin"')
        broken.writestr(item, data)
PYTHON
  if "$python" "$validator" validate "$broken" >/dev/null 2>&1; then
    echo "run-tests: Blender $release's validator passed a manifest with a broken id" >&2
    exit 1
  fi
  rm -rf "$(dirname "$broken")"
  "$python" "$validator" validate "$zip"
  in_fresh_user_folder "$python" "$root/tests/blender/test_addon.py" "${arguments[@]}"
done
