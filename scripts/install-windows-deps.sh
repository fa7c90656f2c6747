#!/usr/bin/env bash
# Installs what the Windows build and its tests under Wine need, when missing (Debian; as root, or
# through sudo when not root). Safe to run again: it checks first and installs only what is not there.
#
# Both thread models of MinGW-w64 are installed: the plug-in is built with the win32 one, which keeps
# winpthread (and its Vista-only imports) out of the DLL; the test program and tsxapi.dll use the posix
# one, whose libstdc++ has the std::mutex GoogleTest needs. fonts-wine brings Marlett, the font Wine
# draws the caption buttons with.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

as_root=()
[ "$(id -u)" -ne 0 ] && as_root=(sudo)

# wine32 is a package of the i386 architecture.
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  "${as_root[@]}" dpkg --add-architecture i386
  # install-packages.sh updates the lists only when something is missing, which wine32 then is.
fi

"$here/install-packages.sh" \
  cmake ninja-build g++-mingw-w64-i686-posix g++-mingw-w64-i686-win32 binutils-mingw-w64-i686 \
  mingw-w64-i686-dev googletest rapidjson-dev wine wine32:i386 xvfb xauth \
  fonts-ipafont-gothic fonts-wine locales util-linux
# tsxhost draws its view with OpenGL (32-bit Mesa under Wine); its tests drive it with xdotool from python3.
"$here/install-packages.sh" libgl1:i386 libglx-mesa0:i386 libgl1-mesa-dri:i386 xdotool python3
# scripts/run-host.sh --xvfb: a virtual screen with a small window manager, shared through VNC.
"$here/install-packages.sh" openbox x11vnc

# Wine renders the Japanese of message boxes only under a Japanese locale.
if ! locale -a 2>/dev/null | grep -qix 'ja_JP.utf8'; then
  "${as_root[@]}" sed -i 's/^# *\(ja_JP.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  if ! grep -qx 'ja_JP.UTF-8 UTF-8' /etc/locale.gen; then
    echo 'ja_JP.UTF-8 UTF-8' | "${as_root[@]}" tee -a /etc/locale.gen >/dev/null
  fi
  "${as_root[@]}" locale-gen
fi
