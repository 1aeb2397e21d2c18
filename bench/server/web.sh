#!/usr/bin/env bash
# The web folder's speed (zevarinte-server --web) against nginx serving the same files, on loopback:
# a 4 MiB module, precompressed with gzip -9, and the 1 KiB page, at 64 keep-alive connections
# with wrk, each server with 2 threads/workers pinned to cores 0,1 and wrk on cores 2,3; then
# the module over HTTPS (our server only: nginx-light has no TLS here).
# Usage: bench/server/web.sh [SECONDS]   (default 5 s per measurement; ZEVARINTE_BUILD_DIR picks the build)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${ZEVARINTE_BUILD_DIR:-$root/build}"
duration="${1:-5}"
connections=64

source "$root/bench/server/common.sh"

# A module that compresses about as well as a real one: half random bytes, half repeated text.
mkdir -p "$work/www"
python3 -c 'import os, sys; sys.stdout.buffer.write(os.urandom(2 << 20) + b"zevarinte wasm function table entry " * 58255)' >"$work/www/app.wasm"
gzip -9 -k "$work/www/app.wasm"
python3 -c 'print("x" * 1023)' >"$work/www/index.html"
chmod -R a+rX "$work/www"
bash "$root/scripts/make-test-cert.sh" "$work/tls" >/dev/null

# One server on plain HTTP for the comparison with nginx, one on HTTPS (its plain listener
# would send pages to HTTPS); only one of them is under load at a time.
port="$(free_port)" plain="$(free_port)" plain_api="$(free_port)"
taskset -c 0,1 "$build/bin/zevarinte-server" --memory --threads 2 --web "$work/www" --listen "127.0.0.1:$plain" \
  >"$work/server.out" 2>"$work/server.log" &
pids+=($!)
taskset -c 0,1 "$build/bin/zevarinte-server" --memory --threads 2 --web "$work/www" --listen "127.0.0.1:$port" \
  --tls-cert "$work/tls/cert.pem" --tls-key "$work/tls/key.pem" --listen-plain "127.0.0.1:$plain_api" \
  >"$work/tls-server.out" 2>"$work/tls-server.log" &
pids+=($!)
nginx_port="$(free_port)"
mkdir -p "$work/nginx"
cat >"$work/nginx/nginx.conf" <<CONF
daemon off;
worker_processes 2;
worker_cpu_affinity 01 10;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log warn;
events { worker_connections 4096; }
http {
  access_log off;
  sendfile on;
  keepalive_requests 100000000;
  client_body_temp_path $work/nginx/body;
  proxy_temp_path $work/nginx/proxy;
  fastcgi_temp_path $work/nginx/fastcgi;
  uwsgi_temp_path $work/nginx/uwsgi;
  scgi_temp_path $work/nginx/scgi;
  types { application/wasm wasm; text/html html; }
  server { listen 127.0.0.1:$nginx_port; root $work/www; }
}
CONF
nginx -p "$work/nginx" -c "$work/nginx/nginx.conf" -e "$work/nginx/error.log" &
pids+=($!)
for _ in $(seq 100); do
  curl -sf "http://127.0.0.1:$plain/index.html" >/dev/null && curl -sf "http://127.0.0.1:$nginx_port/index.html" >/dev/null &&
    curl -sf "http://127.0.0.1:$plain_api/server/index.php?get_value&key=STATUS" >/dev/null && break
  sleep 0.05
done

# Runs wrk on cores 2,3; prints requests/s, transfer/s and p99.
measure() {
  local label="$1" url="$2"
  shift 2
  local out
  out="$(taskset -c 2,3 wrk -t2 -c"$connections" -d"${duration}s" --latency "$@" "$url")"
  printf '%-44s %10s req/s %10s/s   p99 %s   errors %s\n' "$label" \
    "$(awk '/^Requests\/sec:/ { print $2 }' <<<"$out")" "$(awk '/^Transfer\/sec:/ { print $2 }' <<<"$out")" \
    "$(awk '$1 == "99%" { print $2 }' <<<"$out")" \
    "$(awk '/Non-2xx/ { n += $NF } /Socket errors/ { gsub(",", ""); n += $4 + $6 + $8 + $10 } END { print n + 0 }' <<<"$out")"
}

echo "module: $(stat -c %s "$work/www/app.wasm") bytes, gzipped $(stat -c %s "$work/www/app.wasm.gz"); wrk: 2 threads, $connections connections, ${duration}s"
measure "ours  /app.wasm, gzip accepted" "http://127.0.0.1:$plain/app.wasm" -H 'Accept-Encoding: gzip'
measure "nginx /app.wasm.gz (the same bytes)" "http://127.0.0.1:$nginx_port/app.wasm.gz"
measure "ours  /app.wasm, no gzip" "http://127.0.0.1:$plain/app.wasm"
measure "nginx /app.wasm" "http://127.0.0.1:$nginx_port/app.wasm"
measure "ours  /index.html" "http://127.0.0.1:$plain/index.html"
measure "nginx /index.html" "http://127.0.0.1:$nginx_port/index.html"
measure "ours  /app.wasm over HTTPS, gzip accepted" "https://127.0.0.1:$port/app.wasm" -H 'Accept-Encoding: gzip'
measure "ours  status query over HTTPS" "https://127.0.0.1:$port/server/index.php?get_value&key=STATUS"
measure "ours  status query, plain HTTP beside it" "http://127.0.0.1:$plain_api/server/index.php?get_value&key=STATUS"
echo "server memory (RSS): plain $(awk '/VmRSS/ { print $2, $3 }' "/proc/${pids[0]}/status"), HTTPS $(awk '/VmRSS/ { print $2, $3 }' "/proc/${pids[1]}/status")"
