#!/usr/bin/env bash
# Configuring against a libcurl older than the client needs stops with a message that names
# both versions, rather than a build that fails later on an option libcurl lacks, or a
# program that fails at its first request. libcurl's version is read from its headers: a
# header directory that says 7.68.0 stands for an old libcurl; one that says 7.85.0 passes.
set -u
src=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# Headers of libcurl VERSION in $work/VERSION: the system's, with curlver.h's version
# replaced.
headers() {
    local dir="$work/$1" system
    system=$(dirname "$(echo '#include <curl/curl.h>' | cpp -H -o /dev/null 2>&1 |
        sed -n 's/^\. //p' | grep '/curl/curl.h$' | head -n 1)")
    mkdir -p "$dir/curl"
    cp "$system"/*.h "$dir/curl/"
    sed -i "s/^#define LIBCURL_VERSION .*/#define LIBCURL_VERSION \"$1\"/" "$dir/curl/curlver.h"
    echo "$dir"
}

configure() { # header-dir
    rm -rf "$work/build"
    cmake -S "$src" -B "$work/build" -DZEL_BUILD_TESTS=OFF "-DCURL_INCLUDE_DIR=$1" 2>&1
}

out=$(configure "$(headers 7.68.0)")
if [[ $? -eq 0 ]]; then
    echo "FAIL: libcurl 7.68.0 was accepted"
    failures=$((failures + 1))
elif ! tr -s ' \n' ' ' <<<"$out" | grep -qF "libcurl '7.68.0' is too old: zel-updater needs libcurl 7.85.0 or later"; then
    echo "FAIL: libcurl 7.68.0: no clear message:"
    echo "$out"
    failures=$((failures + 1))
fi

out=$(configure "$(headers 7.85.0)")
if [[ $? -ne 0 ]]; then
    echo "FAIL: libcurl 7.85.0 was refused:"
    echo "$out"
    failures=$((failures + 1))
fi

((failures == 0)) || exit 1
echo "ok"
