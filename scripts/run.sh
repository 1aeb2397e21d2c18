#!/usr/bin/env bash
# The main job: installs what Zevarinte needs, builds it, and runs the show server in the
# foreground (Ctrl-C stops it). Arguments go to zevarinte-server, e.g. --listen 0.0.0.0:8080.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
export ZEVARINTE_BUILD_DIR="${ZEVARINTE_BUILD_DIR:-$root/build}"
bash "$root/scripts/build.sh"
exec "$ZEVARINTE_BUILD_DIR/bin/zevarinte-server" "$@"
