#!/bin/sh
# Checks what veldamo_skin.dll shows Windows: it imports only Windows's own DLLs (its C and C++ runtime are
# linked in), and exports the vs_ functions of the C interface and nothing else.
#   check-dll.sh OBJDUMP DLL
set -eu
objdump=$1 dll=$2
headers=$("$objdump" -p "$dll")

imports=$(printf '%s\n' "$headers" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr '[:upper:]' '[:lower:]' | sort -u)
[ -n "$imports" ] || { echo "FAILED: no imports found in $dll"; exit 1; }
for name in $imports; do
  case $name in
  kernel32.dll | msvcrt.dll | ntdll.dll | advapi32.dll | user32.dll) ;;
  *) echo "FAILED: $dll imports $name, which is no DLL of Windows itself"; exit 1 ;;
  esac
done

# The export table's names: the lines "[ordinal] name" after "[Ordinal/Name Pointer] Table".
exports=$(printf '%s\n' "$headers" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' |
  sed -n 's/^[[:space:]]*\[[[:space:]]*[0-9]*\][[:space:]]*//p')
[ -n "$exports" ] || { echo "FAILED: no exports found in $dll"; exit 1; }
for name in $exports; do
  case $name in
  vs_*) ;;
  *) echo "FAILED: $dll exports $name, which is no function of veldamo_skin.h"; exit 1 ;;
  esac
done
echo "imports: $(echo $imports); exports: $(echo "$exports" | wc -l) vs_ functions"
