#!/bin/sh
# Checks the symbol versions of libveldamo_skin.so against its headers and its version script: every
# function of the headers (veldamo_skin.h, veldamo_skin_testing.h) is in exactly one node of
# veldamo_skin.map, the node of the version that the
# header says added it ("Since 1.N" in the comment before it; none: 1.0), and the shared object exports it
# with that version as its default.
#   check-symbol-versions.sh NM MAP SHARED_OBJECT HEADER...
set -eu
nm=$1 map=$2 so=$3
shift 3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# name version, from the header: the comment before each VS_API declaration says when it came.
awk '
  /^\/\*/ { since = "1.0" }
  { if (match($0, /Since [0-9]+\.[0-9]+/)) since = substr($0, RSTART + 6, RLENGTH - 6) }
  /^VS_API / && match($0, /vs_[a-z0-9_]+\(/) { print substr($0, RSTART, RLENGTH - 1), since; since = "1.0" }
' "$@" | sort > "$work/header"
# name version, from the map's nodes.
awk '
  /^VELDAMO_SKIN_[0-9]+\.[0-9]+ *\{/ { node = $1; sub(/^VELDAMO_SKIN_/, "", node); sub(/\{.*/, "", node) }
  /^ *vs_[a-z0-9_]+;/ { name = $1; sub(/;/, "", name); print name, node }
' "$map" | sort > "$work/map"
# name version, as exported (name@@VELDAMO_SKIN_1.N is the default version of name).
"$nm" -D --defined-only "$so" | awk '$2 == "T" && $3 ~ /@@VELDAMO_SKIN_/ {
  split($3, part, "@@VELDAMO_SKIN_"); print part[1], part[2] }' | sort > "$work/exported"

[ -s "$work/header" ] || { echo "FAILED: no VS_API function found in $*"; exit 1; }
status=0
if ! diff -u "$work/header" "$work/map" > "$work/diff"; then
  echo "FAILED: the map's nodes are not the versions the header gives its functions (- header, + map):"
  cat "$work/diff"; status=1
fi
if ! diff -u "$work/header" "$work/exported" > "$work/diff"; then
  echo "FAILED: the exported symbol versions are not the header's (- header, + $so):"
  cat "$work/diff"; status=1
fi
[ $status -eq 0 ] && echo "$(wc -l < "$work/header") functions, each in the node of the version that added it:" \
  "$(awk '{ print $2 }' "$work/header" | sort | uniq -c | awk '{ printf "%s%s in %s", sep, $1, $2; sep = ", " }')"
exit $status
