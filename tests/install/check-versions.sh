#!/usr/bin/env bash
# Checks that every place that writes the project's version says the one of CMakeLists.txt's project():
# the library's header (major, minor, patch, the string), the Python module's __version__, the Blender
# add-on's bl_info and manifest. The library's run-time version (tests/install/consumer/version_probe.c),
# the DLL's version resource (tests/windows/ResourcesTest.cpp), the wheel's metadata (pyproject.toml
# reads CMakeLists.txt) and the release's names (scripts/release.sh) are made from it or checked where
# they are made.
#   check-versions.sh SOURCE_ROOT
set -euo pipefail
root=$1
version=$("$root/scripts/project-version.sh")

status=0
check() {  # what, found
  if [ "$2" != "$version" ]; then
    echo "FAILED: $1 says \"$2\", the project $version"
    status=1
  fi
}
header=$root/capi/veldamo_skin.h
define() { sed -n "s/^#define $1 \(.*\)$/\1/p" "$header"; }
check "veldamo_skin.h's VS_VERSION_MAJOR/MINOR/PATCH" "$(define VS_VERSION_MAJOR).$(define VS_VERSION_MINOR).$(define VS_VERSION_PATCH)"
check "veldamo_skin.h's VS_VERSION_STRING" "$(define VS_VERSION_STRING | tr -d '"')"
check "veldamo_skin.h's VS_VERSION_NUMBER formula" \
  "$(define VS_VERSION_NUMBER | grep -qx '(VS_VERSION_MAJOR \* 10000 + VS_VERSION_MINOR \* 100 + VS_VERSION_PATCH)' && echo "$version")"
check "python/veldamo/__init__.py's __version__" \
  "$(sed -n 's/^__version__ = "\(.*\)"$/\1/p' "$root/python/veldamo/__init__.py")"
check "the add-on's bl_info" \
  "$(sed -n 's/^ *"version": (\([0-9]*\), \([0-9]*\), \([0-9]*\)),$/\1.\2.\3/p' "$root/blender/veldamo_skin/__init__.py")"
check "the add-on's blender_manifest.toml" \
  "$(sed -n 's/^version = "\(.*\)"$/\1/p' "$root/blender/veldamo_skin/blender_manifest.toml")"
# pyproject.toml takes the version from CMakeLists.txt with this pattern; it must still match.
grep -q "^regex = 'project\\\\(VeldamoRix VERSION (?P<value>" "$root/pyproject.toml" || {
  echo "FAILED: pyproject.toml does not take its version from CMakeLists.txt's project()"; status=1; }
# The artefacts' names in the README and docs/ (veldamo-1.1.0-..., veldamo_skin-1.1.0.zip...).
while read -r named; do
  check "the artefact name \"$named\" in the README or docs/" "$(sed 's/^veldamo[a-z_-]*-//' <<< "$named")"
done < <(cat "$root/README.md" "$root"/docs/*.md | grep -oE 'veldamo[a-z_-]*-[0-9]+\.[0-9]+\.[0-9]+' | sort -u)
[ "$status" -eq 0 ] && echo "every place says $version"
exit $status
