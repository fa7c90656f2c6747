#!/usr/bin/env bash
# Starts tsxhost, the stand-in host, with the real plug-in under Wine:
#   scripts/run-host.sh [--xvfb] [--no-build] [SCENE.json | SECTIONS.obj] [tsxhost options...]
# On your display ($DISPLAY); with --xvfb on a virtual screen of its own, with a window manager (openbox,
# so that windows have title bars) and shared by VNC on this machine only (x11vnc): it prints how to look
# at it, and stops all three when the host ends. Without a scene the host starts empty; File > Open
# scene... opens one.
# Builds what is missing first (the windows preset's tsxhost.exe, tsxapi.dll and QD71203.tsx) and
# installs the packages it needs; --no-build takes the build as it is.
# The Wine prefix (VELDAMO_HOST_PREFIX, by default build/windows/wineprefix-host) is made as the tests'
# prefixes are (scripts/wine-prefix.sh): the same locale and fonts, so every message reads as in the
# tests; only its windows are the window manager's, not a Wine virtual desktop's.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

own_screen=false
build=true
while [ $# -gt 0 ]; do
  case $1 in
    --xvfb) own_screen=true ;;
    --no-build) build=false ;;
    *) break ;;
  esac
  shift
done

# The size of the virtual screen of --xvfb.
screen=1280x900

if [ -z "${DISPLAY:-}" ] && [ "$own_screen" = false ]; then
  cat >&2 <<'TEXT'
run-host.sh: no X display ($DISPLAY is empty), so there is nowhere to show the host.
Run it from a desktop session, or let it make a virtual screen of its own that you look at by VNC:
  scripts/run-host.sh --xvfb examples/vase.json
It starts Xvfb, the window manager openbox and x11vnc (on this machine only), prints how to connect
(from another machine through an ssh tunnel), and stops them when the host ends.
TEXT
  exit 2
fi

host_exe=$root/build/windows/host/tsxhost.exe
if [ "$build" = true ] && [ -z "${VELDAMO_RUN_HOST_SCREEN:-}" ]; then
  # Quick when everything is there: it checks first (and uses sudo when not root).
  "$root/scripts/install-windows-deps.sh"
  if [ ! -f "$root/build/windows/build.ninja" ]; then
    (cd "$root" && cmake --preset windows >/dev/null)
  fi
  # Brings tsxhost.exe, tsxapi.dll and the plug-in beside it up to date (quick when nothing changed).
  cmake --build "$root/build/windows" --target tsxhost
fi
if [ ! -f "$host_exe" ]; then
  echo "run-host.sh: $host_exe is not built (run it without --no-build)" >&2
  exit 1
fi

if [ "$own_screen" = true ] && [ -z "${VELDAMO_RUN_HOST_SCREEN:-}" ]; then
  # xvfb-run finds a free display, gives it an authority cookie of its own, listens on no TCP port and
  # stops Xvfb when this script, run again on that display, ends.
  export VELDAMO_RUN_HOST_SCREEN=$screen
  exec xvfb-run -a -s "-screen 0 ${screen}x24" "$0" --xvfb "$@"
fi

arguments=()
for argument in "$@"; do
  # Files of this machine, given relative to the current folder, reach the host as absolute paths.
  if [ -e "$argument" ]; then
    argument=$(realpath "$argument")
  fi
  arguments+=("$argument")
done

# shellcheck source=scripts/wine-prefix.sh
. "$root/scripts/wine-prefix.sh"
veldamo_wine_environment "$(realpath -m "${VELDAMO_HOST_PREFIX:-$root/build/windows/wineprefix-host}")"
veldamo_wine_prefix win32 managed

if [ -z "${VELDAMO_RUN_HOST_SCREEN:-}" ]; then
  exec wine "$host_exe" "${arguments[@]}"
fi

# On the virtual screen: a window manager and a VNC server, both stopped when the host ends.
session=$(mktemp -d "${TMPDIR:-/tmp}/run-host.XXXXXX")
helpers=()
# shellcheck disable=SC2317 # called by the trap
stop_helpers() {
  for pid in "${helpers[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${helpers[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$session"
}
trap stop_helpers EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Waits until FILE holds a line matching PATTERN while the process PID lives; fails naming WHAT.
wait_for_line() {
  local file=$1 pattern=$2 pid=$3 what=$4
  until grep -q "$pattern" "$file" 2>/dev/null; do
    if ! kill -0 "$pid" 2>/dev/null; then
      echo "run-host.sh: $what did not start:" >&2
      cat "$session"/*.log >&2 2>/dev/null || true
      exit 1
    fi
    sleep 0.1
  done
}

# openbox runs its --startup command once it manages the screen, so the host's windows get frames.
openbox --startup "touch $session/openbox-ready" >"$session/openbox.log" 2>&1 &
helpers+=($!)
until [ -e "$session/openbox-ready" ]; do
  kill -0 "${helpers[0]}" 2>/dev/null || { echo "run-host.sh: openbox did not start:" >&2; cat "$session/openbox.log" >&2; exit 1; }
  sleep 0.1
done

# A password for the viewer: yours in ~/.vnc/passwd (x11vnc -storepasswd makes one), else one for this
# session only. The server listens on this machine's loopback only; x11vnc takes the first free port
# from 5900 and prints it as PORT=.
if [ -f "$HOME/.vnc/passwd" ]; then
  password_file=$HOME/.vnc/passwd
  password_note="the password in ~/.vnc/passwd"
else
  password_file=$session/passwd
  password=$(head -c 12 /dev/urandom | base64 | tr -d '/+=' | cut -c 1-8)
  x11vnc -storepasswd "$password" "$password_file" >/dev/null 2>&1
  password_note="$password (for this session only)"
fi
x11vnc -display "$DISPLAY" -localhost -rfbauth "$password_file" -forever -shared \
  >"$session/x11vnc.out" 2>"$session/x11vnc.log" &
helpers+=($!)
wait_for_line "$session/x11vnc.out" '^PORT=' "${helpers[1]}" x11vnc
port=$(sed -n 's/^PORT=//p' "$session/x11vnc.out" | head -n 1)

cat <<TEXT
run-host.sh: tsxhost is on the virtual screen $DISPLAY (${VELDAMO_RUN_HOST_SCREEN}), shared by VNC on this machine only, port $port.
  On this machine:  vncviewer localhost::$port
  From another one: ssh -N -L $port:localhost:$port $(id -un)@$(hostname -f 2>/dev/null || hostname)
                    and there: vncviewer localhost::$port
  VNC password:     $password_note
  Other X programs: DISPLAY=$DISPLAY XAUTHORITY=$XAUTHORITY
Closing the host stops the screen, the window manager and the VNC server.
TEXT

# The host runs in the background, so that a signal reaches the traps at once and not after it ends.
wine "$host_exe" "${arguments[@]}" &
host=$!
helpers+=("$host")
status=0
wait "$host" || status=$?
exit "$status"
