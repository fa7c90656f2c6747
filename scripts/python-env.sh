#!/usr/bin/env bash
# Makes (once) the virtual environment of the project's Python packages, build/python-env, with the
# packages of python/requirements-dev.txt from PyPI, and prints its interpreter's path. A warm run, whose
# environment already holds exactly those packages, installs nothing.
#
# VELDAMO_PYTHON_ENV names another folder for it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
env_dir=${VELDAMO_PYTHON_ENV:-$root/build/python-env}
requirements=$root/python/requirements-dev.txt
stamp=$env_dir/.requirements
python=$env_dir/bin/python

can_make_env() { "$1" -c "import venv, ensurepip" >/dev/null 2>&1; }
# Debian's python3 first (scripts/install-native-deps.sh gives it venv): an interpreter that every user
# of the machine may run, as the tests that drop to another user need; else the python3 first on PATH;
# else Debian's, with python3-venv installed now.
base=
for candidate in /usr/bin/python3 "$(command -v python3 || true)"; do
  if [ -n "$candidate" ] && [ -x "$candidate" ] && can_make_env "$candidate"; then
    base=$candidate
    break
  fi
done
if [ -z "$base" ]; then
  "$root/scripts/install-packages.sh" python3 python3-venv >&2
  base=/usr/bin/python3
fi
wanted=$(cat "$requirements"; echo "# made with $base")

if [ -x "$python" ] && [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$wanted" ] && "$python" -c "" 2>/dev/null; then
  echo "$python"
  exit 0
fi

echo "== making the Python environment $env_dir with $base ($("$base" --version 2>&1))" >&2
rm -rf "$env_dir"
"$base" -m venv "$env_dir" >&2
"$python" -m pip install -q --upgrade pip >&2
"$python" -m pip install -q -r "$requirements" >&2
echo "$wanted" > "$stamp"
echo "$python"
