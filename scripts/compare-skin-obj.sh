#!/bin/sh
# Compares the skin that the plug-in made under Wine with the one that the native tsxskin makes of the
# same scene:  compare-skin-obj.sh TSXSKIN SCENE OPTION WINDOWS_OBJ NATIVE_OBJ
# TSXSKIN empty: the comparison is skipped (exit 77), and says so.
set -eu
tsxskin=$1 scene=$2 option=$3 windows_obj=$4 native_obj=$5

if [ -z "$tsxskin" ]; then
  echo "SKIPPED: no native tsxskin given (configure with -DVELDAMO_NATIVE_TSXSKIN=build/native/tools/tsxskin)"
  exit 77
fi
if [ ! -f "$windows_obj" ]; then
  echo "FAILED: the Windows run wrote no skin at $windows_obj"
  exit 1
fi
# shellcheck disable=SC2086 # the option is one word or none
"$tsxskin" "$scene" $option --obj "$native_obj"
if cmp "$native_obj" "$windows_obj"; then
  echo "the skins are byte for byte the same ($(grep -c '^v ' "$windows_obj") vertices)"
else
  diff "$native_obj" "$windows_obj" | head -20
  exit 1
fi
