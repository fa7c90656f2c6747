#!/usr/bin/env bash
# Starts tsxhost, the stand-in host, with the real plug-in under Wine on your display:
#   scripts/run-host.sh [SCENE.json | SECTIONS.obj] [tsxhost options...]
# Builds what is missing first (the windows preset's tsxhost.exe, tsxapi.dll and QD71203.tsx) and
# installs the packages it needs. Without a scene the host starts empty; File > Open scene... opens one.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

if [ -z "${DISPLAY:-}" ]; then
  cat >&2 <<'TEXT'
run-host.sh: no X display ($DISPLAY is empty), so there is nowhere to show the host.
Run it from a desktop session, or make a display of your own and look at it through VNC:
  Xvfb :5 -screen 0 1280x900x24 &          # a virtual screen (package xvfb)
  x11vnc -display :5 -localhost -forever &  # share it on this machine only (package x11vnc), port 5900;
                                           # from elsewhere: ssh -L 5900:localhost:5900 THIS-MACHINE
  DISPLAY=:5 scripts/run-host.sh examples/vase.json
TEXT
  exit 2
fi

host_exe=$root/build/windows/host/tsxhost.exe
# Quick when everything is there: it checks first (and uses sudo when not root).
"$root/scripts/install-windows-deps.sh"
if [ ! -f "$root/build/windows/build.ninja" ]; then
  (cd "$root" && cmake --preset windows >/dev/null)
fi
# Brings tsxhost.exe, tsxapi.dll and the plug-in beside it up to date (quick when nothing changed).
cmake --build "$root/build/windows" --target tsxhost

arguments=()
for argument in "$@"; do
  # Files of this machine, given relative to the current folder, reach the host as absolute paths.
  if [ -e "$argument" ]; then
    argument=$(realpath "$argument")
  fi
  arguments+=("$argument")
done

export WINEPREFIX=${WINEPREFIX:-$root/build/windows/wineprefix-run}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
exec wine "$host_exe" "${arguments[@]}"
