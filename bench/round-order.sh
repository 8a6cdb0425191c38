#!/usr/bin/env bash
# Times the finder with live LANs without a unit listed ahead of the unit's: first in the
# test network (one such LAN), every interface probed in every round against one pass per
# interface in turn, run by run, and the time of a search that finds nothing; then with 300
# such LANs ahead (scripts/netns-run --empty-lans 299), against a bare probe round trip.
# Both beside `zel-update send --yes` from its start to its end, and in the test network
# also the zel-update of BASELINE_DIR when one is given (a build of an earlier version, run
# by run). Each part enters a private network of its own.
#
# usage: bench/round-order.sh [BUILD_DIR [RUNS [BASELINE_DIR]]]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
runs=${2:-21}
export ZEL_UNIT_SIM=$build/zel-unit-sim ZEL_UPDATE=$build/zel-update
if [[ -n "${3:-}" ]]; then
    ZEL_UPDATE_BASELINE=$(cd "$3" && pwd)/zel-update
    [[ -x $ZEL_UPDATE_BASELINE ]] || { echo "no zel-update in $3" >&2; exit 2; }
    export ZEL_UPDATE_BASELINE
fi
echo "== one empty LAN ahead of the unit's"
"$root/scripts/netns-run" "$build/bench/zel-round-order-bench" lan "$runs"
echo "== 300 empty LANs ahead of the unit's"
"$root/scripts/netns-run" --empty-lans 299 "$build/bench/zel-round-order-bench" many "$runs"
