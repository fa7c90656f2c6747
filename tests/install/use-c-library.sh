#!/usr/bin/env bash
# Builds programs outside the source tree against the skin library installed in PREFIX, once through
# find_package(veldamo_skin 1.1 CONFIG) and once through pkg-config, runs them, and compares the skin
# they write of the example with tsxskin's. Also checks what the prefix holds, and that the package
# refuses a version it is not.
#   use-c-library.sh PREFIX EXAMPLE_C SOURCE_ROOT TSXSKIN
set -euo pipefail
prefix=$(cd "$1" && pwd) example_c=$2 root=$3 tsxskin=$4
here=$(cd "$(dirname "$0")" && pwd)
version=$("$root/scripts/project-version.sh")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

for file in lib/libveldamo_skin.so.$version lib/libveldamo_skin.so.${version%%.*} lib/libveldamo_skin.so \
    include/veldamo_skin.h lib/cmake/veldamo_skin/veldamo_skinConfig.cmake \
    lib/cmake/veldamo_skin/veldamo_skinConfigVersion.cmake lib/pkgconfig/veldamo_skin.pc \
    share/doc/veldamo_skin/LICENSE share/doc/veldamo_skin/THIRD-PARTY-NOTICES.txt; do
  [ -e "$prefix/$file" ] || fail "the prefix has no $file"
done
soname=$(objdump -p "$prefix/lib/libveldamo_skin.so.$version" | awk '$1 == "SONAME" { print $2 }')
[ "$soname" = "libveldamo_skin.so.${version%%.*}" ] || fail "the library's soname is \"$soname\""

scene=$root/examples/vase.json
"$tsxskin" "$scene" --apply-axes-rotation --obj "$work/tsxskin.obj" > /dev/null
mkdir "$work/consumer"
cp "$here/consumer/CMakeLists.txt" "$here/consumer/version_probe.c" "$work/consumer/"
cp "$example_c" "$work/consumer/library_example.c"

echo "== through find_package(veldamo_skin 1.1 CONFIG)"
cmake -S "$work/consumer" -B "$work/cmake-build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
  -DVELDAMO_REQUESTED_VERSION=1.1 > "$work/configure.log" || { cat "$work/configure.log"; fail "configure"; }
cmake --build "$work/cmake-build" > "$work/build.log" || { cat "$work/build.log"; fail "build"; }
"$work/cmake-build/version_probe" | grep -qx "veldamo_skin $version ([0-9]*)" || fail "version_probe"
"$work/cmake-build/skin_example" "$scene" "$work/find-package.obj"
cmp "$work/tsxskin.obj" "$work/find-package.obj" || fail "the skin made through find_package is not tsxskin's"

for wrong in 1.2 2.0; do
  [ "${version%.*}" = "$wrong" ] && continue
  if cmake -S "$work/consumer" -B "$work/wrong-$wrong" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
      -DVELDAMO_REQUESTED_VERSION=$wrong > "$work/wrong.log" 2>&1; then
    fail "find_package(veldamo_skin $wrong) accepted version $version"
  fi
done

echo "== through pkg-config"
export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
[ "$(pkg-config --modversion veldamo_skin)" = "$version" ] || fail "pkg-config --modversion"
libdir=$(pkg-config --variable=libdir veldamo_skin)
# shellcheck disable=SC2046 # the flags are words
cc -std=c99 $(pkg-config --cflags veldamo_skin) "$work/consumer/library_example.c" -o "$work/pc-example" \
  $(pkg-config --libs veldamo_skin) -Wl,-rpath,"$libdir"
# shellcheck disable=SC2046
cc -std=c99 $(pkg-config --cflags veldamo_skin) "$work/consumer/version_probe.c" -o "$work/pc-probe" \
  $(pkg-config --libs veldamo_skin) -Wl,-rpath,"$libdir"
"$work/pc-probe" > /dev/null || fail "version_probe through pkg-config"
"$work/pc-example" "$scene" "$work/pkg-config.obj"
cmp "$work/tsxskin.obj" "$work/pkg-config.obj" || fail "the skin made through pkg-config is not tsxskin's"
echo "the installed library works through find_package and pkg-config"
