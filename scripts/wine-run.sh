#!/bin/sh
# Runs a Windows program under Wine on a virtual X screen:
#   wine-run.sh [--windows-xp | --win64] PREFIX PROGRAM [ARGS...]
# or, with --unix, a program of this machine on that screen, in that Wine prefix (one that drives Wine
# programs from outside, as the host tests do):  wine-run.sh PREFIX --unix PROGRAM [ARGS...]
# or, with --on-display, a Windows program on the display $DISPLAY names, with the same locale and fonts
# as the tests' (scripts/run-host.sh):  wine-run.sh --on-display [--win64] PREFIX PROGRAM [ARGS...]
#
# PREFIX is a Wine prefix of its own (made on first use), with a Japanese locale so that message boxes
# render Japanese, and a Wine virtual desktop of the screen's size: Wine then draws every window,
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
on_display=
while :; do
  case "${1:-}" in
  --windows-xp) windows_version=winxp ;;
  --win64) arch=win64 ;;
  --on-display) on_display=yes ;;
  *) break ;;
  esac
  shift
done
prefix=$1
shift

export WINEPREFIX="$prefix"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="mscoree,mshtml="
export LANG=ja_JP.UTF-8
export LC_ALL=ja_JP.UTF-8

# Wine's own fonts, where Debian's fonts-wine puts them.
wine_fonts=${VELDAMO_WINE_FONTS:-/usr/share/wine/fonts}

screen_width=1024
screen_height=768

# Makes the prefix once; a lock keeps parallel runs from making it twice.
mkdir -p "$(dirname "$prefix")"
(
  flock 9
  if [ "$(cat "$prefix/.veldamo-prefix-ready" 2>/dev/null)" != "$arch" ]; then
    rm -rf "$prefix"
    WINEARCH=$arch wineboot --init >/dev/null 2>&1
    if [ -n "$windows_version" ]; then
      # The version is set for the whole prefix.
      wine winecfg -v "$windows_version" >/dev/null 2>&1
    fi
    # On a display of its own the window manager, if any, frames the windows; the virtual screen has none.
    if [ -z "$on_display" ]; then
      wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
      wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d "${screen_width}x${screen_height}" /f \
        >/dev/null 2>&1
      wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
    fi
    wineserver --wait
    echo "$arch" >"$prefix/.veldamo-prefix-ready"
  fi
  # Wine draws the caption buttons with glyphs of its Marlett font (Debian's fonts-wine), and without it
  # shows letters instead; this Wine reads fonts from the prefix's Fonts folder, not from its own one.
  fonts="$prefix/drive_c/windows/Fonts"
  if [ ! -f "$fonts/marlett.ttf" ]; then
    if [ ! -f "$wine_fonts/marlett.ttf" ]; then
      echo "wine-run.sh: $wine_fonts/marlett.ttf is missing (scripts/install-windows-deps.sh installs it)" >&2
      exit 1
    fi
    mkdir -p "$fonts"
    cp "$wine_fonts/marlett.ttf" "$fonts/marlett.ttf.part"
    mv "$fonts/marlett.ttf.part" "$fonts/marlett.ttf"
  fi
) 9>"$prefix.lock"

runner=wine
if [ "${1:-}" = --unix ]; then
  shift
  runner=
fi

status=0
if [ -n "$on_display" ]; then
  wine "$@" || status=$?
else
  # shellcheck disable=SC2086 # no word at all when the program is not Wine's
  xvfb-run -a -s "-screen 0 ${screen_width}x${screen_height}x24" $runner "$@" || status=$?
fi
wineserver -k 2>/dev/null || true
exit "$status"
