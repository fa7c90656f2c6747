#!/usr/bin/env bash
# Makes (once) the virtual environment of the project's Python packages, build/python-env, with the
# packages of python/requirements-dev.txt from PyPI, and prints its interpreter's path. A warm run, whose
# environment already holds exactly those packages, installs nothing.
#
# The environment is made with the python3 first on PATH when that one has venv and pip, else with
# Debian's (python3-venv installed when missing). VELDAMO_PYTHON_ENV names another folder for it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
env_dir=${VELDAMO_PYTHON_ENV:-$root/build/python-env}
requirements=$root/python/requirements-dev.txt
stamp=$env_dir/.requirements
python=$env_dir/bin/python

if [ -x "$python" ] && [ -f "$stamp" ] && cmp -s "$requirements" "$stamp" && "$python" -c "" 2>/dev/null; then
  echo "$python"
  exit 0
fi

can_make_env() { "$1" -c "import venv, ensurepip" >/dev/null 2>&1; }
base=
if command -v python3 >/dev/null && can_make_env python3; then
  base=$(command -v python3)
else
  "$root/scripts/install-packages.sh" python3 python3-venv >&2
  base=/usr/bin/python3
fi

echo "== making the Python environment $env_dir with $base ($("$base" --version 2>&1))" >&2
rm -rf "$env_dir"
"$base" -m venv "$env_dir" >&2
"$python" -m pip install -q --upgrade pip >&2
"$python" -m pip install -q -r "$requirements" >&2
cp "$requirements" "$stamp"
echo "$python"
