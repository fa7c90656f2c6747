#!/bin/sh
# Compares what the library made of every example (capi_skin_files' output) with what tsxskin makes of
# it, byte for byte: the skin's OBJ, or the message the command showed; a file tsxskin cannot read (exit
# 65) the library's readers must refuse too. The scene files the program wrote into LIBRARY_OUT (its
# tubes) are compared too.
#   compare-examples.sh TSXSKIN LIBRARY_OUT NATIVE_OUT EXAMPLE...
# TSXSKIN empty: the comparison is skipped (exit 77), and says so.
set -eu
tsxskin=$1 library_out=$2 native_out=$3
shift 3

if [ -z "$tsxskin" ]; then
  echo "SKIPPED: no native tsxskin given (configure with -DVELDAMO_NATIVE_TSXSKIN=build/native/tools/tsxskin)"
  exit 77
fi
rm -rf "$native_out"
mkdir -p "$native_out"
failures=0
compared=
for scene in "$@" "$library_out"/*.json; do
  [ -f "$scene" ] || continue
  name=$(basename "$scene")
  name=${name%.*}
  for option in "" --apply-axes-rotation; do
    suffix=
    [ -n "$option" ] && suffix=-axes
    native_obj=$native_out/$name$suffix.obj
    # shellcheck disable=SC2086 # the option is one word or none
    status=0
    "$tsxskin" "$scene" $option --obj "$native_obj" 2>"$native_out/$name$suffix.stderr" || status=$?
    if [ "$status" -eq 0 ]; then
      if ! cmp "$native_obj" "$library_out/$name$suffix.obj"; then
        echo "FAILED: $name$suffix: the skins differ"
        failures=$((failures + 1))
      fi
    elif [ "$status" -eq 65 ]; then
      if [ ! -f "$library_out/$name$suffix.unreadable" ]; then
        echo "FAILED: $name$suffix: tsxskin cannot read it, the library did"
        failures=$((failures + 1))
      fi
    else
      grep '^error: ' "$native_out/$name$suffix.stderr" >"$native_out/$name$suffix.txt" || true
      if ! cmp "$native_out/$name$suffix.txt" "$library_out/$name$suffix.txt"; then
        echo "FAILED: $name$suffix: the messages differ"
        failures=$((failures + 1))
      fi
    fi
    compared="$compared $name$suffix"
  done
done
if [ "$failures" -ne 0 ]; then
  exit 1
fi
echo "the same skins and messages as tsxskin:$compared"
