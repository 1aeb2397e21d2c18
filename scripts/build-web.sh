#!/usr/bin/env bash
# Builds the companion app for the phones' browsers (WebAssembly) into a folder of static files:
#   bash scripts/build-web.sh            -> build-web/site (index.html, zevarinte-app.js/.wasm/.data, zxing/)
# Installs what it needs (Debian's emscripten, Node's packages of web/), builds the C libraries
# once into build-web/prefix (reused while the script that made it is unchanged), then the app from the same sources
# as the desktop zevarinte-app. Serve the folder with zevarinte-server --web build-web/site.
# $ZEVARINTE_WEB_BUILD_DIR moves build-web/; extra arguments go to the app's cmake.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${ZEVARINTE_WEB_BUILD_DIR:-$root/build-web}"
jobs="${ZEVARINTE_JOBS:-4}"
[ "$jobs" -gt 4 ] && jobs=4
export ZEVARINTE_JOBS="$jobs"

bash "$root/scripts/install-deps.sh"
# Emscripten's JavaScript optimizer needs acorn, which Debian installs in its own Node folder.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"

# The QR reader (zxing-wasm) and the browser driver of the tests (playwright-core), as locked.
if [ ! -f "$root/web/node_modules/.package-lock.json" ] ||
   [ "$root/web/package-lock.json" -nt "$root/web/node_modules/.package-lock.json" ]; then
  (cd "$root/web" && npm ci --no-audit --no-fund --loglevel=error)
fi

if [ "$(cat "$out/prefix/.complete" 2>/dev/null)" != "$(sha256sum < "$root/scripts/web/build-prefix.sh")" ]; then
  rm -rf "$out/prefix"
  bash "$root/scripts/web/build-prefix.sh" "$out/prefix"
fi

launcher=()
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
emcmake cmake -S "$root" -B "$out/app" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" \
  -DZEVARINTE_WEB_PREFIX="$out/prefix" -DZEVARINTE_WEB_SITE_DIR="$out/site" "$@" >/dev/null
cmake --build "$out/app" -j "$jobs" --target zevarinte-app
echo "build-web: the browser app is in $out/site"
