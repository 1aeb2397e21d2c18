# Simulated hosts for the large-audience benchmark and its test: network namespaces on one
# bridge, with addresses only inside them (nothing in the machine's own namespace gets one), the
# show's Redis with Sentinels, show servers, HAProxy, and links with delay and loss.
# Source it; call zvc_init first and zvc_cleanup on every exit (the callers trap EXIT).
# Every name starts with $ZVC_PREFIX, unique to the run, so bench/cluster/cleanup.sh can remove
# what a killed run left behind.

ZVC_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
ZVC_NET=10.213                   # /16 of the simulated hosts, only ever inside their namespaces
ZVC_BALANCER=$ZVC_NET.0.2        # the phones' address of the show
ZVC_OPERATOR=$ZVC_NET.3.1        # the console's host
ZVC_PORT=8080

zvc_log() { echo "[$(date +%T)] $*"; }

# Can this machine make network namespaces and the programs the cluster needs? Prints why not.
zvc_unavailable() {
  [ "$(id -u)" = 0 ] || { echo "needs root for network namespaces"; return 0; }
  local program
  for program in ip nft haproxy redis-server redis-sentinel curl ss; do
    command -v "$program" >/dev/null || { echo "needs $program (scripts/install-deps.sh installs it)"; return 0; }
  done
  local probe="zvcprobe$$"
  if ! ip netns add "$probe" 2>/dev/null; then echo "cannot make a network namespace here"; return 0; fi
  ip netns del "$probe"
  return 1
}

zvc_init() {
  ZVC_PREFIX=${ZVC_PREFIX:-zvc$(( $$ % 10000 ))}
  ZVC_DIR=$(mktemp -d "/tmp/$ZVC_PREFIX.XXXXXX")
  ZVC_BIN=${ZEVARINTE_BUILD_DIR:-$ZVC_ROOT/build}/bin
  : >"$ZVC_DIR/pids"
  ZVC_HOSTS=()
  ZVC_WIFI=0
  ip link add "$ZVC_PREFIX-br" type bridge
  ip link set "$ZVC_PREFIX-br" up
}

zvc_ns() { echo "$ZVC_PREFIX-$1"; }
zvc_in() { local host=$1; shift; ip netns exec "$(zvc_ns "$host")" "$@"; }

# zvc_host NAME ADDRESS: a simulated host on the bridge.
zvc_host() {
  local name=$1 address=$2 ns
  ns=$(zvc_ns "$name")
  ip netns add "$ns"
  ip link add "$ns" type veth peer name eth0 netns "$ns"
  ip link set "$ns" master "$ZVC_PREFIX-br" up
  ip -n "$ns" link set lo up
  ip -n "$ns" addr add "$address/16" dev eth0
  ip -n "$ns" link set eth0 up
  # A host with tens of thousands of connections to one address needs the whole port range, and
  # a listener that many phones reach at once a deep accept queue.
  ip netns exec "$ns" sysctl -q -w net.ipv4.ip_local_port_range="1024 65000" net.core.somaxconn=65535 \
    net.ipv4.tcp_max_syn_backlog=65535
  ZVC_HOSTS+=("$name")
}

# zvc_start HOST CORES LOG COMMAND...: runs COMMAND in the background on HOST, pinned to CORES
# ("" for anywhere); its pid is in ZVC_PID and in the run's pid list.
zvc_start() {
  local host=$1 cores=$2 log=$3; shift 3
  if [ -n "$cores" ]; then
    ip netns exec "$(zvc_ns "$host")" taskset -c "$cores" "$@" </dev/null >"$log" 2>&1 &
  else
    ip netns exec "$(zvc_ns "$host")" "$@" </dev/null >"$log" 2>&1 &
  fi
  ZVC_PID=$!
  disown "$ZVC_PID" 2>/dev/null || true  # killed on purpose later; no job notices
  echo "$ZVC_PID" >>"$ZVC_DIR/pids"
}

zvc_fill() {  # zvc_fill TEMPLATE OUT ADDRESS DIR [PRIMARY]
  sed -e "s|@ADDRESS@|$3|g" -e "s|@DIR@|$4|g" -e "s|@PRIMARY@|${5:-}|g" "$1" >"$2"
}

# zvc_redis HOST ADDRESS CORES [PRIMARY]: a Redis, a replica of PRIMARY when given, and a Sentinel
# beside it watching PRIMARY (or itself).
zvc_redis() {
  local host=$1 address=$2 cores=$3 primary=${4:-} dir="$ZVC_DIR/$1"
  mkdir -p "$dir"
  zvc_fill "$ZVC_ROOT/deploy/redis/redis.conf" "$dir/redis.conf" "$address" "$dir"
  [ -n "$primary" ] && echo "replicaof $primary 6379" >>"$dir/redis.conf"
  zvc_start "$host" "$cores" "$dir/redis.log" redis-server "$dir/redis.conf"
  echo "$ZVC_PID" >"$dir/redis.pid"
  zvc_fill "$ZVC_ROOT/deploy/redis/sentinel.conf" "$dir/sentinel.conf" "$address" "$dir" "${primary:-$address}"
  zvc_start "$host" "$cores" "$dir/sentinel.log" redis-sentinel "$dir/sentinel.conf"
}

zvc_redis_cli() { local host=$1; shift; zvc_in "$host" redis-cli -h 127.0.0.1 "$@"; }

# Waits until the primary on HOST has COUNT replicas in sync and every Sentinel knows them all.
zvc_redis_ready() {
  local host=$1 count=$2 sentinels=("${@:3}") i s
  for i in $(seq 100); do
    local online
    online=$(zvc_redis_cli "$host" info replication 2>/dev/null | grep -c "state=online" || true)
    if [ "$online" = "$count" ]; then
      local all=1
      for s in "${sentinels[@]}"; do
        [ "$(zvc_in "$s" redis-cli -p 26379 sentinel replicas zevarinte 2>/dev/null | grep -c '^name$' || true)" = "$count" ] || all=0
      done
      [ "$all" = 1 ] && return 0
    fi
    sleep 0.1
  done
  echo "Redis replicas or Sentinels not ready" >&2
  return 1
}

# zvc_server HOST ADDRESS CORES SENTINELS: a show server on the show's Redis, through Sentinel,
# each change acknowledged by one replica. The phones come through the balancer, whose address
# alone the server sees, so the per-address cap is at the balancer.
zvc_server() {
  local host=$1 address=$2 cores=$3 sentinels=$4 dir="$ZVC_DIR/$1"
  mkdir -p "$dir"
  zvc_start "$host" "$cores" "$dir/server.log" "$ZVC_BIN/zevarinte-server" --listen "$address:$ZVC_PORT" \
    --redis-sentinel "$sentinels" --redis-master zevarinte --redis-replicas 1 --operator "$ZVC_OPERATOR/32" \
    --connections-per-address 200000
  echo "$ZVC_PID" >"$dir/server.pid"
  local i
  for i in $(seq 100); do
    grep -q "^listening on" "$dir/server.log" 2>/dev/null && return 0
    kill -0 "$ZVC_PID" 2>/dev/null || break
    sleep 0.1
  done
  echo "server on $host did not start:" >&2
  cat "$dir/server.log" >&2
  return 1
}

# zvc_balancer HOST COUNT CORES SERVER...: COUNT HAProxy instances of the shipped configuration
# on one port, all on CORES (the scheduler spreads them; pinning each to one core would load the
# cores unevenly whenever the count is no multiple of the cores).
zvc_balancer() {
  local host=$1 count=$2 cores=$3; shift 3
  local servers=("$@") dir="$ZVC_DIR/$host" i
  mkdir -p "$dir"
  while [ ${#servers[@]} -lt 3 ]; do servers+=("${servers[0]}"); done
  for i in $(seq "$count"); do
    ZV_LISTEN="$ZVC_BALANCER:$ZVC_PORT" ZV_SERVER1=${servers[0]} ZV_SERVER2=${servers[1]} ZV_SERVER3=${servers[2]} \
      ZV_PER_ADDRESS=${ZVC_PER_ADDRESS:-100000} \
      zvc_start "$host" "$cores" "$dir/haproxy-$i.log" haproxy -db -f "$ZVC_ROOT/deploy/haproxy/zevarinte.cfg"
    echo "$ZVC_PID" >>"$dir/haproxy.pids"
  done
}

# Waits until the show answers through the balancer from HOST.
zvc_answers() {
  local host=$1 address=${2:-$ZVC_BALANCER} i
  for i in $(seq 100); do
    zvc_in "$host" curl -sf -m 1 "http://$address:$ZVC_PORT/server/index.php?get_value&key=STATUS" >/dev/null && return 0
    sleep 0.1
  done
  echo "no answer at $address from $host" >&2
  return 1
}

# zvc_wifi HOST INDEX DELAY_MS JITTER_MS LOSS_PERCENT: the host's link gets the delay (each way,
# through a VDE hub and wirefilter, since this kernel has no netem) and the loss (each way, nftables).
zvc_wifi() {
  local host=$1 n=$2 delay=$3 jitter=$4 loss=$5 ns dir
  ns=$(zvc_ns "$host")
  dir="$ZVC_DIR/wifi-$n"
  mkdir -p "$dir"
  local bridge="$ZVC_PREFIX-b$n" near="$ZVC_PREFIX-a$n" far="$ZVC_PREFIX-z$n"
  ip link add "$bridge" type bridge
  ip link set "$ns" nomaster
  ip link set "$ns" master "$bridge"
  ip tuntap add dev "$near" mode tap
  ip tuntap add dev "$far" mode tap
  ip link set "$near" master "$bridge"
  ip link set "$far" master "$ZVC_PREFIX-br"
  ip link set "$bridge" up
  ip link set "$near" up
  ip link set "$far" up
  vde_switch --daemon --hub --tap "$near" --sock "$dir/switch" --pidfile "$dir/switch.pid" </dev/null >"$dir/switch.log" 2>&1
  setsid -f sh -c "echo \$\$ >'$dir/wirefilter.pgid'; sleep infinity | wirefilter -v '$dir/switch:tap://$far' -d $delay+$jitter" \
    </dev/null >"$dir/wirefilter.log" 2>&1
  ZVC_WIFI=$(( ZVC_WIFI > n ? ZVC_WIFI : n ))
  if [ "$loss" != 0 ]; then
    ip netns exec "$ns" nft -f - <<EOF
table inet wifi {
  chain incoming { type filter hook input priority 0; numgen random mod 100 < $loss drop; }
  chain outgoing { type filter hook output priority 0; numgen random mod 100 < $loss drop; }
}
EOF
  fi
}

# Every phone host's connections to the balancer dropped at once, as when the hall's Wi-Fi resets.
zvc_wifi_reset() {
  local host
  for host in "$@"; do zvc_in "$host" ss -K dst "$ZVC_BALANCER" dport = "$ZVC_PORT" >/dev/null 2>&1 & done
  wait
}

# A host dies: its process killed (kill -9) and its link cut, so nothing of it answers any more.
zvc_kill_host() {
  local host=$1 pidfile=$2
  kill -9 "$(cat "$pidfile")" 2>/dev/null
  ip -n "$(zvc_ns "$host")" link set eth0 down
}

zvc_cleanup() {
  [ -n "${ZVC_DIR:-}" ] || return 0
  set +e  # whatever is already gone, the rest is still removed
  local pid ns link n
  while read -r pid; do kill -9 "$pid" 2>/dev/null; done <"$ZVC_DIR/pids"
  for n in $(seq "${ZVC_WIFI:-0}"); do
    [ -f "$ZVC_DIR/wifi-$n/wirefilter.pgid" ] && kill -9 -- "-$(cat "$ZVC_DIR/wifi-$n/wirefilter.pgid")" 2>/dev/null
    [ -f "$ZVC_DIR/wifi-$n/switch.pid" ] && kill -9 "$(cat "$ZVC_DIR/wifi-$n/switch.pid")" 2>/dev/null
  done
  bash "$ZVC_ROOT/bench/cluster/cleanup.sh" "$ZVC_PREFIX" >/dev/null 2>&1
  if [ -n "${ZVC_KEEP:-}" ]; then
    echo "logs kept in $ZVC_DIR"
  else
    rm -rf "$ZVC_DIR"
  fi
}
