#!/usr/bin/env bash
# The main job: installs what Zevarinte needs, builds it, and rehearses a whole show on this
# machine (show server, console and an audience of headless phones, two of them pages of the
# browser app in headless Chromium once it is there), printing the report.
#   bash scripts/run.sh                      the rehearsal with its defaults (exit 0: consistent)
#   bash scripts/run.sh --phones 5 ...       the rehearsal with other options (zevarinte rehearse --help)
#   bash scripts/run.sh --server [ARGS]      only the show server, in the foreground, for a real
#                                            show (ARGS go to zevarinte-server, e.g. --listen 0.0.0.0:8080)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
export ZEVARINTE_BUILD_DIR="${ZEVARINTE_BUILD_DIR:-$root/build}"
# Only the programs it runs: the tests and benchmarks are scripts/test.sh's to build.
if [ "${1:-}" = "--server" ]; then
  shift
  ZEVARINTE_TARGETS="zevarinte-server" bash "$root/scripts/build.sh"
  exec "$ZEVARINTE_BUILD_DIR/bin/zevarinte-server" "$@"
fi
ZEVARINTE_TARGETS="zevarinte zevarinte-app zevarinte-console zevarinte-server" bash "$root/scripts/build.sh"
# Headless unless windows are asked for: no display or sound card needed.
if [[ " $* " != *" --window "* ]]; then
  export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}"
  export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
fi
# Two browser phones beside the others once Chromium and the browser build (scripts/build-web.sh)
# are there, unless the options say how many.
browser=()
if [[ " $* " != *" --browser-phones "* ]]; then
  site="${ZEVARINTE_WEB_SITE_DIR:-$root/build-web/site}"
  if command -v chromium >/dev/null && command -v node >/dev/null && [ -f "$site/index.html" ] &&
     [ -d "$root/web/node_modules/playwright-core" ]; then
    browser=(--browser-phones 2)
  else
    echo "No browser phones: they need chromium and the browser build (bash scripts/build-web.sh)."
  fi
fi
exec "$ZEVARINTE_BUILD_DIR/bin/zevarinte" rehearse "${browser[@]}" "$@"
