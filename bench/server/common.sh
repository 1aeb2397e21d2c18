# Sourced by the show server's benchmarks: a scratch folder ($work) removed at the end, the
# programs started meanwhile ($pids, stopped at the end), and a free loopback port.
work="$(mktemp -d /tmp/zevarinte-bench-XXXXXX)"
chmod 755 "$work"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
