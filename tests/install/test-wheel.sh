#!/usr/bin/env bash
# Installs the wheel into a new virtual environment with the numpy asked for, and runs the module's
# tests there against the installed package (not the source tree's), from a folder outside the tree,
# with VELDAMO_SKIN_LIBRARY unset: the package must find its own library.
#   test-wheel.sh WHEEL NUMPY_REQUIREMENT TSXSKIN
set -euo pipefail
wheel=$(realpath "$1") numpy=$2 tsxskin=$(realpath "$3")
root=$(cd "$(dirname "$0")/../.." && pwd)
base=$("$root/scripts/python-env.sh")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Open to every user: a test runs the environment's interpreter as another user.
chmod 755 "$work"

echo "== $(basename "$wheel") with $numpy in a new environment"
"$base" -m venv "$work/env"
"$work/env/bin/python" -m pip install -q "$wheel" "$numpy" \
  "$(grep '^pytest==' "$root/python/requirements-dev.txt")" 2>&1 | grep -v "is ignored" >&2 || true
cd "$work"
unset VELDAMO_SKIN_LIBRARY PYTHONPATH
"$work/env/bin/python" - "$work/env" <<'EOF_CHECK'
import sys
from pathlib import Path

import numpy
import veldamo

env = Path(sys.argv[1]).resolve()
package = Path(veldamo.__file__).resolve().parent
assert env in package.parents, f"veldamo imported from {package}, not from the environment {env}"
assert veldamo.library_path().resolve().parent == package, f"library {veldamo.library_path()} is not the package's"
assert veldamo.library_version() == veldamo.__version__, (veldamo.library_version(), veldamo.__version__)
print(f"veldamo {veldamo.__version__} from {package}, numpy {numpy.__version__}")
EOF_CHECK
VELDAMO_TSXSKIN=$tsxskin "$work/env/bin/python" -m pytest -q -p no:cacheprovider --strict-markers -rfEs \
  "$root/python/tests"
