#!/usr/bin/env bash
# The program's command line as a terminal user meets it, with no display: --help and
# --version answer (status 0) before anything else happens, bad usage gives the usage text
# on stderr and status 2, and everything else still needs a display (status 1). A copy that
# gets past the display check may start its toolkit: it runs in a private network.
#
# usage: command_line_test.sh PROGRAM VERSION
set -uo pipefail
app=$1 version=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -m 700 "$tmp/runtime" "$tmp/tmpdir"
noscreen=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM
    XDG_RUNTIME_DIR="$tmp/runtime" TMPDIR="$tmp/tmpdir")
version_line="zel-updater $version (update image Ver.1.30)"
failures=0

fail() {
    echo "FAIL [$1]: $2"
    failures=$((failures + 1))
}

# Runs the program; leaves status, $tmp/out and $tmp/err.
run() {
    "$@" >"$tmp/out" 2>"$tmp/err"
    status=$?
}

# Usage text: its first line, the options, and where the lock lives.
is_usage() {
    head -n 1 "$1" | grep -qx 'Usage: zel-updater \[OPTION\] \[FILE\]' &&
        grep -q -- '--version' "$1" && grep -q 'XDG_RUNTIME_DIR/ZELUpdater.lock' "$1"
}

# Cases: name | arguments (one word each, "." for none) | status | what stdout holds |
# what stderr holds. Kinds: version (exactly the version line), usage (the usage text),
# empty, or a text that must appear.
cases=(
    "version long      |--version          |0|version|empty"
    "version short     |-v                 |0|version|empty"
    "help long         |--help             |0|usage|empty"
    "help short        |-h                 |0|usage|empty"
    "help beside junk  |--bogus --help     |0|usage|empty"
    "help beside file  |a.DAT --help       |0|usage|empty"
    "unknown long      |--bogus            |2|empty|Unknown option 'bogus'"
    "unknown short     |-x                 |2|empty|Unknown option 'x'"
    "option after file |a.DAT --bogus      |2|empty|Unknown option 'bogus'"
    "two files         |a.DAT b.DAT        |2|empty|only one file"
    "after --, a file  |-- --version       |1|empty|no display"
    "dash is a file    |-                  |1|empty|no display"
    "no arguments      |.                  |1|empty|no display"
)
for c in "${cases[@]}"; do
    IFS='|' read -r name words want out err <<<"$c"
    name=$(echo $name) want=$(echo $want) out=$(echo $out)
    err=$(sed 's/^ *//; s/ *$//' <<<"$err")
    read -r -a args <<<"$words"
    [[ "${args[*]}" == "." ]] && args=()
    run "${noscreen[@]}" "$app" "${args[@]}"
    [[ $status -eq $want ]] || fail "$name" "status $status, want $want; stderr: $(head -c 300 "$tmp/err")"
    for stream in out err; do
        file="$tmp/$stream" kind=${!stream}
        case $kind in
        empty) [[ ! -s "$file" ]] || fail "$name" "std$stream not empty: $(head -c 300 "$file")" ;;
        version) [[ "$(cat "$file")" == "$version_line" && $(wc -l <"$file") -eq 1 ]] ||
            fail "$name" "std$stream: $(cat "$file")" ;;
        usage) is_usage "$file" || fail "$name" "std$stream is not the usage: $(head -n 3 "$file")" ;;
        *) grep -qF -- "$kind" "$file" || fail "$name" "std$stream lacks \"$kind\": $(head -c 300 "$file")" ;;
        esac
    done
    # Bad usage: the message, then the usage text.
    if [[ $want -eq 2 ]]; then
        tail -n +2 "$tmp/err" >"$tmp/usage"
        is_usage "$tmp/usage" || fail "$name" "no usage text after the message"
    fi
done

# A platform that needs a display server which is not there is no display either: the
# same message and status, where the toolkit would abort.
platforms=(xcb wayland "wayland;xcb" "xcb:nograb" wayland-egl)
for platform in "${platforms[@]}"; do
    run "${noscreen[@]}" "QT_QPA_PLATFORM=$platform" "$app"
    [[ $status -eq 1 ]] && grep -qF "no display" "$tmp/err" ||
        fail "QT_QPA_PLATFORM=$platform" "status $status; stderr: $(head -c 300 "$tmp/err")"
done
run "${noscreen[@]}" QT_QPA_PLATFORM=offscreen "$app" -platform xcb
[[ $status -eq 1 ]] && grep -qF "no display" "$tmp/err" ||
    fail "-platform xcb" "status $status; stderr: $(head -c 300 "$tmp/err")"

# --help and --version leave no lock or directory behind: they never reach start-up.
left=$(find "$tmp/runtime" "$tmp/tmpdir" -mindepth 1)
[[ -z "$left" ]] || fail "no files" "made: $left"

# They answer even while another copy holds the lock (this shell holds it here), and with
# a display named.
exec {lock}>"$tmp/runtime/ZELUpdater.lock"
flock -n "$lock" || fail "lock held" "could not take the lock for the test"
run "${noscreen[@]}" QT_QPA_PLATFORM=offscreen "$app" --version {lock}>&-
[[ $status -eq 0 && "$(cat "$tmp/out")" == "$version_line" ]] ||
    fail "lock held" "--version: status $status, $(cat "$tmp/out")"
run "${noscreen[@]}" QT_QPA_PLATFORM=offscreen "$app" --help {lock}>&-
[[ $status -eq 0 ]] && is_usage "$tmp/out" || fail "lock held" "--help: status $status"
# Platforms that draw without a display server pass the check: the program starts, finds
# the lock held and ends as a second copy does, at once and with status 0.
for platform in "QT_QPA_PLATFORM=minimal" "QT_QPA_PLATFORM=xcb;offscreen" "-platform offscreen"; do
    if [[ $platform == -* ]]; then
        run "${noscreen[@]}" "$app" $platform {lock}>&-
    else
        run "${noscreen[@]}" "$platform" "$app" {lock}>&-
    fi
    [[ $status -eq 0 ]] && ! grep -qF "no display" "$tmp/err" ||
        fail "lock held, $platform" "status $status; stderr: $(head -c 300 "$tmp/err")"
done
exec {lock}>&-

# An answer that cannot be written is a failure, not a success.
"${noscreen[@]}" "$app" --version >/dev/full 2>/dev/null
status=$?
[[ $status -ne 0 ]] || fail "full disk" "--version to /dev/full gave status 0"

((failures == 0)) || exit 1
echo "ok"
