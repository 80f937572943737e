#!/usr/bin/env bash
# Builds the C libraries of the web target from Debian's source packages with emscripten, as static
# libraries (with their CMake config files) into build/web-deps/prefix. emscripten's own SDL ports
# download their sources at build time, which we cannot rely on; Debian's sources are signed and
# pinned to the release we build the desktop game against.
#
# A finished prefix is reused while its inputs (package versions, emcc version, this script) stay the
# same, and a copy is kept in the user's cache so a fresh clone on the same machine skips the build.
# PELLORIA_WEB_DEPS_REBUILD=1 forces a build from nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
OUT="$ROOT/build/web-deps"
PREFIX="$OUT/prefix"
SRC="$OUT/src"
LOGS="$OUT/logs"
CACHE_ROOT="${XDG_CACHE_HOME:-$HOME/.cache}/pelloria/web-deps"
JOBS=${PELLORIA_JOBS:-$(nproc)}
[ "$JOBS" -gt 6 ] && JOBS=6

# Source package names; libmd gives the web build its MD5 (OpenSSL does not build for the browser).
PACKAGES=(zlib libpng1.6 freetype sqlite3 libmd libsdl2 libsdl2-image libsdl2-ttf libsdl2-mixer)

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"

# apt may be held by another process for a while; wait for it instead of failing the build.
apt_retry() {
  local i
  for i in $(seq 1 30); do
    if "$@"; then return 0; fi
    echo "web-deps: '$*' failed, retrying in 10 s ($i/30)" >&2
    sleep 10
  done
  return 1
}

# --- tools ------------------------------------------------------------------------------------------
TOOLS=(emscripten nodejs dpkg-dev tcl build-essential cmake)
missing=()
for p in "${TOOLS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
updated=0
if [ ${#missing[@]} -gt 0 ]; then
  apt_retry $SUDO apt-get update -qq
  updated=1
  apt_retry env DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
export NODE_PATH=/usr/share/nodejs # emcc's optimiser needs acorn from Debian's node modules

# --- the deb-src entry: the same mirror and suites as the binary entry, Debian's keyring ------------
SRC_LIST=/etc/apt/sources.list.d/pelloria-deb-src.sources
if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && ! grep -qs '^deb-src ' /etc/apt/sources.list; then
  uri=$(awk '/^URIs:/ && $2 !~ /security/ { print $2; exit }' /etc/apt/sources.list.d/debian.sources 2>/dev/null || true)
  uri=${uri:-http://deb.debian.org/debian}
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
  printf 'Types: deb-src\nURIs: %s\nSuites: %s %s-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    "$uri" "$codename" "$codename" | $SUDO tee "$SRC_LIST" >/dev/null
  updated=0
fi
# The source index must know our packages; update once when it does not.
if ! apt-get source --print-uris -qq "${PACKAGES[0]}" 2>/dev/null | grep -q '\.dsc'; then
  [ "$updated" = 1 ] || apt_retry $SUDO apt-get update -qq
fi

# --- the cache key: what the chosen source versions, the compiler and this script are ---------------
declare -A DSC
for p in "${PACKAGES[@]}"; do
  d=$(apt-get source --print-uris -qq "$p" | awk '{ gsub("\x27", "", $1); if ($2 ~ /\.dsc$/) print $2 }' | head -n1)
  [ -n "$d" ] || { echo "web-deps: no source package for $p (is the deb-src entry in place?)" >&2; exit 1; }
  DSC[$p]=$d
done
key_text=$( {
  for p in "${PACKAGES[@]}"; do echo "${DSC[$p]}"; done
  emcc --version 2>/dev/null | head -n1
  sha256sum "$ROOT/scripts/web-deps.sh" | cut -d' ' -f1
} )
KEY=$(printf '%s\n' "$key_text" | sha256sum | cut -c1-16)
STAMP="$PREFIX/.pelloria-web-deps"

if [ "${PELLORIA_WEB_DEPS_REBUILD:-0}" != 1 ]; then
  if [ -f "$STAMP" ] && [ "$(head -n1 "$STAMP")" = "$KEY" ]; then
    echo "web-deps: prefix up to date ($KEY)"
    exit 0
  fi
fi

# CMake and pkg-config files name the prefix by its absolute path; moving a prefix rewrites them.
relocate() { # DIR OLD NEW
  local dir=$1 old=$2 new=$3
  [ "$old" = "$new" ] && return 0
  grep -rlF --include='*.cmake' --include='*.pc' --include='*-config' "$old" "$dir" 2>/dev/null |
    while read -r f; do sed -i "s|$old|$new|g" "$f"; done
}

CACHED="$CACHE_ROOT/$KEY"
if [ "${PELLORIA_WEB_DEPS_REBUILD:-0}" != 1 ] && [ -f "$CACHED/.pelloria-web-deps" ]; then
  echo "web-deps: reusing the cached prefix $KEY"
  rm -rf "$PREFIX.tmp" && mkdir -p "$OUT"
  cp -a "$CACHED" "$PREFIX.tmp"
  relocate "$PREFIX.tmp" "$(sed -n 2p "$CACHED/.pelloria-web-deps")" "$PREFIX"
  sed -i "2s|.*|$PREFIX|" "$PREFIX.tmp/.pelloria-web-deps"
  rm -rf "$PREFIX" && mv "$PREFIX.tmp" "$PREFIX"
  exit 0
fi

# --- sources ----------------------------------------------------------------------------------------
echo "web-deps: building $KEY from source into $PREFIX"
rm -rf "$PREFIX" "$SRC" "$LOGS" "$OUT/obj"
mkdir -p "$PREFIX/lib" "$PREFIX/include" "$SRC" "$LOGS" "$OUT/downloads"
declare -A DIR
for p in "${PACKAGES[@]}"; do
  dsc=${DSC[$p]}
  ( cd "$OUT/downloads" && { [ -f "$dsc" ] || apt_retry apt-get source --download-only -qq "$p" >/dev/null; } )
  # Unpack without checking signatures against a user keyring: apt verified the index the dsc's
  # hashes come from, and apt-get checks the downloaded files against those hashes.
  dir="$SRC/${p}"
  dpkg-source --no-check -x "$OUT/downloads/$dsc" "$dir" >"$LOGS/$p.unpack.log" 2>&1
  DIR[$p]=$dir
done

P="$PREFIX"
CMAKE_COMMON=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$P" -DCMAKE_FIND_ROOT_PATH="$P"
  -DCMAKE_PREFIX_PATH="$P" -DBUILD_SHARED_LIBS=OFF -DCMAKE_POLICY_DEFAULT_CMP0074=NEW)
# The number of builds running at once shares the job budget.
J=$(( JOBS > 2 ? JOBS / 2 : 1 ))
export CFLAGS="-O2" CXXFLAGS="-O2"

cmake_build() { # NAME SRCDIR ARGS...
  local name=$1 src=$2; shift 2
  emcmake cmake -S "$src" -B "$OUT/obj/$name" -G "Unix Makefiles" "${CMAKE_COMMON[@]}" "$@"
  cmake --build "$OUT/obj/$name" -j "$J"
  cmake --install "$OUT/obj/$name"
}

build_zlib() {
  cd "${DIR[zlib]}"
  emconfigure ./configure --static --prefix="$P"
  emmake make -j "$J" libz.a
  emmake make install
}

build_libpng() {
  cmake_build libpng "${DIR[libpng1.6]}" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
    -DPNG_EXECUTABLES=OFF -DPNG_HARDWARE_OPTIMIZATIONS=OFF -DPNG_BUILD_ZLIB=OFF \
    -DZLIB_INCLUDE_DIR="$P/include" -DZLIB_LIBRARY="$P/lib/libz.a" -DSKIP_INSTALL_PROGRAMS=ON
}

build_freetype() {
  cmake_build freetype "${DIR[freetype]}" -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BZIP2=ON \
    -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_PNG=ON -DFT_REQUIRE_ZLIB=ON \
    -DZLIB_INCLUDE_DIR="$P/include" -DZLIB_LIBRARY="$P/lib/libz.a"
}

build_sqlite3() {
  # Debian's source carries no amalgamation: the host compiler and tclsh make sqlite3.c first.
  cd "${DIR[sqlite3]}"
  mkdir -p host && cd host
  CFLAGS= ../configure --disable-tcl >/dev/null
  make -j "$J" sqlite3.c sqlite3.h >/dev/null
  emcc -O2 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_THREADSAFE=0 -DSQLITE_DEFAULT_MEMSTATUS=0 \
    -DSQLITE_ENABLE_FTS5=0 -c sqlite3.c -o sqlite3.o
  emar rcs "$P/lib/libsqlite3.a" sqlite3.o
  cp sqlite3.h ../src/sqlite3ext.h "$P/include/"
  local v; v=$(sed -n 's/^#define SQLITE_VERSION *"\(.*\)"/\1/p' sqlite3.h)
  mkdir -p "$P/lib/pkgconfig" "$P/lib/cmake/SQLite3"
  printf 'prefix=%s\nlibdir=${prefix}/lib\nincludedir=${prefix}/include\n\nName: SQLite\nDescription: SQL database engine\nVersion: %s\nLibs: -L${libdir} -lsqlite3\nCflags: -I${includedir}\n' \
    "$P" "$v" >"$P/lib/pkgconfig/sqlite3.pc"
  # A config file so find_package(SQLite3 CONFIG) works like the other libraries here.
  cat >"$P/lib/cmake/SQLite3/SQLite3Config.cmake" <<EOF
get_filename_component(_sqlite3_prefix "\${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)
set(SQLite3_VERSION "$v")
set(SQLite3_INCLUDE_DIRS "\${_sqlite3_prefix}/include")
set(SQLite3_LIBRARIES "\${_sqlite3_prefix}/lib/libsqlite3.a")
if(NOT TARGET SQLite::SQLite3)
  add_library(SQLite::SQLite3 STATIC IMPORTED)
  set_target_properties(SQLite::SQLite3 PROPERTIES
    IMPORTED_LOCATION "\${_sqlite3_prefix}/lib/libsqlite3.a"
    INTERFACE_INCLUDE_DIRECTORIES "\${_sqlite3_prefix}/include")
endif()
set(SQLite3_FOUND TRUE)
EOF
}

build_libmd() {
  cd "${DIR[libmd]}"
  mkdir -p wasm && cd wasm
  emconfigure ../configure --prefix="$P" --enable-static --disable-shared --host=wasm32-unknown-none
  emmake make -j "$J"
  emmake make install
  rm -f "$P"/lib/libmd.la
  mkdir -p "$P/lib/cmake/libmd"
  cat >"$P/lib/cmake/libmd/libmdConfig.cmake" <<'EOF'
get_filename_component(_libmd_prefix "${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)
set(libmd_INCLUDE_DIRS "${_libmd_prefix}/include")
set(libmd_LIBRARIES "${_libmd_prefix}/lib/libmd.a")
if(NOT TARGET libmd::md)
  add_library(libmd::md STATIC IMPORTED)
  set_target_properties(libmd::md PROPERTIES
    IMPORTED_LOCATION "${_libmd_prefix}/lib/libmd.a"
    INTERFACE_INCLUDE_DIRECTORIES "${_libmd_prefix}/include")
endif()
set(libmd_FOUND TRUE)
EOF
}

build_libsdl2() {
  cmake_build SDL2 "${DIR[libsdl2]}" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
}

build_libsdl2-ttf() {
  cmake_build SDL2_ttf "${DIR[libsdl2-ttf]}" -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_VENDORED=OFF \
    -DSDL2TTF_SAMPLES=OFF -DSDL2_DIR="$P/lib/cmake/SDL2" -DFreetype_DIR="$P/lib/cmake/freetype" \
    -DFREETYPE_INCLUDE_DIRS="$P/include/freetype2" -DFREETYPE_LIBRARY="$P/lib/libfreetype.a"
}

build_libsdl2-image() {
  cmake_build SDL2_image "${DIR[libsdl2-image]}" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_BACKEND_STB=OFF \
    -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF -DSDL2_DIR="$P/lib/cmake/SDL2" \
    -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_SVG=ON -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_JPG=OFF \
    -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF \
    -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF \
    -DSDL2IMAGE_XV=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
    -DPNG_PNG_INCLUDE_DIR="$P/include" -DPNG_LIBRARY="$P/lib/libpng16.a" \
    -DZLIB_INCLUDE_DIR="$P/include" -DZLIB_LIBRARY="$P/lib/libz.a"
}

build_libsdl2-mixer() {
  cmake_build SDL2_mixer "${DIR[libsdl2-mixer]}" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_CMD=OFF \
    -DSDL2MIXER_SAMPLES=OFF -DSDL2_DIR="$P/lib/cmake/SDL2" \
    -DSDL2MIXER_WAVE=ON -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON -DSDL2MIXER_MP3_MPG123=OFF \
    -DSDL2MIXER_OGG=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_MOD=OFF \
    -DSDL2MIXER_MIDI=OFF
}

# Runs one build in the background with its output in a log; a failure shows that log.
declare -A PID
start() {
  local name=$1
  ( set -e; "build_$name" ) >"$LOGS/$name.log" 2>&1 &
  PID[$name]=$!
}
finish() {
  local name
  for name in "$@"; do
    if ! wait "${PID[$name]}"; then
      echo "web-deps: $name failed; the end of $LOGS/$name.log:" >&2
      tail -n 40 "$LOGS/$name.log" >&2
      local other
      for other in "${!PID[@]}"; do kill "${PID[$other]}" 2>/dev/null || true; done
      exit 1
    fi
    echo "web-deps: $name built"
  done
}

t0=$(date +%s)
# SDL's serial configure takes the longest: start it first, beside the libraries the others need.
start libsdl2
start zlib
start sqlite3
start libmd
finish zlib
start libpng
start freetype
finish libsdl2
start libsdl2-mixer
finish libpng
start libsdl2-image
finish freetype
start libsdl2-ttf
finish sqlite3 libmd libsdl2-mixer libsdl2-image libsdl2-ttf
echo "web-deps: built in $(( $(date +%s) - t0 )) s"

printf '%s\n%s\n%s\n' "$KEY" "$PREFIX" "$key_text" >"$STAMP"
# Keep a copy for other checkouts of this machine; an older copy of another key goes.
mkdir -p "$CACHE_ROOT"
rm -rf "$CACHED.tmp"
cp -a "$PREFIX" "$CACHED.tmp"
rm -rf "$CACHED" && mv "$CACHED.tmp" "$CACHED"
find "$CACHE_ROOT" -mindepth 1 -maxdepth 1 -type d ! -name "$KEY" -mtime +14 -exec rm -rf {} + 2>/dev/null || true
rm -rf "$SRC" "$OUT/obj"
echo "web-deps: prefix ready in $PREFIX"
