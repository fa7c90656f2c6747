#!/bin/sh
# Runs a Windows program under Wine on a virtual X screen:
#   wine-run.sh [--windows-xp | --win64] PREFIX PROGRAM [ARGS...]
# or, with --unix, a program of this machine on that screen, in that Wine prefix (one that drives Wine
# programs from outside, as the host tests do):  wine-run.sh PREFIX --unix PROGRAM [ARGS...]
#
# PREFIX is a Wine prefix of its own (made on first use by wine-prefix.sh), with a Japanese locale so that
# message boxes render Japanese, and a Wine virtual desktop of the screen's size: Wine then draws every window,
# title bars included, and a window's destroy costs no round trip to a window manager (there is none).
# The prefix is a 32-bit one, as the plug-in, tsxapi.dll and tsxhost are 32-bit programs: so it is the
# same whether or not this machine's Wine also runs 64-bit programs (where Wine would make a 64-bit one).
# With --windows-xp it also reports Windows XP SP3 (5.1) to every program, as the oldest Windows the
# plug-in is for; with --win64 it is a 64-bit prefix, for the x86-64 library. A prefix keeps the version
# it was made with; one made with another architecture is made again.
# The Wine server is stopped when the program ends, so none outlives the run.
set -eu

windows_version=
arch=win32
if [ "${1:-}" = --windows-xp ]; then
  windows_version=winxp
  shift
elif [ "${1:-}" = --win64 ]; then
  arch=win64
  shift
fi
prefix=$1
shift

here=$(cd "$(dirname "$0")" && pwd)
# The prefix and environment are made as run-host.sh makes them for a person.
# shellcheck source=scripts/wine-prefix.sh
. "$here/wine-prefix.sh"

screen_width=1024
screen_height=768

veldamo_wine_environment "$prefix"
veldamo_wine_prefix "$arch" "${screen_width}x${screen_height}" "$windows_version"

runner=wine
if [ "${1:-}" = --unix ]; then
  shift
  runner=
fi

status=0
# shellcheck disable=SC2086 # no word at all when the program is not Wine's
xvfb-run -a -s "-screen 0 ${screen_width}x${screen_height}x24" $runner "$@" || status=$?
wineserver -k 2>/dev/null || true
exit "$status"
