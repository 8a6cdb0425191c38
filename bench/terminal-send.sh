#!/usr/bin/env bash
# Times `zel-update send --yes` against the simulated unit on unit host A, from starting
# the program to its exit: the search (the unit answers the first probe), the 32 blocks
# and the outcome. Prints the median, the fastest and the slowest of the runs, and the
# unit's own transfer time (first block's connection to the last block stored) beside it.
# Runs inside its own private network namespace (scripts/netns-run); the unit on the last
# CPU and zel-update on the first, as the unit is a machine of its own.
#
# usage: bench/terminal-send.sh [BUILD_DIR [REPETITIONS]]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if ! "$root/scripts/in-private-network"; then
    exec "$root/scripts/netns-run" "$0" "$@"
fi
build=$(cd "${1:-$root/build}" && pwd)
reps=${2:-21}
work=$(mktemp -d)
trap 'kill "$sim_pid" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"

nsenter -t "$ZEL_UNIT_HOST_A" -n -- taskset -c "$(($(nproc) - 1))" "$build/zel-unit-sim" \
    --unit-version=0x0120 \
    >"$work/sim.log" 2>&1 &
sim_pid=$!
for _ in $(seq 100); do grep -q '^ready' "$work/sim.log" && break; sleep 0.05; done

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
for _ in $(seq "$reps"); do
    start=$(date +%s%N)
    taskset -c 0 "$build/zel-update" send --yes >/dev/null 2>&1 || { echo "send failed" >&2; exit 1; }
    end=$(date +%s%N)
    echo $(((end - start) / 1000)) >>"$work/process"
done
unit=$(sed -n 's/^http-payload .* us=\([0-9]*\)$/\1/p' "$work/sim.log")
[[ $(wc -l <<<"$unit") -eq $reps ]] || { echo "the unit did not get every payload" >&2; exit 1; }
ms() { awk '{ printf "%.1f ms", $1 / 1000 }'; }
echo "zel-update send --yes, $reps runs (load average: $(cut -d' ' -f1-3 /proc/loadavg))"
echo "  start to exit:      median $(median <"$work/process" | ms)," \
    "fastest $(sort -n "$work/process" | head -1 | ms), slowest $(sort -n "$work/process" | tail -1 | ms)"
echo "  transfer at the unit: median $(median <<<"$unit" | ms)"
