#!/usr/bin/env bash
# Show server speed, in one run:
#   1. status queries at 256 keep-alive connections with wrk, against zevarinte-server and against
#      nginx serving a static JSON file of the same size (both on loopback, both one worker per core);
#   2. votes per second with the SQLite journal on, then a check that every answered vote was counted.
# Usage: bench/server/run.sh [SECONDS]   (default 10 s per measurement; ZEVARINTE_BUILD_DIR picks the build)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${ZEVARINTE_BUILD_DIR:-$root/build}"
duration="${1:-10}"
connections=256
cores="$(nproc)"
wrk_threads="${WRK_THREADS:-$(( cores >= 8 ? 4 : 2 ))}"

if [ ! -x "$build/bin/zevarinte-server" ]; then
  cmake -S "$root" -B "$build" -G Ninja >/dev/null
  cmake --build "$build" --target zevarinte-server
fi

source "$root/bench/server/common.sh"

# wrk's latency figures come as 850.00us, 1.20ms or 2.00s: print them in ms.
to_ms() {
  awk -v v="$1" 'BEGIN { n = v + 0; if (v ~ /us$/) n /= 1000; else if (v ~ /ms$/) n = n; else if (v ~ /s$/) n *= 1000; printf "%.2f", n }'
}

# Runs wrk; sets rps, p99 (ms), requests and errors (non-2xx + socket errors).
measure() {
  local out
  out="$(wrk -t"$wrk_threads" -c"$connections" -d"${duration}s" --latency "$1")"
  echo "$out" >"$work/last-wrk.txt"
  rps="$(awk '/^Requests\/sec:/ { print $2 }' <<<"$out")"
  p99="$(to_ms "$(awk '$1 == "99%" { print $2 }' <<<"$out")")"
  requests="$(awk '/requests in/ { print $1 }' <<<"$out")"
  errors="$(awk '/Non-2xx/ { n += $NF } /Socket errors/ { gsub(",", ""); n += $4 + $6 + $8 + $10 } END { print n + 0 }' <<<"$out")"
}

# --- our server, journal on --------------------------------------------------------------------
"$build/bin/zevarinte-server" --listen 127.0.0.1:0 --data "$work/data" >"$work/server.out" 2>"$work/server.log" &
pids+=($!)
for _ in $(seq 100); do grep -q '^listening on ' "$work/server.out" 2>/dev/null && break; sleep 0.05; done
url="$(sed -n 's/^listening on //p' "$work/server.out" | head -1)"
[ -n "$url" ] || { cat "$work/server.log"; echo "server did not start" >&2; exit 1; }

# --- nginx, with its own config, serving a file as big as our status answer ---------------------
mkdir -p "$work/www/server" "$work/nginx"
curl -s "$url?get_value&key=STATUS" >"$work/www/server/index.php"
chmod -R a+rX "$work/www"
nginx_port="$(free_port)"
cat >"$work/nginx/nginx.conf" <<CONF
daemon off;
worker_processes auto;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log warn;
events { worker_connections 4096; }
http {
  access_log off;
  keepalive_requests 100000000;
  client_body_temp_path $work/nginx/body;
  proxy_temp_path $work/nginx/proxy;
  fastcgi_temp_path $work/nginx/fastcgi;
  uwsgi_temp_path $work/nginx/uwsgi;
  scgi_temp_path $work/nginx/scgi;
  types { }
  default_type application/json;
  server {
    listen 127.0.0.1:$nginx_port;
    root $work/www;
  }
}
CONF
nginx -p "$work/nginx" -c "$work/nginx/nginx.conf" -e "$work/nginx/error.log" &
pids+=($!)
nginx_url="http://127.0.0.1:$nginx_port/server/index.php?get_value&key=STATUS"
for _ in $(seq 100); do curl -sf "$nginx_url" >/dev/null && break; sleep 0.05; done
cmp -s <(curl -s "$nginx_url") <(curl -s "$url?get_value&key=STATUS") || { echo "nginx does not serve the same body" >&2; exit 1; }

echo "cores: $cores   wrk: $wrk_threads threads, $connections keep-alive connections, ${duration}s each"
echo "load average before the run: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "status answer: $(wc -c <"$work/www/server/index.php") bytes"

measure "$url?get_value&key=STATUS"
ours_rps=$rps ours_p99=$p99 ours_errors=$errors
measure "$nginx_url"
nginx_rps=$rps nginx_p99=$p99
ratio="$(awk -v a="$ours_rps" -v b="$nginx_rps" 'BEGIN { printf "%.2f", a / b }')"

# --- votes with the journal --------------------------------------------------------------------
curl -s "$url?reset" >/dev/null
measure "$url?increment_data&key=voto1_duca"
vote_rps=$rps vote_p99=$p99 vote_requests=$requests vote_errors=$errors
counted="$(curl -s "$url?get_votes&id=0" | python3 -c 'import json, sys; print(json.load(sys.stdin)["VOTES"]["voto1_duca"])')"
# wrk stops with up to one request per connection still unanswered; those may be counted too.
all_counted=no
if [ "$vote_errors" -eq 0 ] && [ "$counted" -ge "$vote_requests" ] && [ "$counted" -le $(( vote_requests + connections )) ]; then
  all_counted=yes
fi

verdict() { awk -v v="$1" -v t="$2" -v op="$3" 'BEGIN { ok = (op == ">=") ? v >= t : v <= t; print ok ? "met" : "MISSED" }'; }
printf '%-34s %12s req/s   p99 %6s ms   errors %s\n' "zevarinte-server status query" "$ours_rps" "$ours_p99" "$ours_errors"
printf '%-34s %12s req/s   p99 %6s ms\n' "nginx static file, same size" "$nginx_rps" "$nginx_p99"
printf '%-34s %12s          (target >= 0.6: %s)\n' "ratio ours / nginx" "$ratio" "$(verdict "$ratio" 0.6 '>=')"
printf '%-34s %12s ms       (target <= 5 ms: %s)\n' "our p99" "$ours_p99" "$(verdict "$ours_p99" 5 '<=')"
printf '%-34s %12s votes/s p99 %6s ms   (target >= 50000: %s)\n' "votes, SQLite journal on" "$vote_rps" "$vote_p99" \
  "$(verdict "$vote_rps" 50000 '>=')"
printf '%-34s %12s answered, %s counted, errors %s: every answered vote counted: %s\n' "vote check" \
  "$vote_requests" "$counted" "$vote_errors" "$all_counted"
[ "$all_counted" = yes ]
