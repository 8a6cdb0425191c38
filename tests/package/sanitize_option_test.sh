#!/usr/bin/env bash
# ZEL_SANITIZE takes only its documented values: anything else stops configuring with a
# message that names the value, rather than building without the checks asked for.
set -u
src=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

bad=(
    memory              # a sanitizer this project does not build with
    "address;undefined" # a list instead of one comma-separated value
    "undefined,address" # the right pair in another order
    "address,thread"    # cannot be combined
    OFF                 # a boolean where a value is expected
    " thread"
)
for value in "${bad[@]}"; do
    out=$(cmake -S "$src" -B "$work/build" -DZEL_BUILD_TESTS=OFF "-DZEL_SANITIZE=$value" 2>&1)
    if [[ $? -eq 0 ]]; then
        echo "FAIL: ZEL_SANITIZE='$value' was accepted"
        failures=$((failures + 1))
    elif ! tr -s ' \n' ' ' <<<"$out" | grep -qF "ZEL_SANITIZE='$value' is not one of the supported values"; then
        echo "FAIL: ZEL_SANITIZE='$value': no clear message:"
        echo "$out"
        failures=$((failures + 1))
    fi
done

# A documented value that no other build here uses is accepted.
rm -rf "$work/build"
cmake -S "$src" -B "$work/build" -DZEL_BUILD_TESTS=OFF -DZEL_SANITIZE=undefined >/dev/null 2>&1 ||
    { echo "FAIL: ZEL_SANITIZE=undefined was refused"; failures=$((failures + 1)); }

((failures == 0)) || exit 1
echo "ok"
