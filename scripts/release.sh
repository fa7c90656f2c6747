#!/usr/bin/env bash
# Writes the release into dist/ (made afresh), every name carrying the project's version (VERSION, from
# CMakeLists.txt):
#   veldamo-VERSION-py3-none-manylinux_*_x86_64.whl  the Python package for Linux x86-64
#   veldamo-VERSION-py3-none-win_amd64.whl           the same for Windows x86-64 (the MinGW-w64 library)
#   veldamo_skin-VERSION.zip                          the Blender add-on
#   veldamo-rix-VERSION-truespace.zip                 QD71203.tsx for trueSpace users, with README.txt
#   veldamo_skin-VERSION-linux-x86_64.tar.gz          the C library installed (lib/, include/, CMake, .pc)
#   SHA256SUMS
# Builds what it needs (incrementally). Prints dist/'s path.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. "$root/scripts/build-jobs.sh"
version=$("$root/scripts/project-version.sh")
python=$("$root/scripts/python-env.sh")
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir "$stage/dist"
out=$stage/dist

crlf() { sed 's/\r$//; s/$/\r/' "$1"; }  # a text file with Windows line ends

echo "== the wheel for Linux x86-64" >&2
linux_wheel=$("$root/scripts/build-wheel.sh" "$out")

echo "== the Blender add-on (and the libraries for Linux and Windows x86-64)" >&2
"$root/scripts/package-blender-addon.sh" "$out" > /dev/null

echo "== the wheel for Windows x86-64" >&2
# The Linux wheel's files, with the MinGW-w64 build of the library in place of the Linux one.
windows_dll=build/${VELDAMO_WINDOWS64_PRESET:-windows-x64}/capi/veldamo_skin.dll
"$python" -m wheel unpack --dest "$stage/unpacked" "$linux_wheel" > /dev/null
tree=$stage/unpacked/veldamo-$version
rm "$tree/veldamo/libveldamo_skin.so"
x86_64-w64-mingw32-strip --strip-unneeded -o "$tree/veldamo/veldamo_skin.dll" "$windows_dll"
sed -i 's/^Tag: .*/Tag: py3-none-win_amd64/' "$tree/veldamo-$version.dist-info/WHEEL"
"$python" -m wheel pack --dest-dir "$out" "$tree" > /dev/null
[ -f "$out/veldamo-$version-py3-none-win_amd64.whl" ] || { echo "release: no Windows wheel was made" >&2; exit 1; }

echo "== QD71203.tsx for trueSpace users" >&2
"$root/scripts/install-windows-deps.sh" >&2
cmake --preset windows >&2
cmake --build build/windows -j "$build_jobs" --target QD71203 >&2
plugin=$stage/veldamo-rix-$version-truespace
mkdir "$plugin"
cp build/windows/plugin/QD71203.tsx "$plugin/"
sed "s/@VERSION@/$version/" plugin/README.txt > "$stage/README.txt"
crlf "$stage/README.txt" > "$plugin/README.txt"
crlf LICENSE > "$plugin/LICENSE.txt"
crlf THIRD-PARTY-NOTICES.txt > "$plugin/THIRD-PARTY-NOTICES.txt"
(cd "$stage" && find "$(basename "$plugin")" -type f | LC_ALL=C sort | zip -q -X -@ "$out/$(basename "$plugin").zip")

echo "== the C library for Linux x86-64" >&2
cmake --preset native >&2
cmake --build build/native -j "$build_jobs" --target veldamo_skin >&2
library=$stage/veldamo_skin-$version-linux-x86_64
cmake --install build/native --prefix "$library" --strip > /dev/null
tar -C "$stage" --owner=0 --group=0 --sort=name -czf "$out/$(basename "$library").tar.gz" "$(basename "$library")"

(cd "$out" && LC_ALL=C ls | grep -v '^SHA256SUMS$' | xargs sha256sum > SHA256SUMS)
# dist/ whole or not at all: the release replaces the one before only when every piece was made.
rm -rf dist.partial
mv "$out" dist.partial
rm -rf dist
mv dist.partial dist
echo "$root/dist"
