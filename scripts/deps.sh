#!/usr/bin/env bash
# Installs the Debian packages the build, the game and the tests need (only the missing ones), or
# the packages named on the command line instead (scripts/web.sh names its own).
set -euo pipefail
PKGS=(build-essential cmake pkg-config ninja-build
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
  nlohmann-json3-dev libsqlite3-dev sqlite3 libpng-dev libcurl4-openssl-dev libssl-dev libmd-dev
  libgtest-dev libgmock-dev libbenchmark-dev fonts-comfortaa fonts-dejavu-core
  xvfb xdotool lintian dpkg-dev appstream desktop-file-utils)
[ $# -gt 0 ] && PKGS=("$@")
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  # Another apt run (an unattended upgrade, a second checkout) may hold the lock for a while.
  for i in $(seq 1 30); do
    $SUDO apt-get update -qq &&
      DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" && break
    [ "$i" -eq 30 ] && { echo "deps.sh: could not install ${missing[*]}" >&2; exit 1; }
    echo "deps.sh: apt is busy, retrying in 10 s" >&2
    sleep 10
  done
fi
