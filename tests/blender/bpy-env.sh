#!/usr/bin/env bash
# Blender as a Python module (bpy from PyPI) of one release, in its own virtual environment under
# build/bpy/RELEASE, made on first use and reused while it holds that release. Prints the environment's
# python. Usage: tests/blender/bpy-env.sh RELEASE   (for instance 4.2.23)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
release=${1:?usage: bpy-env.sh RELEASE}
python=${VELDAMO_BPY_PYTHON:-python3}
env="$root/build/bpy/$release"
if [ -x "$env/bin/python" ] && [ "$(cat "$env/.release" 2>/dev/null)" = "$release" ]; then
  echo "$env/bin/python"
  exit 0
fi
rm -rf "$env"
"$python" -m venv "$env" >&2
# numpy comes with bpy (the release names the numpy it was built with).
"$env/bin/python" -m pip install --quiet --disable-pip-version-check "bpy==$release" >&2 || {
  echo "bpy-env: bpy $release does not install on $("$python" --version 2>&1)" >&2
  rm -rf "$env"
  exit 1
}
echo "$release" >"$env/.release"
echo "$env/bin/python"
