#!/usr/bin/env bash
# Writes OUT_DIR/veldamo_skin-VERSION.zip (OUT_DIR: the first argument, by default dist/):
#   scripts/package-blender-addon.sh [OUT_DIR]
# the Blender add-on (blender/veldamo_skin), the Python module
# veldamo (python/veldamo) inside it, and beside the module the skin library for Linux x86-64
# (libveldamo_skin.so) and for Windows x86-64 (veldamo_skin.dll). Installing the zip through Blender's
# preferences (Add-ons > Install, or Get Extensions > Install from Disk in 4.2 and later) is the whole
# installation. Both libraries are built first (incrementally); the script fails when either cannot be.
# The zip carries the add-on's licence (GPL-3.0-or-later, LICENSE), the module's (MIT) and the notices of
# the third-party code compiled into the libraries. Prints the zip's path.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out_dir=$(realpath -m "${1:-$root/dist}")
cd "$root"
. "$root/scripts/build-jobs.sh"
jobs=$build_jobs
[ -z "${CMAKE_BUILD_PARALLEL_LEVEL:-}" ] && [ "$jobs" -gt 8 ] && jobs=8

windows_preset=${VELDAMO_WINDOWS64_PRESET:-windows-x64}
linux_library=build/native/capi/libveldamo_skin.so
windows_library=build/${windows_preset}/capi/veldamo_skin.dll

version=$("$root/scripts/project-version.sh")
manifest_version=$(sed -n 's/^version = "\(.*\)"$/\1/p' blender/veldamo_skin/blender_manifest.toml)
info_version=$(sed -n 's/^ *"version": (\([0-9]*\), \([0-9]*\), \([0-9]*\)),$/\1.\2.\3/p' blender/veldamo_skin/__init__.py)
if [ "$manifest_version" != "$version" ] || [ "$info_version" != "$version" ]; then
  echo "package-blender-addon: the project is version $version, but blender_manifest.toml says" \
       "\"$manifest_version\" and bl_info \"$info_version\"" >&2
  exit 1
fi

echo "== the skin library for Linux x86-64" >&2
cmake --preset native >&2
cmake --build build/native -j "$jobs" --target veldamo_skin >&2

echo "== the skin library for Windows x86-64 (preset $windows_preset)" >&2
if ! cmake --list-presets 2>/dev/null | grep -q "\"$windows_preset\""; then
  echo "package-blender-addon: there is no CMake preset \"$windows_preset\" for the Windows x86-64 library" >&2
  exit 1
fi
"$root/scripts/install-windows-deps.sh" >&2
cmake --preset "$windows_preset" >&2
cmake --build "build/$windows_preset" -j "$jobs" --target veldamo_skin >&2

check() {  # file, what `file` must say of it
  if [ ! -f "$1" ]; then echo "package-blender-addon: $1 was not built" >&2; exit 1; fi
  if ! file -L -b "$1" | grep -q "$2"; then
    echo "package-blender-addon: $1 is not $2: $(file -L -b "$1")" >&2
    exit 1
  fi
}
check "$linux_library" "ELF 64-bit LSB shared object, x86-64"
check "$windows_library" "PE32+ executable (DLL).*x86-64"
# The DLL must stand alone on a Windows machine: no MinGW runtime DLL beside it.
if objdump -p "$windows_library" | grep -i "DLL Name:" | grep -Eiq "libstdc|libgcc|libwinpthread"; then
  echo "package-blender-addon: $windows_library needs a MinGW runtime DLL:" >&2
  objdump -p "$windows_library" | grep -i "DLL Name:" >&2
  exit 1
fi

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
addon="$stage/veldamo_skin"
mkdir -p "$addon/veldamo"
cp blender/veldamo_skin/*.py blender/veldamo_skin/blender_manifest.toml blender/veldamo_skin/LICENSE "$addon/"
cp THIRD-PARTY-NOTICES.txt "$addon/"
cp python/veldamo/*.py "$addon/veldamo/"
cp LICENSE "$addon/veldamo/"
[ -f python/veldamo/py.typed ] && cp python/veldamo/py.typed "$addon/veldamo/"
cp "$linux_library" "$windows_library" "$addon/veldamo/"
# The builds keep their debugging information; the add-on does not need it.
strip --strip-unneeded "$addon/veldamo/libveldamo_skin.so"
x86_64-w64-mingw32-strip --strip-unneeded "$addon/veldamo/veldamo_skin.dll"

mkdir -p "$out_dir"
out_dir=$(cd "$out_dir" && pwd)
zip_path="$out_dir/veldamo_skin-$version.zip"
partial="$zip_path.partial"
rm -f "$partial"
(cd "$stage" && find veldamo_skin -type f | LC_ALL=C sort | zip -q -X -@ "$partial")
mv -f "$partial" "$zip_path"
echo "$zip_path"
