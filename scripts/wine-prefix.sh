# shellcheck shell=sh
# Sourced (POSIX sh) by wine-run.sh, which runs the tests under Wine, and by run-host.sh, which starts
# tsxhost for a person: both run the plug-in in the same kind of prefix and environment, so a message
# that reads right in the tests reads right in the host.
#
#   veldamo_wine_environment PREFIX
#     Exports what every Wine program of ours runs with: the prefix, a Japanese locale (Wine renders the
#     Japanese of the plug-in's messages, and gives the Japanese fonts and code page, only under one), no
#     Wine debug output, no Mono or Gecko installers, and no winemenubuilder (which would add menu entries
#     and file types to this machine's desktop, and can linger, keeping the Wine server up).
#   veldamo_wine_prefix ARCH DESKTOP [WINDOWS_VERSION]
#     Makes $WINEPREFIX once, as a win32 or win64 prefix. DESKTOP is WIDTHxHEIGHT for a Wine virtual
#     desktop of that size (Wine then draws every window, title bars included, with no window manager),
#     or "managed" for windows of their own that the display's window manager frames. WINDOWS_VERSION
#     (winxp) is the version reported to every program. A prefix made otherwise is made again; a folder
#     these scripts did not make is left alone. Makes sure the fonts it needs are there.

veldamo_wine_environment() {
  export WINEPREFIX="$1"
  export WINEDEBUG="${WINEDEBUG:--all}"
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  export LANG=ja_JP.UTF-8
  export LC_ALL=ja_JP.UTF-8
}

veldamo_wine_prefix() {
  _arch=$1
  _desktop=$2
  _windows_version=${3:-}
  # Wine's own fonts, where Debian's fonts-wine puts them.
  _wine_fonts=${VELDAMO_WINE_FONTS:-/usr/share/wine/fonts}
  _marker="$WINEPREFIX/.veldamo-prefix-ready"
  _made="$_arch $_desktop"

  # The Japanese of the messages is drawn with a font of this machine (Debian's fonts-ipafont-gothic),
  # which Wine finds through fontconfig; without one, every Japanese character is a box.
  if [ -z "$(fc-list ':lang=ja' family 2>/dev/null)" ]; then
    echo "wine-prefix.sh: no Japanese font is installed (scripts/install-windows-deps.sh installs fonts-ipafont-gothic)" >&2
    return 1
  fi
  if [ ! -f "$_wine_fonts/marlett.ttf" ]; then
    echo "wine-prefix.sh: $_wine_fonts/marlett.ttf is missing (scripts/install-windows-deps.sh installs it)" >&2
    return 1
  fi
  mkdir -p "$(dirname "$WINEPREFIX")"
  # A lock keeps parallel runs from making the prefix twice.
  (
    flock 9
    if [ -e "$WINEPREFIX" ] && [ ! -f "$_marker" ] && [ -n "$(ls -A "$WINEPREFIX" 2>/dev/null)" ]; then
      echo "wine-prefix.sh: $WINEPREFIX is a folder these scripts did not make; name another prefix" >&2
      exit 1
    fi
    if [ "$(cat "$_marker" 2>/dev/null)" != "$_made" ]; then
      rm -rf "$WINEPREFIX"
      # Marked at once, so that a making cut short is made again and not taken for a stranger's prefix.
      mkdir -p "$WINEPREFIX"
      echo unfinished >"$_marker"
      WINEARCH=$_arch wineboot --init >/dev/null 2>&1
      if [ -n "$_windows_version" ]; then
        # The version is set for the whole prefix.
        wine winecfg -v "$_windows_version" >/dev/null 2>&1
      fi
      if [ "$_desktop" != managed ]; then
        wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
        wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d "$_desktop" /f >/dev/null 2>&1
        wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
      fi
      wineserver --wait
      echo "$_made" >"$_marker"
    fi
    # Wine draws the caption buttons with glyphs of its Marlett font (Debian's fonts-wine), and without it
    # shows letters instead; this Wine reads its own fonts from the prefix's Fonts folder only.
    _fonts="$WINEPREFIX/drive_c/windows/Fonts"
    if [ ! -f "$_fonts/marlett.ttf" ]; then
      mkdir -p "$_fonts"
      cp "$_wine_fonts/marlett.ttf" "$_fonts/marlett.ttf.part"
      mv "$_fonts/marlett.ttf.part" "$_fonts/marlett.ttf"
    fi
  ) 9>"$WINEPREFIX.lock"
}
