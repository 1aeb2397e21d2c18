#!/usr/bin/env bash
# The audience a show server holds: paced simulated phones (one keep-alive connection each, the
# status once a second, the items during an investigation with the odd clue, the counts and one
# vote during a vote) and a console, against a server on 2 cores with the load on the others.
#   bench/fleet/run.sh            largest audience with p99 <= 50 ms, memory vs journal vs Redis,
#                                 then a vote storm (every phone votes within 2 s)
#   bench/fleet/run.sh ARGS...    zevarinte-fleet with these arguments instead (see --help)
# ZEVARINTE_BUILD_DIR picks the build (default build/).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${ZEVARINTE_BUILD_DIR:-$root/build}"
if [ ! -x "$build/bin/zevarinte-fleet" ] || [ ! -x "$build/bin/zevarinte-server" ]; then
  cmake -S "$root" -B "$build" -G Ninja >/dev/null
  cmake --build "$build" --target zevarinte-fleet zevarinte-server
fi
command -v redis-server >/dev/null || { echo "redis-server is needed (bash scripts/install-deps.sh)" >&2; exit 1; }
if [ $# -gt 0 ]; then
  exec "$build/bin/zevarinte-fleet" "$@"
fi
echo "== largest audience held, the same fleet against each store =="
"$build/bin/zevarinte-fleet" --find-max --phones 4000 --seconds 20 --stores memory,journal,redis --server-cores 0,1
echo
echo "== vote storm =="
phones=$(( $(ulimit -Hn) - 500 ))
[ "$phones" -gt 20000 ] && phones=20000
"$build/bin/zevarinte-fleet" --vote-storm --phones "$phones" --seconds 6 --stores memory,journal,redis --server-cores 0,1
