#!/usr/bin/env bash
# Makes the release (scripts/release.sh) and installs each artefact of dist/ into a fresh place and uses
# it there, as its users would:
# - the Linux wheel into new virtual environments, the module's tests run against it there, once with the
#   oldest numpy the package declares and once with the newest;
# - the Windows wheel: its tag, its files (the x86-64 DLL in place of the Linux library) and its RECORD,
#   and its DLL run under 64-bit Wine by the library's C example, skinning as tsxskin does;
# - the Blender add-on's zip through Blender's add-on installer into an empty user folder, its skin of an
#   example compared with tsxskin's;
# - the C library's tarball unpacked anywhere, programs built against it through find_package and
#   pkg-config;
# - the trueSpace zip: its files, README.txt's line ends, and its QD71203.tsx loaded by the reference host
#   under Wine, its skins compared with the expected ones and tsxskin's.
# Needs the native build's tsxskin, the windows build's test program and the windows-x64 build's C
# example (scripts/test-all.sh has built them by then).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
here=$root/tests/install
cd "$root"
version=$("$root/scripts/project-version.sh")
tsxskin=$root/build/native/tools/tsxskin
[ -x "$tsxskin" ] || { echo "test-release: $tsxskin is missing (build the native preset)" >&2; exit 1; }
python=$("$root/scripts/python-env.sh")
fail() { echo "FAILED: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

dist=$("$root/scripts/release.sh")
echo "== SHA256SUMS"
(cd "$dist" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not match dist/"
[ "$(wc -l < "$dist/SHA256SUMS")" -eq "$(($(ls "$dist" | wc -l) - 1))" ] || fail "SHA256SUMS leaves a file out"

echo "== the Linux wheel"
linux_wheel=$(ls "$dist"/veldamo-"$version"-py3-none-manylinux_*_x86_64.whl)
for wheel in "$linux_wheel" "$dist/veldamo-$version-py3-none-win_amd64.whl"; do
  for file in veldamo/LICENSE veldamo/THIRD-PARTY-NOTICES.txt; do
    unzip -l "$wheel" | grep -q " $file$" || fail "$(basename "$wheel") has no $file"
  done
done
oldest_numpy=$(sed -n 's/^dependencies = \["numpy>=\([0-9.]*\)"\]$/\1/p' pyproject.toml)
[ -n "$oldest_numpy" ] || fail "pyproject.toml declares no numpy>=VERSION"
"$here/test-wheel.sh" "$linux_wheel" "numpy==$oldest_numpy" "$tsxskin"
"$here/test-wheel.sh" "$linux_wheel" "numpy" "$tsxskin"
# docs/library.md names the oldest glibc, the one of the wheel's tag.
glibc=$(basename "$linux_wheel" | sed 's/.*manylinux_\([0-9]*\)_\([0-9]*\)_x86_64.whl/\1.\2/')
grep -q "glibc $glibc or later" docs/library.md || fail "docs/library.md does not say \"glibc $glibc or later\""

echo "== the Windows wheel"
windows_wheel=$dist/veldamo-$version-py3-none-win_amd64.whl
"$python" -m wheel unpack --dest "$work/windows-wheel" "$windows_wheel" > /dev/null
tree=$work/windows-wheel/veldamo-$version
grep -qx "Tag: py3-none-win_amd64" "$tree/veldamo-$version.dist-info/WHEEL" || fail "the Windows wheel's tag"
[ ! -e "$tree/veldamo/libveldamo_skin.so" ] || fail "the Windows wheel holds the Linux library"
file -b "$tree/veldamo/veldamo_skin.dll" | grep -q "PE32+ executable (DLL).*x86-64" || fail "veldamo_skin.dll"
"$python" - "$windows_wheel" <<'EOF_RECORD'
import base64, csv, hashlib, io, sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as wheel:
    record = next(name for name in wheel.namelist() if name.endswith(".dist-info/RECORD"))
    rows = list(csv.reader(io.TextIOWrapper(wheel.open(record), "utf-8")))
    listed = {row[0] for row in rows}
    assert listed == set(wheel.namelist()), f"RECORD lists {sorted(listed ^ set(wheel.namelist()))} wrongly"
    for name, digest, size in rows:
        if name == record:
            continue
        data = wheel.read(name)
        expected = "sha256=" + base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
        assert digest == expected and int(size) == len(data), f"RECORD is wrong about {name}"
print("the Windows wheel's RECORD matches its files")
EOF_RECORD
# The wheel's DLL, alone beside the library's C example of the windows-x64 build, under 64-bit Wine.
example=$root/build/windows-x64/capi/capi_library_example.exe
[ -f "$example" ] || fail "$example is missing (scripts/test-windows-x64.sh builds it)"
mkdir "$work/windows-program"
cp "$example" "$tree/veldamo/veldamo_skin.dll" "$work/windows-program/"
"$tsxskin" examples/vase.json --apply-axes-rotation --obj "$work/vase.tsxskin.obj" > /dev/null
"$root/scripts/wine-run.sh" --win64 "$root/build/windows-x64/wineprefix" \
  "$work/windows-program/capi_library_example.exe" "$root/examples/vase.json" "$work/vase.windows-wheel.obj"
cmp "$work/vase.tsxskin.obj" "$work/vase.windows-wheel.obj" || fail "the Windows wheel's DLL does not skin as tsxskin"

echo "== the Blender add-on's zip"
addon_zip=$dist/veldamo_skin-$version.zip
unzip -q "$addon_zip" -d "$work/addon"
for file in LICENSE THIRD-PARTY-NOTICES.txt blender_manifest.toml veldamo/LICENSE veldamo/libveldamo_skin.so \
    veldamo/veldamo_skin.dll; do
  [ -f "$work/addon/veldamo_skin/$file" ] || fail "the add-on's zip has no veldamo_skin/$file"
done
grep -q "GNU GENERAL PUBLIC LICENSE" "$work/addon/veldamo_skin/LICENSE" || fail "the add-on's LICENSE is not the GPL"
"$here/test-addon-zip.sh" "$addon_zip" "$tsxskin"

echo "== the C library's tarball"
tar -C "$work" -xzf "$dist/veldamo_skin-$version-linux-x86_64.tar.gz"
# Anywhere: the unpacked tree moved from where it was made.
mv "$work/veldamo_skin-$version-linux-x86_64" "$work/moved-prefix"
"$here/use-c-library.sh" "$work/moved-prefix" "$root/build/native/tests/capi/library_example.c" "$root" "$tsxskin"

echo "== the trueSpace zip"
"$here/test-plugin-zip.sh" "$dist/veldamo-rix-$version-truespace.zip" "$tsxskin"
echo "every artefact of the release installs and works"
