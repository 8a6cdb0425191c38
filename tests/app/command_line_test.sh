#!/usr/bin/env bash
# The program's command line as a terminal user meets it, with no display: --help and
# --version answer (status 0) before anything else happens, bad usage gives the usage text
# on stderr and status 2, and everything else still needs a display (status 1). A copy that
# gets past the display check may start its toolkit: it runs only inside a private network
# of scripts/netns-run, and refuses elsewhere.
#
# usage: command_line_test.sh PROGRAM VERSION
set -uo pipefail
app=$1 version=$2
"$(dirname "$0")/../../scripts/in-private-network" ||
    { echo "REFUSED: $(basename "$0") runs only inside scripts/netns-run (ctest starts it there)" >&2; exit 3; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -m 700 "$tmp/runtime" "$tmp/tmpdir"
# English asked for: the cases below read the English texts (the languages have their own).
noscreen=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM
    XDG_RUNTIME_DIR="$tmp/runtime" TMPDIR="$tmp/tmpdir" LC_ALL=C.UTF-8 LANGUAGE=en)
version_line="zel-updater $version (update image Ver.1.30)"
# The help's first line, in each language.
ja_help='ZEL-K720T の親機のファームウェアを、このプログラムが持つ Ver.1.30 に'
en_help='Updates the firmware of the ZEL-K720T base unit to the version this program'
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

# Usage text: first what the program does and what it needs, then the usage and the
# options, and where the rest is.
is_usage() {
    head -n 1 "$1" | grep -qx "$en_help" &&
        sed -n '2,3p' "$1" | tr '\n' ' ' | grep -qF 'must be on the same LAN as the unit, and the unit switched on' &&
        grep -qx 'Usage: zel-updater \[OPTION\]' "$1" && grep -q -- '--version' "$1" &&
        grep -qF 'see zel-updater(1)' "$1"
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
    "two files         |a.DAT b.DAT        |2|empty|Only one file may be named"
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

# The same answers in the user's language, as zel-update's: Japanese, English, and English
# in plain ASCII where the locale is not UTF-8 (whatever language is asked for).
# Cases: name | environment | arguments | stream | its first line.
ja_files='zel-updater: コマンドラインに指定できるファイルは 1 つだけです。'
en_files='zel-updater: Only one file may be named on the command line.'
ja_display='zel-updater: ディスプレイがありません（DISPLAY か WAYLAND_DISPLAY、または QT_QPA_PLATFORM=offscreen を設定してください）'
en_display='zel-updater: no display (set DISPLAY or WAYLAND_DISPLAY, or QT_QPA_PLATFORM=offscreen)'
languages=(
    "help, Japanese         |LC_ALL=C.UTF-8 LANGUAGE=ja   |--help     |out|$ja_help"
    "help, the default      |LANG=C.UTF-8 LANGUAGE=       |--help     |out|$ja_help"
    "help, English          |LC_ALL=C.UTF-8 LANGUAGE=en   |--help     |out|$en_help"
    "help, ASCII            |LC_ALL=C LANGUAGE=ja         |--help     |out|$en_help"
    "help, POSIX            |LC_ALL=POSIX LANGUAGE=       |--help     |out|$en_help"
    "two files, Japanese    |LC_ALL=C.UTF-8 LANGUAGE=ja   |a.DAT b.DAT|err|$ja_files"
    "two files, English     |LC_ALL=C.UTF-8 LANGUAGE=en_US|a.DAT b.DAT|err|$en_files"
    "two files, ASCII       |LC_ALL=C LANGUAGE=ja         |a.DAT b.DAT|err|$en_files"
    "no display, Japanese   |LC_ALL=C.UTF-8 LANGUAGE=ja   |.          |err|$ja_display"
    "no display, English    |LC_ALL=C.UTF-8 LANGUAGE=en   |.          |err|$en_display"
    "no display, ASCII      |LC_ALL=C LANGUAGE=ja         |.          |err|$en_display"
)
for c in "${languages[@]}"; do
    IFS='|' read -r name settings words stream first <<<"$c"
    name=$(echo $name) stream=$(echo $stream)
    read -r -a settings <<<"$settings"
    read -r -a args <<<"$words"
    [[ "${args[*]}" == "." ]] && args=()
    run "${noscreen[@]}" "${settings[@]}" "$app" "${args[@]}"
    file="$tmp/$stream"
    [[ "$(head -n 1 "$file")" == "$first" ]] ||
        fail "$name" "std$stream begins: $(head -n 1 "$file"), want: $first"
    # Not one byte beyond ASCII where the locale cannot show it.
    if [[ $name == *ASCII || $name == *POSIX ]] && LC_ALL=C grep -q '[^ -~]' "$file"; then
        fail "$name" "std$stream is not plain ASCII: $(LC_ALL=C grep -m 1 '[^ -~]' "$file")"
    fi
done
# The English help is the same in ASCII; the Japanese has every section of it.
run "${noscreen[@]}" "$app" --help
cp "$tmp/out" "$tmp/english"
run "${noscreen[@]}" LC_ALL=C LANGUAGE=ja "$app" --help
cmp -s "$tmp/out" "$tmp/english" || fail "help, ASCII" "differs from the English: $(diff "$tmp/english" "$tmp/out" | head -5)"
run "${noscreen[@]}" LANGUAGE=ja "$app" --help
sed -n '2,3p' "$tmp/out" | tr -d '\n' | grep -qF 'このコンピューターが親機と同じ LAN につながっていて、親機の電源が入っている必要があります。' ||
    fail "help, Japanese" "does not say first what it needs: $(head -n 3 "$tmp/out")"
grep -qx '使い方: zel-updater \[オプション\]' "$tmp/out" && grep -q -- '--version' "$tmp/out" &&
    grep -qF 'zel-updater(1)' "$tmp/out" &&
    [[ $(grep -c '^$' "$tmp/out") -eq $(grep -c '^$' "$tmp/english") ]] ||
    fail "help, Japanese" "not the whole help: $(cat "$tmp/out")"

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

# --help and --version leave no file or directory behind: they never reach start-up.
left=$(find "$tmp/runtime" "$tmp/tmpdir" -mindepth 1)
[[ -z "$left" ]] || fail "no files" "made: $left"

# They answer even while another copy holds the lock, and with a display named. The
# holder here is a stand-in that binds the lock's abstract name and listens, as a copy does.
coproc holder {
    exec /usr/bin/python3 -c 'import socket, sys
s = socket.socket(socket.AF_UNIX)
s.bind("\0ZELUpdater")
s.listen()
print("held", flush=True)
sys.stdin.read()'
}
read -r -t 10 -u "${holder[0]}" held || held=
if [[ $held != held ]]; then
    # A copy would start and stay: the cases below would not end.
    fail "lock held" "could not take the lock for the test"
    exit 1
fi
run "${noscreen[@]}" QT_QPA_PLATFORM=offscreen "$app" --version
[[ $status -eq 0 && "$(cat "$tmp/out")" == "$version_line" ]] ||
    fail "lock held" "--version: status $status, $(cat "$tmp/out")"
run "${noscreen[@]}" QT_QPA_PLATFORM=offscreen "$app" --help
[[ $status -eq 0 ]] && is_usage "$tmp/out" || fail "lock held" "--help: status $status"
# Platforms that draw without a display server pass the check: the program starts, finds
# the lock held and ends as a second copy does, at once and with status 0.
for platform in "QT_QPA_PLATFORM=minimal" "QT_QPA_PLATFORM=xcb;offscreen" "-platform offscreen"; do
    if [[ $platform == -* ]]; then
        run "${noscreen[@]}" "$app" $platform
    else
        run "${noscreen[@]}" "$platform" "$app"
    fi
    [[ $status -eq 0 ]] && ! grep -qF "no display" "$tmp/err" ||
        fail "lock held, $platform" "status $status; stderr: $(head -c 300 "$tmp/err")"
done
kill "$holder_PID"
wait "$holder_PID" 2>/dev/null

# An answer that cannot be written is a failure, not a success.
"${noscreen[@]}" "$app" --version >/dev/full 2>/dev/null
status=$?
[[ $status -ne 0 ]] || fail "full disk" "--version to /dev/full gave status 0"

((failures == 0)) || exit 1
echo "ok"
