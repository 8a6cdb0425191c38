#!/usr/bin/env bash
# Times the finder from Start to the found address against the simulated unit on host A,
# beside a bare probe round trip in the same run; then behind a stateful host firewall,
# and over every interface as the address table used to hold them. Enters its own private
# network.
#
# usage: bench/find-time.sh [BUILD_DIR [RUNS]]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if ! "$root/scripts/in-private-network"; then
    exec "$root/scripts/netns-run" "$0" "$@"
fi
build=$(cd "${1:-$root/build}" && pwd)
ZEL_UNIT_SIM=$build/zel-unit-sim exec "$build/bench/zel-find-time-bench" "${2:-40}"
