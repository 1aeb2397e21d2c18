#!/usr/bin/env bash
# Builds the C libraries of the browser app (SDL2, freetype, SDL2_ttf, SDL2_image, libqrencode)
# for WebAssembly from Debian's own source packages, static, into one prefix:
#   scripts/web/build-prefix.sh PREFIX
# Emscripten's ports would download their sources at build time, which this network refuses;
# Debian's source archive serves the same versions the desktop build links. A build that ran to
# its end leaves PREFIX/.complete (this script's checksum); scripts/build-web.sh then reuses the
# prefix while the script is unchanged.
set -euo pipefail
prefix="$(mkdir -p "$1" && cd "$1" && pwd)"
jobs="${ZEVARINTE_JOBS:-4}"
[ "$jobs" -gt 4 ] && jobs=4
work="$prefix/../prefix-src"
mkdir -p "$work"
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"

# apt-get source needs a deb-src entry: the same host and suites as the machine's Debian entry.
if ! apt-get source --download-only --print-uris libsdl2 >/dev/null 2>&1; then
  src=/etc/apt/sources.list.d/zevarinte-src.sources
  uris="$(awk '/^URIs:/ {print $2; exit}' /etc/apt/sources.list.d/debian.sources 2>/dev/null || true)"
  suites="$(awk '/^Suites:/ {$1=""; print; exit}' /etc/apt/sources.list.d/debian.sources 2>/dev/null || true)"
  printf 'Types: deb-src\nURIs: %s\nSuites:%s\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    "${uris:-http://deb.debian.org/debian}" "${suites:- bookworm bookworm-updates}" > "$src"
  apt-get -o DPkg::Lock::Timeout=600 update >/dev/null
fi

cd "$work"
# Only the upstream tarballs are used (qrencode's Debian diff is not served); a missing diff is fine.
apt-get source --download-only libsdl2 libsdl2-ttf libsdl2-image freetype qrencode >/dev/null 2>&1 || true
for tarball in libsdl2_2.26.5+dfsg.orig.tar.gz libsdl2-ttf_2.20.1+dfsg.orig.tar.xz \
               libsdl2-image_2.6.3+dfsg.orig.tar.gz freetype_2.12.1+dfsg.orig.tar.xz qrencode_4.1.1.orig.tar.bz2; do
  [ -f "$tarball" ] || { echo "build-prefix: $tarball was not downloaded (apt-get source failed)" >&2; exit 1; }
done

unpack() {  # unpack TARBALL DIR
  rm -rf "$2" && mkdir -p "$2" && tar -xf "$1" -C "$2" --strip-components=1
}
build() {  # build SOURCE_DIR CMAKE_ARGS...
  local source="$1"; shift
  emcmake cmake -S "$source" -B "$source/_build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF "$@" >"$source/_build.log" 2>&1 || { tail -30 "$source/_build.log"; exit 1; }
  cmake --build "$source/_build" -j "$jobs" >>"$source/_build.log" 2>&1 || { tail -30 "$source/_build.log"; exit 1; }
  cmake --install "$source/_build" >>"$source/_build.log" 2>&1
}

unpack libsdl2_2.26.5+dfsg.orig.tar.gz sdl2
build sdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON -DSDL_THREADS=OFF

unpack freetype_2.12.1+dfsg.orig.tar.xz freetype
build freetype -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_BROTLI=ON \
  -DFT_DISABLE_ZLIB=ON

unpack libsdl2-ttf_2.20.1+dfsg.orig.tar.xz sdl2-ttf
build sdl2-ttf -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_INSTALL=ON

unpack libsdl2-image_2.6.3+dfsg.orig.tar.gz sdl2-image
build sdl2-image -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_INSTALL=ON \
  -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=ON -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF \
  -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_DEPS_SHARED=OFF

unpack qrencode_4.1.1.orig.tar.bz2 qrencode
build qrencode -DWITH_TOOLS=NO -DWITH_TESTS=NO

# SDL2_ttf's and SDL2_image's CMake builds install no pkg-config files; the layers find them so.
pcfile() {  # pcfile NAME VERSION REQUIRES LIBRARY
  printf 'prefix=%s\nlibdir=${prefix}/lib\nincludedir=${prefix}/include\n\nName: %s\nDescription: %s for the browser build\nVersion: %s\nRequires: %s\nLibs: -L${libdir} -l%s\nCflags: -I${includedir}/SDL2\n' \
    "$prefix" "$1" "$1" "$2" "$3" "$4" > "$prefix/lib/pkgconfig/$1.pc"
}
pcfile SDL2_ttf 2.20.1 "sdl2 freetype2" SDL2_ttf
pcfile SDL2_image 2.6.3 sdl2 SDL2_image
# The script that made it, so that a changed script builds the prefix anew.
sha256sum < "$(dirname "$0")/build-prefix.sh" > "$prefix/.complete"
echo "build-prefix: libraries in $prefix"
