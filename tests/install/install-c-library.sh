#!/usr/bin/env bash
# Installs the build's skin library into a fresh prefix with cmake --install and uses it there
# (use-c-library.sh).
#   install-c-library.sh BUILD_DIR EXAMPLE_C SOURCE_ROOT TSXSKIN
set -euo pipefail
build=$1
here=$(cd "$(dirname "$0")" && pwd)
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" > /dev/null
"$here/use-c-library.sh" "$prefix" "$2" "$3" "$4"
