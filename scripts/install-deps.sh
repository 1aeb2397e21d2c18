#!/usr/bin/env bash
# Installs every Debian package Zevarinte needs to build, test, benchmark and run.
# Idempotent: does nothing when everything is already there.
set -euo pipefail

PACKAGES=(
  # toolchain and test frameworks
  build-essential g++ cmake ninja-build pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  # libraries
  libboost-dev libcurl4-openssl-dev nlohmann-json3-dev libsqlite3-dev libhiredis-dev
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev
  libzxing-dev libqrencode-dev libicu-dev libssl-dev libsndfile1-dev libcairo2-dev
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  libmosquitto-dev
  fonts-dejavu-core
  # the browser build (scripts/build-web.sh: emscripten, its JS optimizer's acorn, apt-get source)
  # and its tests in a real browser
  emscripten node-acorn dpkg-dev nodejs chromium fonts-dejavu-core fonttools qrencode
  # servers and tools used by tests, benchmarks and content scripts
  redis-server mosquitto nginx-light wrk curl openssl espeak-ng sox xvfb xauth imagemagick gstreamer1.0-tools
  # the large-audience deployment and its benchmark: Sentinel, the load balancer, simulated hosts
  # (network namespaces), their links' loss (nftables) and delay (vde switch and wirefilter)
  redis-sentinel haproxy iproute2 nftables vde-switch vde-wirefilter procps
)

missing=()
# npm comes with some Node.js builds (this machine's); Debian's own package where it does not.
command -v npm >/dev/null 2>&1 || missing+=(npm)
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update
apt-get install -y --no-install-recommends "${missing[@]}"
# nginx-light, redis-server, redis-sentinel and haproxy start system services on install; the tests and benchmarks start
# their own instances on free ports, so the system ones are not needed.
if command -v systemctl >/dev/null 2>&1; then
  systemctl disable --now nginx redis-server redis-sentinel haproxy mosquitto >/dev/null 2>&1 || true
fi
