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
# shellcheck source=bench/unit-bench.sh
source "$(dirname "$0")/unit-bench.sh" "$@"
reps=${2:-21}
bench=$build/bench/zel-transfer-bench

# One transfer; prints its process time in microseconds.
run_ours() {
    local start end
    start=$(now_us)
    taskset -c "$client_cpu" "$bench" send "$unit" >/dev/null || { echo "transfer failed" >&2; exit 1; }
    end=$(now_us)
    echo $((end - start))
}

load_before=$(cut -d' ' -f1 /proc/loadavg)
# Alternate, so that both see the same machine.
take_turns "$reps" ours curl
awk -v ot="$(median <"$work/ours-unit")" -v ct="$(median <"$work/curl-unit")" \
    -v op="$(median <"$work/ours")" -v cp="$(median <"$work/curl")" -v n="$reps" 'BEGIN {
    printf "32-block transfer to the simulated unit, median of %d runs, milliseconds\n", n
    printf "                         %12s %12s\n", "transfer", "process"
    printf "  ours (SendImage)       %12.2f %12.2f\n", ot / 1000, op / 1000
    printf "  curl --next            %12.2f %12.2f\n", ct / 1000, cp / 1000
    printf "  ratio ours/curl        %12.2f %12.2f   (target for the transfer: <= 1.25)\n", ot / ct, op / cp
}'
echo "load average (1 min) before/after: $load_before / $(cut -d' ' -f1 /proc/loadavg)"
