#!/bin/sh
# Checks that a 32-bit Windows module loads on Windows XP SP3:
#   check-xp-imports.sh imports OBJDUMP CC MODULE [LOCAL_DLL...]
#   check-xp-imports.sh versions OBJDUMP MODULE
#
# imports: every function that MODULE imports from a system DLL (any DLL but the LOCAL_DLLs, which are
# the host's own) must be declared by the MinGW-w64 headers limited to Windows XP (_WIN32_WINNT and
# WINVER 0x0501, the msvcrt.dll of XP, 7.0): the headers' version guards record which Windows brought a
# function. A C file that names each import is compiled with CC; an undeclared name
# fails it. Imports by ordinal alone cannot be checked and fail too, and so do DLLs that XP lacks
# whatever their headers say (API sets, the universal C runtime).
# versions: the PE header's OS and subsystem versions are 5.1, Windows XP.
set -eu

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

# DLL names are compared without regard to case, as Windows does.
lower() {
  printf '%s\n' "$1" | tr '[:upper:]' '[:lower:]'
}

mode=${1:-}
[ $# -ge 1 ] && shift
case $mode in
imports) [ $# -ge 3 ] || fail "usage: $0 imports OBJDUMP CC MODULE [LOCAL_DLL...]" ;;
versions) [ $# -eq 2 ] || fail "usage: $0 versions OBJDUMP MODULE" ;;
*) fail "usage: $0 imports|versions ..." ;;
esac

objdump=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [ "$mode" = versions ]; then
  module=$1
  "$objdump" -p "$module" >"$work/headers" || fail "$objdump cannot read $module"
  status=0
  for field in OSystem Subsystem; do
    major=$(awk -v f="Major${field}Version" '$1 == f { print $2 }' "$work/headers")
    minor=$(awk -v f="Minor${field}Version" '$1 == f { print $2 }' "$work/headers")
    if [ "$major.$minor" = 5.1 ]; then
      echo "$field version: 5.1"
    else
      echo "FAILED: $field version is '$major.$minor', not 5.1 (Windows XP)" >&2
      status=1
    fi
  done
  exit "$status"
fi

cc=$1 module=$2
shift 2
"$objdump" -p "$module" >"$work/headers" || fail "$objdump cannot read $module"

# One line per import: DLL, then the name ("#ORDINAL" for an import by ordinal alone). objdump lists
# each DLL's imports under "DLL Name:" as "HINT-RVA HINT NAME" lines, or "ORDINAL <none>" ones.
awk '
  /^\tDLL Name: / { dll = $3; next }
  dll != "" && /^\t[0-9a-f]+\t +[0-9]+ +<none>/ { print dll, "#" $2; next }
  dll != "" && /^\t[0-9a-f]+\t +[0-9]+ +[^ ]+$/ { print dll, $3; next }
  /^$/ { dll = "" }
' "$work/headers" >"$work/all"
[ -s "$work/all" ] || fail "no imports found in $module"

: >"$work/system"
while read -r dll name; do
  local_dll=no
  for own in "$@"; do
    [ "$(lower "$dll")" = "$(lower "$own")" ] && local_dll=yes
  done
  [ "$local_dll" = yes ] || echo "$dll $name" >>"$work/system"
done <"$work/all"

# The start-up code of every MinGW-w64 module imports these from msvcrt.dll, and no public header
# declares them: the runtime's exit on a fatal error, the constructor walk, and the runtime's locks
# around the exit list. msvcrt.dll has had them since Windows NT 4.
startup="_amsg_exit _initterm _lock _unlock"

{
  echo '#include <windows.h>'
  for header in conio.h ctype.h errno.h fcntl.h float.h io.h locale.h malloc.h math.h mbstring.h \
    process.h setjmp.h signal.h stdio.h stdlib.h string.h sys/stat.h time.h wchar.h wctype.h; do
    echo "#include <$header>"
  done
  echo 'void ReferenceEveryImport(void) {'
} >"$work/imports.c"
status=0
count=0
# API sets (Windows 7 on) and the universal C runtime (Windows 10 on) are not on XP, whatever the
# headers say of their functions.
cut -d' ' -f1 "$work/system" | sort -u >"$work/dlls"
while read -r dll; do
  case $(lower "$dll") in
  api-ms-win-* | ext-ms-* | ucrtbase.dll | vcruntime*.dll)
    echo "FAILED: $dll is not a DLL of Windows XP" >&2
    status=1
    ;;
  esac
done <"$work/dlls"
while read -r dll name; do
  case $name in
  \#*)
    echo "FAILED: $dll is imported by ordinal ${name#\#} alone; its version cannot be checked" >&2
    status=1
    continue
    ;;
  esac
  case " $startup " in
  *" $name "*)
    [ "$(lower "$dll")" = msvcrt.dll ] && continue
    ;;
  esac
  # A line of its own per import, so that the compiler's message names it and its DLL.
  printf '  (void)(%s); /* %s */\n' "$name" "$dll" >>"$work/imports.c"
  count=$((count + 1))
done <"$work/system"
echo '}' >>"$work/imports.c"

if ! "$cc" -std=gnu11 -c -o "$work/imports.o" -D_WIN32_WINNT=0x0501 -DWINVER=0x0501 \
  -D__MSVCRT_VERSION__=0x0700 -Werror=implicit-function-declaration "$work/imports.c" 2>"$work/errors"; then
  cat "$work/errors" >&2
  echo "FAILED: imports of $module that the Windows XP headers do not declare (listed above)" >&2
  status=1
fi
if grep -qi pthread "$work/headers"; then
  grep -i pthread "$work/headers" >&2
  echo "FAILED: $module imports from the threads library" >&2
  status=1
fi
[ "$status" -eq 0 ] && echo "$count imports of system DLLs, all declared for Windows XP"
exit "$status"
