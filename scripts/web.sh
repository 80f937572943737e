#!/usr/bin/env bash
# Builds the game for the browser (WebAssembly) and serves it for a phone on the same network or a
# desktop browser:
#
#   bash scripts/web.sh              build, then serve build/web/dist on http://0.0.0.0:8080
#   bash scripts/web.sh 9000         the same on port 9000
#   bash scripts/web.sh --build-only build only; build/web/dist is a folder for any static web host
#
# Installs what it needs from Debian (emscripten, nodejs, the fonts the page carries...), builds the C
# libraries into build/web-deps/prefix (scripts/web-deps.sh, reused while unchanged) and the game
# into build/web. PELLORIA_WEB_PREFIX points the build at another finished prefix.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)

BUILD_ONLY=0
PORT=8080
for arg in "$@"; do
  case "$arg" in
    --build-only) BUILD_ONLY=1 ;;
    -h|--help) sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *[!0-9]*|'') echo "web.sh: unknown argument '$arg' (a port number or --build-only)" >&2; exit 2 ;;
    *) PORT=$arg ;;
  esac
done
if [ "$PORT" -lt 1 ] || [ "$PORT" -gt 65535 ]; then echo "web.sh: port $PORT is out of range" >&2; exit 2; fi

# --- packages -----------------------------------------------------------------------------------
bash "$ROOT/scripts/deps.sh" emscripten nodejs cmake ninja-build python3 nlohmann-json3-dev fonts-comfortaa fonts-dejavu-core
export NODE_PATH=/usr/share/nodejs  # emcc's optimiser finds acorn there

# --- libraries, then the game ----------------------------------------------------------------------
PREFIX=${PELLORIA_WEB_PREFIX:-}
if [ -z "$PREFIX" ]; then
  bash scripts/web-deps.sh
  PREFIX="$ROOT/build/web-deps/prefix"
fi
JOBS=${PELLORIA_JOBS:-$(nproc)}
[ "$JOBS" -gt 6 ] && JOBS=6
emcmake cmake -S . -B build/web -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELLORIA_WEB_PREFIX="$PREFIX" >/dev/null
cmake --build build/web -j "$JOBS"
DIST="$ROOT/build/web/dist"
if [ -f web/make-dist.sh ]; then bash web/make-dist.sh "$DIST"; fi

sizes() {
  local f
  for f in pelloria.wasm pelloria.data pelloria.js; do
    [ -f "$DIST/$f" ] && printf '  %-14s %6s kB  (%s kB gzipped)\n' "$f" "$(( $(stat -c %s "$DIST/$f") / 1024 ))" \
      "$(( $(gzip -9c "$DIST/$f" | wc -c) / 1024 ))"
  done
}
echo "web.sh: the game is in build/web/dist:"
sizes
[ "$BUILD_ONLY" = 1 ] && exit 0

# --- serve -------------------------------------------------------------------------------------------
echo "web.sh: serving on http://localhost:$PORT/ (Ctrl-C stops)"
for ip in $(hostname -I 2>/dev/null); do
  case "$ip" in *:*) ;; *) echo "web.sh: from a phone on this network: http://$ip:$PORT/" ;; esac
done
echo "web.sh: (phones install it and play offline only from localhost or an https address)"
exec python3 -m http.server "$PORT" --bind 0.0.0.0 --directory "$DIST"
