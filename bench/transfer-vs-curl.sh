#!/usr/bin/env bash
# Times a full 32-block transfer to the simulated unit on unit host A: the project's
# transfer code (bench/zel-transfer-bench, CZELUpdaterDoc::SendImage) against the curl
# command posting the same 32 bodies in one process (--next), alternating, in the same
# run; prints the median of each and their ratio.
#   transfer: ours timed around SendImage; curl's the sum of its 32 transfer times
#             (time_total), which leaves out its work between transfers
#   process:  each whole process, start-up included (for information: a Qt program
#             starts slower than curl)
# Runs inside its own private network namespace (scripts/netns-run).
#
# Other work on the machine shows in the figures; the load average is printed with them.
#
# usage: [VERBOSE=1] bench/transfer-vs-curl.sh [BUILD_DIR [REPETITIONS]]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [[ "${ZEL_TEST_NETNS:-}" != "$(stat -L -c %i /proc/self/ns/net)" ]]; then
    exec "$root/scripts/netns-run" "$0" "$@"
fi
build=$(cd "${1:-$root/build}" && pwd)
reps=${2:-21}
bench=$build/bench/zel-transfer-bench
sim=$build/zel-unit-sim
unit=$ZEL_UNIT_HOST_A_ADDR
work=$(mktemp -d)
trap 'kill "$sim_pid" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT

"$bench" write-blocks "$work"
nsenter -t "$ZEL_UNIT_HOST_A" -n -- "$sim" >"$work/sim.log" 2>&1 &
sim_pid=$!
for _ in $(seq 100); do grep -q '^http-ready' "$work/sim.log" && break; sleep 0.05; done

curl_args=()
for n in $(seq -f %02g 0 31); do
    ((10#$n > 0)) && curl_args+=(--next)
    curl_args+=(--http1.0 -sS -o /dev/null -w '%{http_code} %{time_total}\n' -A ZELUpdater
        -H 'Content-Type: application/octet-stream' -H 'Accept:'
        --data-binary "@$work/block$n.bin" "http://$unit/update")
done

now_us() { echo $(($(date +%s%N) / 1000)); }
# Each prints "TRANSFER_US PROCESS_US".
run_ours() {
    local start end out
    start=$(now_us)
    out=$("$bench" send "$unit") || { echo "transfer failed" >&2; exit 1; }
    end=$(now_us)
    awk -v p=$((end - start)) '/^transfer/ { printf "%d %d\n", $2 * 1000, p }' <<<"$out"
}
run_curl() {
    local start end out
    start=$(now_us)
    out=$(curl "${curl_args[@]}")
    end=$(now_us)
    [[ $(grep -c '^200 ' <<<"$out") -eq 32 ]] || { echo "curl transfer failed" >&2; exit 1; }
    awk -v p=$((end - start)) '{ t += $2 } END { printf "%d %d\n", t * 1e6, p }' <<<"$out"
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
shas=$(grep '^http-payload' "$work/sim.log" | sort -u -k3 | wc -l)
bad=$(grep -c 'verdict=bad' "$work/sim.log" || true)
if [[ $payloads -ne $((2 * reps + 2)) || $shas -ne 1 || $bad -ne 0 ]]; then
    echo "the unit did not receive every payload intact ($payloads payloads, $shas hashes, $bad bad)" >&2
    exit 1
fi

if [[ -n "${VERBOSE:-}" ]]; then
    echo "ours (transfer, process us):" $(cat "$work/ours")
    echo "curl (transfer, process us):" $(cat "$work/curl")
fi
column() { awk -v c="$2" '{ print $c }' "$1" | median; }
awk -v ot="$(column "$work/ours" 1)" -v ct="$(column "$work/curl" 1)" \
    -v op="$(column "$work/ours" 2)" -v cp="$(column "$work/curl" 2)" -v n="$reps" 'BEGIN {
    printf "32-block transfer to the simulated unit, median of %d runs, milliseconds\n", n
    printf "                         %12s %12s\n", "transfer", "process"
    printf "  ours (SendImage)       %12.2f %12.2f\n", ot / 1000, op / 1000
    printf "  curl --next            %12.2f %12.2f\n", ct / 1000, cp / 1000
    printf "  ratio ours/curl        %12.2f %12.2f   (target for the transfer: <= 1.25)\n", ot / ct, op / cp
}'
echo "load average (1 min) before/after: $load_before / $(cut -d' ' -f1 /proc/loadavg)"
