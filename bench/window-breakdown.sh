#!/usr/bin/env bash
# Where the window's time goes during a transfer: bench/zel-refresh-bench sends the image
# to the simulated unit on host A through the real client, in one process under Xvfb, in
# turn with the main window refreshed between blocks and with no view at all. For each it
# prints the medians per transfer of the whole, of the 32 requests and of the time
# between them (a refresh and the next frame). Xvfb and the bench share the first CPU, the
# unit has the last, as in bench/program-vs-curl.sh.
# Runs inside its own private network namespace (scripts/netns-run).
#
# usage: bench/window-breakdown.sh [BUILD_DIR [TRANSFERS]]
set -euo pipefail
# shellcheck source=bench/unit-bench.sh
source "$(dirname "$0")/unit-bench.sh" "$@"
transfers=${2:-21}

start_xvfb

echo "load average (1 min) before: $(cut -d' ' -f1 /proc/loadavg)"
taskset -c "$client_cpu" "$build/bench/zel-refresh-bench" send "$unit" "$transfers"
check_payloads $((2 * transfers))
echo "load average (1 min) after: $(cut -d' ' -f1 /proc/loadavg)"
