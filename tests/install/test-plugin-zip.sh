#!/usr/bin/env bash
# Unpacks the trueSpace zip into a fresh folder and checks it as a trueSpace user gets it: QD71203.tsx,
# README.txt and the licence texts with Windows line ends, and the DLL loaded by the reference host under
# Wine (the windows build's test program, beside a fresh plugin/ folder that holds the zip's DLL alone):
# its resources (the version resource among them), its load and unload, and its skins, compared with the
# expected ones and with tsxskin's.
#   test-plugin-zip.sh TRUESPACE_ZIP TSXSKIN
set -euo pipefail
zip=$(realpath "$1") tsxskin=$(realpath "$2")
root=$(cd "$(dirname "$0")/../.." && pwd)
version=$("$root/scripts/project-version.sh")
build=$root/build/windows
fail() { echo "FAILED: $*" >&2; exit 1; }
[ -x "$build/host/TsxHostTests.exe" ] || fail "$build/host/TsxHostTests.exe is missing (scripts/test-windows.sh builds it)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

unzip -q "$zip" -d "$work/unpacked"
folder=$work/unpacked/veldamo-rix-$version-truespace
listed=$(cd "$work/unpacked" && find . -type f | LC_ALL=C sort | tr '\n' ' ')
expected="./veldamo-rix-$version-truespace/LICENSE.txt ./veldamo-rix-$version-truespace/QD71203.tsx ./veldamo-rix-$version-truespace/README.txt ./veldamo-rix-$version-truespace/THIRD-PARTY-NOTICES.txt "
[ "$listed" = "$expected" ] || fail "the zip holds $listed"
for text in README.txt LICENSE.txt THIRD-PARTY-NOTICES.txt; do
  lines=$(wc -l < "$folder/$text")
  crlf=$(grep -c $'\r$' "$folder/$text" || true)
  [ "$lines" -gt 0 ] && [ "$crlf" -eq "$lines" ] || fail "$text: $crlf of $lines lines end in CR LF"
done
grep -q "VELDAMO-RIX $version" "$folder/README.txt" || fail "README.txt does not name version $version"
grep -q "VLX : 07 - No memory available." "$folder/README.txt" || fail "README.txt lacks the messages"
file -b "$folder/QD71203.tsx" | grep -q "PE32 executable (DLL).*Intel 80386" || fail "QD71203.tsx is not a 32-bit DLL"

# The host's test program looks for the plug-in at ..\plugin\QD71203.tsx from its own folder.
mkdir -p "$work/run/host" "$work/run/plugin" "$work/skins"
cp "$build/host/TsxHostTests.exe" "$build/host/tsxapi.dll" "$work/run/host/"
cp "$folder/QD71203.tsx" "$work/run/plugin/"
VELDAMO_SKIN_OUTPUT_DIR=$work/skins "$root/scripts/wine-run.sh" "$build/wineprefix" \
  "$work/run/host/TsxHostTests.exe" --gtest_filter='Resources.*:Examples/Skin.*:LoadCycles.*' --gtest_brief=1
for case in "vase:" "twisted:" "twisted--apply-axes-rotation:--apply-axes-rotation"; do
  name=${case%%:*} option=${case#*:}
  "$root/scripts/compare-skin-obj.sh" "$tsxskin" "$root/examples/${name%%--*}.json" "$option" \
    "$work/skins/$name.obj" "$work/skins/$name.native.obj"
done
echo "the trueSpace zip's QD71203.tsx loads in the reference host and skins as tsxskin does"
