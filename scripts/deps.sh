#!/usr/bin/env bash
# Installs the Debian packages the build, the game and the tests need (only the missing ones).
set -euo pipefail
PKGS=(build-essential cmake pkg-config ninja-build
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
  nlohmann-json3-dev libsqlite3-dev sqlite3 libpng-dev libcurl4-openssl-dev libssl-dev libmd-dev
  libgtest-dev libgmock-dev libbenchmark-dev fonts-comfortaa fonts-dejavu-core
  xvfb xdotool lintian dpkg-dev appstream desktop-file-utils)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
