#!/usr/bin/env bash
# Configuring with an image of the wrong size must fail with a clear message; one of the
# right size (another packager's image) must be accepted.
set -u
src=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

head -c 655871 "$src/res/image/zel-k720t-1.30.bin" > "$work/short.bin"
out=$(cmake -S "$src" -B "$work/build-short" -DZEL_BUILD_TESTS=OFF -DZEL_UPDATE_IMAGE="$work/short.bin" 2>&1)
if [[ $? -eq 0 ]]; then echo "FAIL: a 655871-byte image was accepted"; exit 1; fi
tr -s " \n" " " <<<"$out" | grep -q "must be exactly 655872 bytes" || { echo "FAIL: no clear message:"; echo "$out"; exit 1; }

cp "$src/res/image/zel-k720t-1.30.bin" "$work/other.bin"
printf '\x02\x15' | dd of="$work/other.bin" bs=1 seek=18 conv=notrunc status=none
cmake -S "$src" -B "$work/build-other" -DZEL_BUILD_TESTS=OFF -DZEL_UPDATE_IMAGE="$work/other.bin" >/dev/null 2>&1 \
    || { echo "FAIL: an image of the right size was refused"; exit 1; }
echo "ok"
