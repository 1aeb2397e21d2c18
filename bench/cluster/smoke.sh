#!/usr/bin/env bash
# The large-audience deployment in small, as the test suite runs it: two show servers behind
# HAProxy on a Redis primary with two replicas and three Sentinels, each on a simulated host, and
# 300 phones. A server host dies in the middle of a vote, then the Redis primary's host does; each
# time no vote or clue answered "OK" may be lost and the phones must be served again before the
# run ends. Exits 77 (skipped) with the reason where the machine cannot make network namespaces.
#   bash bench/cluster/smoke.sh
set -euo pipefail
source "$(dirname "$0")/lib.sh"

if reason=$(zvc_unavailable); then
  echo "SKIPPED: the cluster test needs simulated hosts: $reason"
  exit 77
fi
trap zvc_cleanup EXIT
zvc_init
N=$ZVC_NET
SENTINELS=$N.2.1:26379,$N.2.2:26379,$N.2.3:26379

zvc_host redis1 $N.2.1
zvc_host redis2 $N.2.2
zvc_host redis3 $N.2.3
zvc_host srv1 $N.1.1
zvc_host srv2 $N.1.2
zvc_host lb $ZVC_BALANCER
zvc_host op $ZVC_OPERATOR
zvc_host ph1 $N.4.1

zvc_redis redis1 $N.2.1 ""
zvc_redis redis2 $N.2.2 "" $N.2.1
zvc_redis redis3 $N.2.3 "" $N.2.1
zvc_redis_ready redis1 2 redis1 redis2 redis3
zvc_server srv1 $N.1.1 "" $SENTINELS
zvc_server srv2 $N.1.2 "" $SENTINELS
zvc_balancer lb 1 "" $N.1.1:$ZVC_PORT $N.1.2:$ZVC_PORT
zvc_answers ph1
zvc_log "cluster up in $ZVC_DIR"

fleet() {
  zvc_in op "$ZVC_BIN/zevarinte-fleet" --target "$ZVC_BALANCER:$ZVC_PORT" --console "$N.1.1:$ZVC_PORT" \
    --phone-hosts "$(zvc_ns ph1)" --phones 300 --seconds 12 "$@"
}

# The vote runs from second 4.8 to 9.6 of the 12; each phone votes once between 4.8 and 7.2. The
# fault comes at 5.5 s; the phones must be served again before second 10.
zvc_log "a server host dies mid-vote"
fleet --at "5.5:bash -c 'source $ZVC_ROOT/bench/cluster/lib.sh; ZVC_PREFIX=$ZVC_PREFIX; zvc_kill_host srv2 $ZVC_DIR/srv2/server.pid'"

zvc_log "the server host comes back; then the Redis primary's host dies mid-vote"
ip -n "$(zvc_ns srv2)" link set eth0 up
zvc_server srv2 $N.1.2 "" $SENTINELS
fleet --at "5.5:bash -c 'source $ZVC_ROOT/bench/cluster/lib.sh; ZVC_PREFIX=$ZVC_PREFIX; zvc_kill_host redis1 $ZVC_DIR/redis1/redis.pid'"
zvc_log "both faults: no answered vote lost, phones served again"
