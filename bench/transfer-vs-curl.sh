#!/usr/bin/env bash
# Times a full 32-block transfer to the simulated unit on unit host A: the project's
# transfer code (bench/zel-transfer-bench, CZELUpdaterDoc::SendImage) against the curl
# command posting the same 32 bodies in one process (--next), alternating, in the same
# run; prints the median of each and their ratio.
#   transfer: as the unit sees it, from accepting the connection of block 0 to storing
#             block 31 (its http-payload line): the same clock and span for both
#   process:  each whole process, start-up included (a Qt program starts slower)
# Runs inside its own private network namespace (scripts/netns-run). The unit runs on the
# last CPU and both clients on the first, as the unit is a machine of its own: scheduling
# noise between the two would otherwise swamp the difference measured. Other work on the
# machine still shows in the figures; the load average is printed with them.
#
# usage: [VERBOSE=1] bench/transfer-vs-curl.sh [BUILD_DIR [REPETITIONS]]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if ! "$root/scripts/in-private-network"; then
    exec "$root/scripts/netns-run" "$0" "$@"
fi
build=$(cd "${1:-$root/build}" && pwd)
reps=${2:-21}
bench=$build/bench/zel-transfer-bench
sim=$build/zel-unit-sim
unit=$ZEL_UNIT_HOST_A_ADDR
client_cpu=0
unit_cpu=$(($(nproc) - 1))
work=$(mktemp -d)
trap 'kill "$sim_pid" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT

"$bench" write-blocks "$work"
nsenter -t "$ZEL_UNIT_HOST_A" -n -- taskset -c "$unit_cpu" "$sim" >"$work/sim.log" 2>&1 &
sim_pid=$!
for _ in $(seq 100); do grep -q '^http-ready' "$work/sim.log" && break; sleep 0.05; done

curl_args=()
for n in $(seq -f %02g 0 31); do
    ((10#$n > 0)) && curl_args+=(--next)
    curl_args+=(--http1.0 -sS -o /dev/null -w '%{http_code}\n' -A ZELUpdater
        -H 'Content-Type: application/octet-stream' -H 'Accept:'
        --data-binary "@$work/block$n.bin" "http://$unit/update")
done

now_us() { echo $(($(date +%s%N) / 1000)); }
# Each runs one transfer and prints its process time in microseconds.
run_ours() {
    local start end
    start=$(now_us)
    taskset -c "$client_cpu" "$bench" send "$unit" >/dev/null || { echo "transfer failed" >&2; exit 1; }
    end=$(now_us)
    echo $((end - start))
}
run_curl() {
    local start end out
    start=$(now_us)
    out=$(taskset -c "$client_cpu" curl "${curl_args[@]}")
    end=$(now_us)
    [[ $(grep -c '^200$' <<<"$out") -eq 32 ]] || { echo "curl transfer failed" >&2; exit 1; }
    echo $((end - start))
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

load_before=$(cut -d' ' -f1 /proc/loadavg)
# One warm-up each, then alternate so that both see the same machine.
run_ours >/dev/null
run_curl >/dev/null
: >"$work/ours"
: >"$work/curl"
for _ in $(seq "$reps"); do
    run_ours >>"$work/ours"
    run_curl >>"$work/curl"
done

# The unit must have received the whole payload, the same, every time.
payloads=$(grep -c '^http-payload' "$work/sim.log")
shas=$(grep '^http-payload' "$work/sim.log" | awk '{ print $3 }' | sort -u | wc -l)
bad=$(grep -c 'verdict=bad' "$work/sim.log" || true)
if [[ $payloads -ne $((2 * reps + 2)) || $shas -ne 1 || $bad -ne 0 ]]; then
    echo "the unit did not receive every payload intact ($payloads payloads, $shas hashes, $bad bad)" >&2
    exit 1
fi

# The unit's payload times, in the order run: warm-ups, then ours and curl's in turn.
grep '^http-payload' "$work/sim.log" | sed 's/.* us=//' | awk 'NR > 2 && NR % 2 == 1' >"$work/ours-unit"
grep '^http-payload' "$work/sim.log" | sed 's/.* us=//' | awk 'NR > 2 && NR % 2 == 0' >"$work/curl-unit"
if [[ -n "${VERBOSE:-}" ]]; then
    echo "ours (transfer us):" $(cat "$work/ours-unit")
    echo "curl (transfer us):" $(cat "$work/curl-unit")
    echo "ours (process us): " $(cat "$work/ours")
    echo "curl (process us): " $(cat "$work/curl")
fi
awk -v ot="$(median <"$work/ours-unit")" -v ct="$(median <"$work/curl-unit")" \
    -v op="$(median <"$work/ours")" -v cp="$(median <"$work/curl")" -v n="$reps" 'BEGIN {
    printf "32-block transfer to the simulated unit, median of %d runs, milliseconds\n", n
    printf "                         %12s %12s\n", "transfer", "process"
    printf "  ours (SendImage)       %12.2f %12.2f\n", ot / 1000, op / 1000
    printf "  curl --next            %12.2f %12.2f\n", ct / 1000, cp / 1000
    printf "  ratio ours/curl        %12.2f %12.2f   (target for the transfer: <= 1.25)\n", ot / ct, op / cp
}'
echo "load average (1 min) before/after: $load_before / $(cut -d' ' -f1 /proc/loadavg)"
