#!/usr/bin/env bash
# Prints the project's version, as CMakeLists.txt's project() gives it (such as 1.1.0).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
version=$(sed -n 's/^project(VeldamoRix VERSION \([0-9]*\.[0-9]*\.[0-9]*\) .*/\1/p' "$root/CMakeLists.txt")
[ -n "$version" ] || { echo "project-version: no version in CMakeLists.txt's project()" >&2; exit 1; }
echo "$version"
