#!/usr/bin/env bash
# Configures and builds Zevarinte into build/ (or $ZEVARINTE_BUILD_DIR). Extra arguments go to cmake.
# $ZEVARINTE_TARGETS (names separated by spaces) builds only those targets; otherwise everything,
# tests and benchmarks included.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ZEVARINTE_BUILD_DIR:-$root/build}"
# ccache, where installed, lets several checkouts of the tree share their compiled objects.
launcher=()
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$build" -G Ninja "${launcher[@]}" "$@" >/dev/null
targets=()
for target in ${ZEVARINTE_TARGETS:-}; do targets+=(--target "$target"); done
cmake --build "$build" -j "${ZEVARINTE_JOBS:-$(nproc)}" "${targets[@]}"
