#!/usr/bin/env bash
# Completes a web build folder (DIST, holding index.html, pelloria.js, pelloria.wasm and
# pelloria.data) into an installable, offline-capable app: the web app manifest, the icons phones
# ask for, and a service worker whose cache is named after a hash of this build's files.
#
#   bash web/make-dist.sh DIST
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: make-dist.sh DIST" >&2; exit 2; }
ROOT=$(cd "$(dirname "$0")/.." && pwd)
DIST=$(cd "$1" && pwd)
for f in index.html pelloria.js pelloria.wasm; do
  [ -f "$DIST/$f" ] || { echo "make-dist: $DIST/$f is missing" >&2; exit 1; }
done
grep -q 'pelloria.js' "$DIST/index.html" || { echo "make-dist: index.html does not load pelloria.js" >&2; exit 1; }

cp "$ROOT/web/manifest.webmanifest" "$DIST/"

# --- icons: the desktop icon's art through the game's own SVG rasteriser ---------------------------
TOOLS="$ROOT/build/web/tools"
ICON_PNG="$TOOLS/icon_png"
mkdir -p "$TOOLS" "$DIST/icons"
if [ ! -x "$ICON_PNG" ] || [ "$ROOT/tools/artgen/icon_png.cpp" -nt "$ICON_PNG" ]; then
  pkg-config --exists sdl2 SDL2_image 2>/dev/null || bash "$ROOT/scripts/deps.sh"
  # shellcheck disable=SC2046
  c++ -O1 -o "$ICON_PNG" "$ROOT/tools/artgen/icon_png.cpp" $(pkg-config --cflags --libs sdl2 SDL2_image)
fi
SVG="$ROOT/packaging/icons/pelloria.svg"

# Launchers cut their own shape out of a maskable icon (a circle, a squircle) and iOS rounds the
# apple-touch icon itself: both get the background to the edges and the art scaled into the middle.
full_bleed() { # SCALE OUT.svg
  local scale=$1 out=$2
  awk -v s="$scale" '
    /<svg / { print; next }
    /<\/svg>/ { print "  </g>"; print; next }
    /<defs>/, /<\/defs>/ { print; if (/<\/defs>/) {
        print "  <rect x=\"0\" y=\"0\" width=\"256\" height=\"256\" fill=\"url(#g1)\"/>"
        printf "  <g transform=\"translate(128 128) scale(%s) translate(-128 -128)\">\n", s }
      next }
    /<rect / && /rx="5[24]"/ { next }   # the rounded frame and its shadow
    /fill="url\(#g2\)"/ { next }          # its gloss
    { print }' "$SVG" >"$out"
}
full_bleed 0.76 "$TOOLS/icon-maskable.svg"
full_bleed 0.86 "$TOOLS/icon-apple.svg"

render() { "$ICON_PNG" "$1" "$2" "$DIST/icons/$3"; }
render "$SVG" 192 icon-192.png
render "$SVG" 512 icon-512.png
render "$TOOLS/icon-maskable.svg" 192 icon-maskable-192.png
render "$TOOLS/icon-maskable.svg" 512 icon-maskable-512.png
render "$TOOLS/icon-apple.svg" 180 apple-touch-icon.png

# --- the service worker: this build's file list and a version that changes with any of them -------
rm -f "$DIST/sw.js"
mapfile -t FILES < <(cd "$DIST" && find . -type f ! -name sw.js ! -name '*.gz' ! -name '.*' | sed 's|^\./||' | LC_ALL=C sort)
VERSION=$(cd "$DIST" && sha256sum "${FILES[@]}" | sha256sum | cut -c1-16)
list="['./'"
for f in "${FILES[@]}"; do list+=", '$f'"; done
list+="]"
sed -e "s|@VERSION@|$VERSION|" -e "s|@FILES@|$list|" "$ROOT/web/sw.js" >"$DIST/sw.js"
echo "make-dist: $DIST ready (${#FILES[@]} files, cache version $VERSION)"
