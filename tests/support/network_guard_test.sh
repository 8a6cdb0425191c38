#!/usr/bin/env bash
# A network test must refuse to run where it could reach beyond the test LAN: outside the
# namespace the runner marked, or beside an interface the runner did not make.
set -u
probe=$1 # any NETWORK test program; it refuses before opening a socket
check="$(dirname "$0")/../../scripts/in-private-network" # what the demo and bench scripts ask
[[ -n "${ZEL_TEST_NETNS:-}" ]] || { echo "FAIL: not started by scripts/netns-run"; exit 1; }

expect_refusal() { # why, env...
    local why=$1; shift
    out=$(env "$@" "$probe" --gtest_list_tests 2>&1); rc=$?
    if [[ $rc -ne 3 ]] || ! grep -q REFUSED <<<"$out"; then
        echo "FAIL: not refused ($why): rc=$rc"; echo "$out"; exit 1
    fi
    if env "$@" "$check"; then
        echo "FAIL: scripts/in-private-network accepted ($why)"; exit 1
    fi
}

expect_refusal "foreign namespace mark" ZEL_TEST_NETNS=1
ip link add foreign0 type veth peer name foreign1 || { echo "FAIL: cannot add an interface"; exit 1; }
trap 'ip link del foreign0 2>/dev/null' EXIT
expect_refusal "foreign interface"
ip link del foreign0
out=$("$probe" --gtest_list_tests 2>&1) || { echo "FAIL: refused in the runner's namespace"; echo "$out"; exit 1; }
"$check" || { echo "FAIL: scripts/in-private-network refused the runner's namespace"; exit 1; }
echo ok
