#!/usr/bin/env bash
# Installs what the tests need, builds, and runs the whole test suite. The tests start their own
# servers (show server, Redis, HTTP fixtures) on free loopback ports and render with SDL's
# offscreen driver, so nothing else has to be running.
#   scripts/test.sh              normal build (build/)
#   scripts/test.sh --sanitize   AddressSanitizer + UBSan build (build-asan/)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/install-deps.sh"

if [ "${1:-}" = "--sanitize" ]; then
  export ZEVARINTE_BUILD_DIR="${ZEVARINTE_BUILD_DIR:-$root/build-asan}"
  bash "$root/scripts/build.sh" -DZEVARINTE_SANITIZE=ON -DZEVARINTE_BENCH=OFF
else
  export ZEVARINTE_BUILD_DIR="${ZEVARINTE_BUILD_DIR:-$root/build}"
  bash "$root/scripts/build.sh"
fi

# The companion app's browser build, which the browser tests (label browser) load in Chromium.
bash "$root/scripts/build-web.sh"

export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
cd "$ZEVARINTE_BUILD_DIR"
ctest --output-on-failure -j "${ZEVARINTE_JOBS:-$(nproc)}" --timeout 300
