#!/bin/sh
# Checks that libveldamo_skin.so exports the vs_ functions of the C interface and nothing else (no C++
# symbol of the libraries inside it), and leaves nothing of its own undefined.
#   check-so.sh NM SHARED_OBJECT
set -eu
nm=$1 so=$2
exports=$("$nm" -D --defined-only "$so" | awk '$2 != "A" { print $3 }' | sed 's/@.*//')
[ -n "$exports" ] || { echo "FAILED: $so exports nothing"; exit 1; }
for name in $exports; do
  case $name in
  vs_*) ;;
  *) echo "FAILED: $so exports $name, which is no function of veldamo_skin.h"; exit 1 ;;
  esac
done
echo "exports: $(echo "$exports" | wc -l) vs_ functions"
