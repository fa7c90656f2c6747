#!/usr/bin/env bash
# Builds the Python package's wheel for Linux x86-64 into OUT_DIR (python -m build over pyproject.toml,
# which builds the skin library with CMake), gives it the manylinux tag that auditwheel finds for it, and
# prints its path.
#   scripts/build-wheel.sh OUT_DIR
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$1
python=$("$root/scripts/python-env.sh")
# auditwheel runs the environment's patchelf.
export PATH=$(dirname "$python"):$PATH
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$python" -m build --wheel --outdir "$work/plain" "$root" > "$work/build.log" 2>&1 ||
  { cat "$work/build.log" >&2; echo "build-wheel: the wheel was not built" >&2; exit 1; }
plain=$(ls "$work"/plain/veldamo-*-py3-none-linux_x86_64.whl)
# The library needs nothing but glibc (its C++ runtime is inside): the tag is the oldest glibc whose
# symbol versions it uses.
tag=$("$python" -m auditwheel show "$plain" 2>/dev/null | tr -s ' \n' ' ' |
      sed -n 's/.*is consistent with the following platform tag: "\([^"]*\)".*/\1/p')
case $tag in
manylinux_*_x86_64) ;;
*) echo "build-wheel: auditwheel finds no manylinux tag for $plain" >&2
   "$python" -m auditwheel show "$plain" >&2; exit 1 ;;
esac
mkdir -p "$out"
"$python" -m auditwheel repair --plat "$tag" --wheel-dir "$work/repaired" "$plain" > "$work/repair.log" 2>&1 ||
  { cat "$work/repair.log" >&2; exit 1; }
wheel=$(ls "$work"/repaired/*.whl)
# auditwheel copies no library in: the wheel holds the package's own library alone.
if unzip -l "$wheel" | grep -q "veldamo.libs/"; then
  echo "build-wheel: auditwheel had to copy libraries into $wheel" >&2; exit 1
fi
mv -f "$wheel" "$out/"
echo "$out/$(basename "$wheel")"
