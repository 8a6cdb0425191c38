#!/usr/bin/env bash
# A network test must refuse to run where it could reach beyond the test LAN: outside the
# namespace the runner marked, or beside an interface the runner did not make. Every other
# test program must refuse outside the runner's two namespaces.
set -u
probe=$1 # any NETWORK test program; it refuses before opening a socket
other=$2 # a test program that opens no socket: it still starts only in the runner's namespaces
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

# Every other test program: refused with neither mark (the machine's own namespace), and
# refused with the loopback mark where an interface besides loopback is up.
refused() { # why, env...
    local why=$1; shift
    out=$(env "$@" "$other" --gtest_list_tests 2>&1); rc=$?
    if [[ $rc -ne 3 ]] || ! grep -q REFUSED <<<"$out"; then
        echo "FAIL: $(basename "$other") not refused ($why): rc=$rc"; echo "$out"; exit 1
    fi
}
refused "no mark" -u ZEL_TEST_NETNS -u ZEL_TEST_LOOPBACK_NETNS
refused "a stale loopback mark" -u ZEL_TEST_NETNS ZEL_TEST_LOOPBACK_NETNS=1
refused "the loopback mark beside the test LAN" -u ZEL_TEST_NETNS \
    "ZEL_TEST_LOOPBACK_NETNS=$(stat -L -c %i /proc/self/ns/net)"
out=$("$other" --gtest_list_tests 2>&1) ||
    { echo "FAIL: $(basename "$other") refused in the runner's namespace"; echo "$out"; exit 1; }
out=$("$(dirname "$check")/netns-run" --loopback "$other" --gtest_list_tests 2>&1) ||
    { echo "FAIL: $(basename "$other") refused in the loopback namespace"; echo "$out"; exit 1; }
echo ok
