#!/usr/bin/env bash
# Runs the browser tests against a finished web build (bash scripts/web.sh --build-only makes it):
# installs Debian's chromium and the pinned npm packages when missing, then tests/web/run.js.
#
#   bash tests/web/run.sh [DIST]
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
DIST=${1:-$ROOT/build/web/dist}
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
if [ ! -x /usr/bin/chromium ] || ! command -v npm >/dev/null; then
  pkgs=()
  [ -x /usr/bin/chromium ] || pkgs+=(chromium)
  command -v npm >/dev/null || pkgs+=(npm)
  for i in $(seq 1 30); do
    $SUDO apt-get update -qq && DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${pkgs[@]}" && break
    echo "web tests: apt busy, retrying in 10 s" >&2
    sleep 10
  done
fi
# Installed again only when the lock file changed since the last install.
if ! cmp -s "$HERE/package-lock.json" "$HERE/node_modules/.package-lock.json.installed" 2>/dev/null; then
  (cd "$HERE" && npm ci --no-audit --no-fund --loglevel=error)
  cp "$HERE/package-lock.json" "$HERE/node_modules/.package-lock.json.installed"
fi
node "$HERE/run.js" "$DIST" "$ROOT/build/web/screenshots"
