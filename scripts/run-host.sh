#!/usr/bin/env bash
# Starts tsxhost, the stand-in host, with the real plug-in under Wine on your display:
#   scripts/run-host.sh [--xvfb] [SCENE.json | SECTIONS.obj] [tsxhost options...]
# Builds what is missing first (the windows preset's tsxhost.exe, tsxapi.dll and QD71203.tsx) and
# installs the packages it needs. Without a scene the host starts empty; File > Open scene... opens one.
#
# The host runs in a Wine prefix of its own (build/windows/wineprefix-run) with the locale and fonts of
# the tests (scripts/wine-run.sh), so that every message, the plug-in's Japanese ones included, reads
# as it does there. On a machine with no display, --xvfb makes one: a virtual screen (Xvfb) with a small
# window manager (openbox, so that windows have title bars) shared through VNC on this machine only
# (x11vnc -localhost); it prints how to look at it, and all three end with the host.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

xvfb=
if [ "${1:-}" = --xvfb ]; then
  xvfb=yes
  shift
fi

if [ -z "${DISPLAY:-}" ] && [ -z "$xvfb" ]; then
  cat >&2 <<'TEXT'
run-host.sh: no X display ($DISPLAY is empty), so there is nowhere to show the host.
Run it from a desktop session, or let it make a display of its own that you look at through VNC:
  scripts/run-host.sh --xvfb examples/vase.json
TEXT
  exit 2
fi

# Quick when everything is there: it checks first (and uses sudo when not root). Xvfb, openbox and
# x11vnc come with it.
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

started=()
stop_display() {
  # Only what this script started, by its process id.
  for pid in "${started[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
}

if [ -n "$xvfb" ]; then
  trap stop_display EXIT
  # Xvfb picks a free display number and writes it on the descriptor it is given.
  display_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
  started+=("$!")
  while [ ! -s "$display_file" ]; do
    if ! kill -0 "${started[0]}" 2>/dev/null; then
      echo "run-host.sh: Xvfb did not start" >&2
      exit 1
    fi
    sleep 0.1
  done
  export DISPLAY=":$(head -n 1 "$display_file")"
  rm -f "$display_file"
  openbox >/dev/null 2>&1 &
  started+=("$!")
  port_file=$(mktemp)
  # -localhost: only programs of this machine may look (and click).
  # It prints PORT=N once it listens.
  x11vnc -display "$DISPLAY" -localhost -forever -shared -nopw -autoport 5900 >"$port_file" 2>/dev/null &
  started+=("$!")
  port=
  while [ -z "$port" ]; do
    if ! kill -0 "${started[2]}" 2>/dev/null; then
      echo "run-host.sh: x11vnc did not start" >&2
      exit 1
    fi
    port=$(sed -n 's/^PORT=\([0-9]*\).*/\1/p' "$port_file" | head -n 1)
    [ -n "$port" ] || sleep 0.1
  done
  rm -f "$port_file"
  cat <<TEXT
run-host.sh: the host runs on the virtual display $DISPLAY, shared by VNC on this machine only:
  on this machine:  a VNC viewer at localhost:$port   (for instance: vncviewer localhost::$port)
  from another one: ssh -L $port:localhost:$port THIS-MACHINE, then a viewer at localhost:$port there
Closing the host ends the display.
TEXT
fi

"$root/scripts/wine-run.sh" --on-display "$root/build/windows/wineprefix-run" "$root/build/windows/host/tsxhost.exe" \
  "${arguments[@]}"
