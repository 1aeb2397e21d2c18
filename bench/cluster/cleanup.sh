#!/usr/bin/env bash
# Removes what a cluster run left behind (a run killed before its own clean-up): the processes
# inside its network namespaces (by their pids), the namespaces, and its bridges, veths and taps.
#   bash bench/cluster/cleanup.sh [PREFIX]     # one run's (zvcNNNN); without it, every run's
set -uo pipefail
prefix=${1:-}
case "$prefix" in ''|zvc*) ;; *) echo "cleanup.sh: only names starting with zvc are ours" >&2; exit 2 ;; esac
# One run's names are PREFIX-...; without a prefix, every run's (zvcNNNN-...).
if [ -n "$prefix" ]; then pattern="^$prefix-"; folders=(/tmp/"$prefix".*/wifi-*); else pattern="^zvc[0-9]+-"; folders=(/tmp/zvc[0-9]*.*/wifi-*); fi

for ns in $(ip netns list 2>/dev/null | awk '{print $1}' | grep -E "$pattern"); do
  for pid in $(ip netns pids "$ns" 2>/dev/null); do kill -9 "$pid" 2>/dev/null; done
  ip netns del "$ns" 2>/dev/null && echo "removed namespace $ns"
done
# The Wi-Fi links' VDE switches and wirefilters run in this namespace: their pids are in the
# runs' folders.
for folder in "${folders[@]}"; do
  [ -d "$folder" ] || continue
  [ -f "$folder/wirefilter.pgid" ] && kill -9 -- "-$(cat "$folder/wirefilter.pgid")" 2>/dev/null
  [ -f "$folder/switch.pid" ] && kill -9 "$(cat "$folder/switch.pid")" 2>/dev/null
done
for link in $(ip -o link show 2>/dev/null | awk -F': ' '{print $2}' | cut -d@ -f1 | grep -E "$pattern"); do
  ip link del "$link" 2>/dev/null && echo "removed link $link"
done
exit 0
