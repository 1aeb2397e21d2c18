#!/usr/bin/env bash
# The large-audience deployment measured on simulated hosts (network namespaces on one bridge):
# three show-server hosts, a Redis primary with two replicas and a Sentinel beside each, a
# balancer host running several HAProxy instances on one port, an operator host with the console,
# and phone hosts running zevarinte-fleet's phones. Needs root.
#   bash bench/cluster/run.sh [scale|kill|redis|wifi|all]...     (default: all)
# Settings (environment): SECONDS_MEASURED (20), PHONES_ONE (19000: one server, at its open-file
# limit), PHONES_THREE ("50000"), PHONES_FAULT (the kill and Redis runs, default the first of
# PHONES_THREE), PHONES_WIFI (6000), WIFI_DELAY (150), WIFI_JITTER (100), WIFI_LOSS (3),
# ZVC_KEEP=1 keeps the logs. Everything the run makes is removed at its end, also on failure;
# bench/cluster/cleanup.sh removes what a killed run left.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
if reason=$(zvc_unavailable); then echo "run.sh: $reason" >&2; exit 1; fi
[ -x "${ZEVARINTE_BUILD_DIR:-$ZVC_ROOT/build}/bin/zevarinte-fleet" ] || { echo "run.sh: build first (scripts/build.sh)" >&2; exit 1; }

RUNS=("$@")
[ ${#RUNS[@]} -eq 0 ] && RUNS=(scale kill redis wifi)
[ "${RUNS[0]}" = all ] && RUNS=(scale kill redis wifi)
T=${SECONDS_MEASURED:-20}
PHONES_ONE=${PHONES_ONE:-19000}
read -r -a PHONES_THREE <<<"${PHONES_THREE:-50000}"
PHONES_FAULT=${PHONES_FAULT:-${PHONES_THREE[0]}}
PHONES_WIFI=${PHONES_WIFI:-6000}
N=$ZVC_NET
SENTINELS=$N.2.1:26379,$N.2.2:26379,$N.2.3:26379
SERVERS=($N.1.1 $N.1.2 $N.1.3)

# Cores: each server host two and Redis one, pinned; the balancer and the phones share the rest,
# so that the scheduler gives each what it needs on a machine that also runs other work (each
# costs more per request than a server). A machine with fewer than 15 cores gets nothing pinned
# (then only the comparisons within the run mean something).
CORES=$(nproc)
if [ "$CORES" -ge 15 ]; then
  SERVER_CORES=(0,1 2,3 4,5); REDIS_CORES=(6 6 6); LB_CORES=${LB_CORES:-7-14}; FLEET_CORES=${FLEET_CORES:-7-14}
  echo "cores: $CORES; servers 0-5 (2 each), Redis 6, HAProxy $LB_CORES, phones and console $FLEET_CORES"
else
  SERVER_CORES=("" "" ""); REDIS_CORES=("" "" ""); LB_CORES=""; FLEET_CORES=""
  echo "cores: $CORES, fewer than the 15 this layout pins: nothing pinned, all parts share the machine"
fi
PHONE_HOSTS=8

trap zvc_cleanup EXIT
zvc_init
echo "run folder $ZVC_DIR (prefix $ZVC_PREFIX)"

# CPU seconds used so far by the given processes.
cpu_seconds() {
  local total=0 pid ticks
  for pid in "$@"; do
    ticks=$(awk '{print $14 + $15}' "/proc/$pid/stat" 2>/dev/null || echo 0)
    total=$(( total + ticks ))
  done
  awk -v t="$total" -v hz="$(getconf CLK_TCK)" 'BEGIN { printf "%.1f", t / hz }'
}

# Busy CPU seconds so far of the cores in a list such as 0-5 or 8,9 (from /proc/stat): what each
# role of the pinned layout used, the fleet's own phones included.
core_seconds() {
  local list=$1 cores=() part
  IFS=, read -r -a parts <<<"$list"
  for part in "${parts[@]}"; do
    if [[ $part == *-* ]]; then cores+=($(seq "${part%-*}" "${part#*-}")); else cores+=("$part"); fi
  done
  awk -v want=" ${cores[*]} " -v hz="$(getconf CLK_TCK)" '
    /^cpu[0-9]+ / { n = substr($1, 4); if (index(want, " " n " ")) busy += $2 + $3 + $4 + $7 + $8 + $9 }
    END { printf "%.1f", busy / hz }' /proc/stat
}

server_pids() { local h; for h in "$@"; do cat "$ZVC_DIR/$h/server.pid"; done; }
lb_pids() { cat "$ZVC_DIR/lb/haproxy.pids"; }

hosts_up() {
  local i
  for i in 1 2 3; do zvc_host "redis$i" "$N.2.$i"; done
  for i in 1 2 3; do zvc_host "srv$i" "${SERVERS[$((i - 1))]}"; done
  zvc_host lb "$ZVC_BALANCER"
  zvc_host op "$ZVC_OPERATOR"
  for i in $(seq "$PHONE_HOSTS"); do zvc_host "ph$i" "$N.4.$i"; done
  PHONES_NS=$(for i in $(seq "$PHONE_HOSTS"); do printf '%s,' "$(zvc_ns "ph$i")"; done)
  PHONES_NS=${PHONES_NS%,}
}

redis_up() {
  zvc_redis redis1 "$N.2.1" "${REDIS_CORES[0]}"
  zvc_redis redis2 "$N.2.2" "${REDIS_CORES[1]}" "$N.2.1"
  zvc_redis redis3 "$N.2.3" "${REDIS_CORES[2]}" "$N.2.1"
  zvc_redis_ready redis1 2 redis1 redis2 redis3
}

server_up() { local i=$1; zvc_server "srv$i" "${SERVERS[$((i - 1))]}" "${SERVER_CORES[$((i - 1))]}" "$SENTINELS"; }

# Enough instances that none holds more than 8,000 phones (16,000 descriptors) at the largest size.
balancer_up() {
  local largest=$1
  local count=$(( (largest + 7999) / 8000 ))
  zvc_balancer lb "$count" "$LB_CORES" "${SERVERS[0]}:$ZVC_PORT" "${SERVERS[1]}:$ZVC_PORT" "${SERVERS[2]}:$ZVC_PORT"
  echo "balancer: $count HAProxy instances on $ZVC_BALANCER:$ZVC_PORT"
  zvc_answers ph1
}

# fleet PHONES [FLEET ARGS...]: the phones through the balancer, the console straight to server 1.
fleet() {
  local phones=$1; shift
  local cores=()
  [ -n "$FLEET_CORES" ] && cores=(taskset -c "$FLEET_CORES")
  zvc_in op "${cores[@]}" "$ZVC_BIN/zevarinte-fleet" --target "$ZVC_BALANCER:$ZVC_PORT" \
    --console "${SERVERS[0]}:$ZVC_PORT" --phone-hosts "$PHONES_NS" --phones "$phones" --seconds "$T" \
    ${FLEET_CORES:+--load-cores "$FLEET_CORES"} "$@" || true
}

# TCP's own troubles on the balancer, a server and a phone host so far: retransmissions, time-outs
# and full accept queues show a network (or a starved host) rather than a slow server.
net_stats() {
  local host
  echo "  connections tracked by the machine's own netfilter: $(cat /proc/sys/net/netfilter/nf_conntrack_count 2>/dev/null || echo none)"
  for host in lb srv1 ph1; do
    echo "  $host tcp: $(zvc_in "$host" nstat -asz 2>/dev/null | awk '
      /^(TcpRetransSegs|TcpExtTCPTimeouts|TcpExtListenOverflows|TcpExtListenDrops|TcpExtTCPSynRetrans|TcpOutSegs) / { printf "%s %s  ", $1, $2 }')"
  done
}

# A lone request every 0.2 s from a phone host in the middle of the measured window, through the
# balancer: what one phone sees when its own process is not the one carrying the fleet.
probe() {
  local label=$1 times
  sleep $(( 5 + ${2:-0} / 10000 + T / 2 ))
  times=$(for i in $(seq 20); do
    zvc_in ph1 curl -s -o /dev/null -w '%{time_starttransfer}\n' "http://$ZVC_BALANCER:$ZVC_PORT/server/index.php?get_value&key=STATUS"
    sleep 0.2; done | sort -n | awk '{ t[NR] = $1 * 1000 } END { printf "p50 %.1f ms, max %.1f ms", t[int(NR / 2)], t[NR] }')
  echo "$label: a lone curl from ph1 mid-run (20 requests, new connection each): $times" >"$ZVC_DIR/$label.probe"
}

measured() {  # measured LABEL PHONES SERVER-HOSTS...: one fleet run and the CPU it cost
  local label=$1 phones=$2; shift 2
  local pids lbp before lbbefore after lbafter start end fleetbefore fleetafter
  pids=$(server_pids "$@"); lbp=$(lb_pids)
  before=$(cpu_seconds $pids); lbbefore=$(cpu_seconds $lbp); start=$(date +%s.%N)
  fleetbefore=$([ -n "$FLEET_CORES" ] && core_seconds "$FLEET_CORES" || echo 0)
  probe "$label" "$phones" &
  fleet "$phones" --json "$ZVC_DIR/$label.json" | tee "$ZVC_DIR/$label.txt"
  wait
  cat "$ZVC_DIR/$label.probe"
  after=$(cpu_seconds $pids); lbafter=$(cpu_seconds $lbp); end=$(date +%s.%N)
  fleetafter=$([ -n "$FLEET_CORES" ] && core_seconds "$FLEET_CORES" || echo 0)
  awk -v l="$label" -v p="$phones" -v s="$#" -v b="$before" -v a="$after" -v lb="$lbbefore" -v la="$lbafter" \
    -v fb="$fleetbefore" -v fa="$fleetafter" -v t0="$start" -v t1="$end" 'BEGIN {
      w = t1 - t0; c = (a - b) / w;
      printf "%s: %d phones on %d server(s): over the %.0f s fleet run the servers used %.2f cores (%.2f per server, %.0f phones per server core used), HAProxy %.2f cores, the cores of the fleet (and HAProxy when they share) %.2f\n", l, p, s, w, c, c / s, (c > 0 ? p / c : 0), (la - lb) / w, (fa - fb) / w }'
  net_stats
}

scale_run() {
  echo; echo "== scale: one server, then three, through the balancer (in one run)"
  local largest=${PHONES_THREE[-1]}
  balancer_up "$largest"
  measured one-server "$PHONES_ONE" srv1
  server_up 2; server_up 3
  sleep 2  # two health checks, 0.5 s apart, bring them in
  local phones
  for phones in "${PHONES_THREE[@]}"; do measured "three-servers-$phones" "$phones" srv1 srv2 srv3; done
}

kill_run() {
  echo; echo "== a server host dies mid-vote (kill -9 and its link cut at second $((T / 2)))"
  local pidfile="$ZVC_DIR/srv3/server.pid"
  fleet "$PHONES_FAULT" --at "$((T / 2)):kill -9 \$(cat $pidfile); ip -n $(zvc_ns srv3) link set eth0 down" \
    --json "$ZVC_DIR/kill.json" | tee "$ZVC_DIR/kill.txt"
  echo "server logs: $(cat "$ZVC_DIR"/srv[12]/server.log | grep -c -i -E 'warning|error') warnings or errors on the two left"
  ip -n "$(zvc_ns srv3)" link set eth0 up
  server_up 3
  sleep 2
}

redis_run() {
  echo; echo "== the Redis primary's host dies mid-vote (second $((T / 2))); Sentinel promotes a replica"
  local pidfile="$ZVC_DIR/redis1/redis.pid"
  fleet "$PHONES_FAULT" --at "$((T / 2)):kill -9 \$(cat $pidfile); ip -n $(zvc_ns redis1) link set eth0 down" \
    --json "$ZVC_DIR/redis.json" | tee "$ZVC_DIR/redis.txt"
  local s
  for s in 1 2 3; do
    echo "srv$s: $(grep -E 'Redis' "$ZVC_DIR/srv$s/server.log" | tail -n 3 | tr '\n' '|')"
  done
  echo "new primary: $(zvc_in redis2 redis-cli -p 26379 sentinel get-master-addr-by-name zevarinte | tr '\n' ' ')"
}

wifi_run() {
  echo; echo "== theatre Wi-Fi: ${WIFI_DELAY:-150} ms +- ${WIFI_JITTER:-100} ms and ${WIFI_LOSS:-3} % loss each way on every phone host's link"
  local i
  for i in $(seq "$PHONE_HOSTS"); do zvc_wifi "ph$i" "$i" "${WIFI_DELAY:-150}" "${WIFI_JITTER:-100}" "${WIFI_LOSS:-3}"; done
  echo "round trips from ph1 (connect + one query, s): $(for i in 1 2 3 4 5; do
    zvc_in ph1 curl -s -o /dev/null -w '%{time_total} ' "http://$ZVC_BALANCER:$ZVC_PORT/server/index.php?get_value&key=STATUS"; done)"
  measured wifi "$PHONES_WIFI" srv1 srv2 srv3
  echo; echo "== the same, and a Wi-Fi reset at second $((T / 2)): every phone's connection dropped at once"
  local before
  before=$(cat "$ZVC_DIR"/srv*/server.log | grep -c -i -E 'warning|error' || true)
  fleet "$PHONES_WIFI" --at "$((T / 2)):bash -c 'source $ZVC_ROOT/bench/cluster/lib.sh; ZVC_PREFIX=$ZVC_PREFIX; zvc_wifi_reset $(seq -s ' ' -f 'ph%g' "$PHONE_HOSTS")'" \
    --json "$ZVC_DIR/wifi-reset.json" | tee "$ZVC_DIR/wifi-reset.txt"
  echo "server logs: $(( $(cat "$ZVC_DIR"/srv*/server.log | grep -c -i -E 'warning|error' || true) - before )) new warnings or errors"
}

hosts_up
redis_up
server_up 1
if [[ " ${RUNS[*]} " != *" scale "* ]]; then
  server_up 2; server_up 3
  balancer_up "$(( PHONES_FAULT > PHONES_WIFI ? PHONES_FAULT : PHONES_WIFI ))"
  sleep 2
fi
for run in "${RUNS[@]}"; do
  case "$run" in
    scale) scale_run ;;
    kill) kill_run ;;
    redis) redis_run ;;
    wifi) wifi_run ;;
    *) echo "run.sh: unknown run '$run' (scale, kill, redis, wifi, all)" >&2; exit 2 ;;
  esac
done
