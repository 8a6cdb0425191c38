#!/usr/bin/env bash
# A network test must refuse to run where it could reach beyond the test LAN: outside the
# namespace the runner marked, or beside an interface the runner did not make; so must the
# test scripts that start the programs, and the runner's own inner step asked for by hand.
# Every other test program must refuse outside the runner's two namespaces.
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

# The test scripts that start the programs ask scripts/in-private-network first: with a
# foreign mark they refuse before they start anything (the programs are named as nowhere,
# so a script that went on would fail otherwise).
tests=$(dirname "$0")/..
for script in "app/command_line_test.sh /nonexistent 0" "app/screen_reader_test.py update" \
    "terminal/narrow_terminal_test.py C.UTF-8"; do
    read -r -a words <<<"$script"
    out=$(env ZEL_TEST_NETNS=1 ZEL_APP=/nonexistent ZEL_UPDATE=/nonexistent \
        ZEL_UNIT_SIM=/nonexistent "$tests/${words[0]}" "${words[@]:1}" 2>&1); rc=$?
    if [[ $rc -ne 3 ]] || ! grep -q REFUSED <<<"$out"; then
        echo "FAIL: ${words[0]} not refused (foreign namespace mark): rc=$rc"; echo "$out"; exit 1
    fi
done

# The runner's inner steps, asked for by hand, refuse: they would set up the namespace they
# were started in, and run the command there.
for step in --inside-loopback --inside; do
    out=$("$(dirname "$check")/netns-run" "$step" echo ZEL-INNER-STEP-RAN 2>&1); rc=$?
    if [[ $rc -ne 2 || $out == *ZEL-INNER-STEP-RAN* ]]; then
        echo "FAIL: scripts/netns-run $step by hand: rc=$rc"; echo "$out"; exit 1
    fi
done
echo ok
