#!/usr/bin/env bash
# zel-unit-sim starts only where scripts/netns-run put it: in the test LAN's namespace and
# on its unit hosts it gets ready; in a namespace the runner did not make it refuses before
# it opens a socket, also when that namespace forges the runner's mark, and where the
# namespace holds an interface the runner never makes, as the machine's own does. (The
# machine's own namespace is the case this guards, and no test may start the unit there.)
#   unit_sim_refusal_test.sh ZEL-UNIT-SIM
set -euo pipefail
sim=$1
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# Starts the unit with `$@` before it and stops it once it is ready; "ready", or what it
# said before it ended.
start() {
    local log pid _
    log=$(mktemp)
    "$@" "$sim" --http-port=8080 >"$log" 2>&1 &
    pid=$!
    for _ in $(seq 500); do
        grep -qx ready "$log" && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.02
    done
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    if grep -qx ready "$log"; then echo ready; else cat "$log"; fi
    rm -f "$log"
}

not_made="this is not a network namespace that scripts/netns-run made"
refused() { # description reason command...
    local what=$1 reason=$2 out rc=0
    shift 2
    out=$(timeout 10 "$@" 2>&1) || rc=$? # a unit that did not refuse runs on
    [[ $rc -eq 3 ]] || fail "$what: status $rc, not 3: $out"
    [[ $out == *"zel-unit-sim: refused: $reason"* ]] || fail "$what: said: $out"
}

[[ $(start nsenter -t "$ZEL_UNIT_HOST_A" -n --) == ready ]] || fail "unit host A: not ready"
[[ $(start env) == ready ]] || fail "the test LAN's namespace: not ready"

refused "a namespace of its own" "$not_made" unshare -n -- "$sim"
# shellcheck disable=SC2016 # expanded in the new namespace
refused "a namespace that forges the mark" "$not_made" unshare -n -- sh -c \
    'ZEL_TEST_NETNS=$(stat -L -c %i /proc/self/ns/net) exec "$0"' "$sim"
refused "a unit host's pid that names another namespace" "$not_made" \
    unshare -n -- env ZEL_UNIT_HOST_A=$$ "$sim"
# Its own pid 1 with the mark forged, as root of the machine could: only the interface
# (eth9, as a machine's eth0) gives it away.
# shellcheck disable=SC2016 # expanded in the new namespace
refused "a namespace with a forged mark and another interface" \
    "this network namespace has interfaces that scripts/netns-run did not make" \
    unshare -n -p -f --mount-proc -- sh -c \
    'ip link add eth9 type veth peer name eth10 && ZEL_TEST_NETNS=$(stat -L -c %i /proc/self/ns/net) exec "$0"' \
    "$sim"

((failures == 0)) || exit 1
echo "ok"
