#!/usr/bin/env bash
# Blender as a Python module (bpy from PyPI) of one release, in its own virtual environment under
# build/bpy/RELEASE, made on first use and reused while it holds that release. Prints the environment's
# python. Usage: tests/blender/bpy-env.sh RELEASE   (for instance 4.2.23)
# Blender 4.2 to 5.0 run on Python 3.11 (python3); 5.1 and later on Python 3.13, looked for as python3.13
# and then among pyenv's Pythons. VELDAMO_BPY_PYTHON names the interpreter instead. Exits with status 2
# when the release needs a Python this machine does not have.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
release=${1:?usage: bpy-env.sh RELEASE}
env="$root/build/bpy/$release"
if [ -x "$env/bin/python" ] && [ "$(cat "$env/.release" 2>/dev/null)" = "$release" ]; then
  echo "$env/bin/python"
  exit 0
fi

needs=3.11
case "$release" in
  4.*|5.0.*) ;;
  *) needs=3.13 ;;
esac
python=${VELDAMO_BPY_PYTHON:-}
if [ -z "$python" ]; then
  for candidate in python3 "python$needs"; do
    if command -v "$candidate" >/dev/null 2>&1 &&
       [ "$("$candidate" -c 'import sys; print("%d.%d" % sys.version_info[:2])' 2>/dev/null)" = "$needs" ]; then
      python=$(command -v "$candidate")
      break
    fi
  done
fi
if [ -z "$python" ] && command -v pyenv >/dev/null 2>&1; then
  installed=$(pyenv versions --bare 2>/dev/null | grep -E "^${needs//./\\.}(\.[0-9]+)?$" | tail -n 1 || true)
  [ -n "$installed" ] && python=$(PYENV_VERSION=$installed pyenv which "python$needs" 2>/dev/null || true)
fi
if [ -z "$python" ]; then
  echo "bpy-env: Blender $release needs Python $needs, which this machine does not have" >&2
  exit 2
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
