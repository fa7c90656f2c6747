#!/bin/sh
# Installs what the Windows build and its tests under Wine need, when missing (Debian, as root).
# Safe to run again: it checks first and installs only what is not there.
set -eu

packages="cmake ninja-build g++-mingw-w64-i686-posix binutils-mingw-w64-i686 mingw-w64-i686-dev
  googletest nlohmann-json3-dev rapidjson-dev wine wine32:i386 xvfb xauth fonts-ipafont-gothic locales util-linux"
# tsxhost draws its view with OpenGL (32-bit Mesa under Wine); its tests drive it with xdotool from python3.
packages="$packages libgl1:i386 libglx-mesa0:i386 libgl1-mesa-dri:i386 xdotool python3"

installed() {
  [ "$(dpkg-query -W -f='${Status}' "$1" 2>/dev/null)" = "install ok installed" ]
}

updated=no
update_once() {
  if [ "$updated" = no ]; then
    apt-get update
    updated=yes
  fi
}

# wine32 is a package of the i386 architecture.
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
  updated=no
  update_once
fi

missing=""
for package in $packages; do
  installed "$package" || missing="$missing $package"
done
if [ -n "$missing" ]; then
  update_once
  # shellcheck disable=SC2086 # one word per package
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing
fi

# Wine renders the Japanese of message boxes only under a Japanese locale.
if ! locale -a 2>/dev/null | grep -qix 'ja_JP.utf8'; then
  sed -i 's/^# *\(ja_JP.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -qx 'ja_JP.UTF-8 UTF-8' /etc/locale.gen || echo 'ja_JP.UTF-8 UTF-8' >>/etc/locale.gen
  locale-gen
fi
