#!/usr/bin/env bash
# Figures of the browser build (bench/web/web_bench.mjs) with Chromium and the show server pinned
# to two cores, as a phone's share of a small machine:
#   bash bench/web/run.sh [CORES]        (default 0,1; LOADS=5 SCAN_SECONDS=10)
# Needs the desktop build (build/bin/zevarinte-server) and the browser build (scripts/build-web.sh).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
exec taskset -c "${1:-0,1}" node "$root/bench/web/web_bench.mjs"
