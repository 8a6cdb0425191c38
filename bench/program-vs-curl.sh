#!/usr/bin/env bash
# Times the whole program as a user runs it, against curl, in the same run: the real
# zel-updater under Xvfb finds the simulated unit on host A and sends it the image, with
# its window and progress bar refreshed after every block; curl posts the same 32 bodies
# in one process (--next). They take turns, and the transfer is timed at the unit, from
# accepting the connection of block 0 to storing block 31 (its http-payload line): the
# same clock and span for both. The program's process time includes its start, its search
# (at least one 250 ms tick) and the answer to its final message box, so only the transfer
# is compared. Xvfb and both clients share the first CPU, the unit has the last.
# Runs inside its own private network namespace (scripts/netns-run).
#
# usage: [VERBOSE=1] bench/program-vs-curl.sh [BUILD_DIR [REPETITIONS]]
set -euo pipefail
# shellcheck source=bench/unit-bench.sh
source "$(dirname "$0")/unit-bench.sh" "$@"
reps=${2:-7}

taskset -c "$client_cpu" Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
for _ in $(seq 200); do [[ -s "$work/display" ]] && break; sleep 0.05; done
[[ -s "$work/display" ]] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -1 "$work/display")"
# The program's own lock, and its Japanese texts whatever the caller's language.
export XDG_RUNTIME_DIR="$work/runtime" LANG=C.UTF-8 LANGUAGE=
mkdir -m 700 "$XDG_RUNTIME_DIR"

# One update by the program; prints its process time in microseconds. This script
# answers the final message box, as the user would.
run_program() {
    local start end pid box
    start=$(now_us)
    taskset -c "$client_cpu" "$build/zel-updater" &
    pid=$!
    # Windows come and go while it looks (the search dialog): look again until the box is up.
    box=""
    for _ in $(seq 300); do
        box=$(xdotool search --onlyvisible --name 'アップデート(完了|失敗)' 2>/dev/null | head -1) && [[ -n "$box" ]] && break
        sleep 0.1
    done
    [[ -n "$box" && $(xdotool getwindowname "$box") == アップデート完了 ]] \
        || { echo "the program did not report success" >&2; exit 1; }
    xdotool windowfocus --sync "$box" key Return
    wait "$pid" || { echo "the program failed" >&2; exit 1; }
    end=$(now_us)
    echo $((end - start))
}

load_before=$(cut -d' ' -f1 /proc/loadavg)
take_turns "$reps" program curl
awk -v pt="$(median <"$work/program-unit")" -v ct="$(median <"$work/curl-unit")" \
    -v pp="$(median <"$work/program")" -v n="$reps" 'BEGIN {
    printf "32-block transfer to the simulated unit, median of %d runs, milliseconds\n", n
    printf "  zel-updater under Xvfb %12.2f   (whole run with search: %.0f)\n", pt / 1000, pp / 1000
    printf "  curl --next            %12.2f\n", ct / 1000
    printf "  ratio program/curl     %12.2f   (target: <= 1.25)\n", pt / ct
}'
echo "load average (1 min) before/after: $load_before / $(cut -d' ' -f1 /proc/loadavg)"
