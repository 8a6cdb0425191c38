#!/usr/bin/env bash
# Times the whole program as a user runs it, against curl, in the same run: the real
# zel-updater under Xvfb finds the simulated unit on host A and sends it the image, with
# its window and progress bar refreshed after every block; curl posts the same 32 bodies
# in one process (--next). They take turns, and the transfer is timed at the unit, from
# accepting the connection of block 0 to storing block 31 (its http-payload line): the
# same clock and span for both. The program's process time includes its start, its search
# (at least one 250 ms tick) and the answer to its final message box, so only the transfer
# is compared. Xvfb and the clients share the first CPU, the unit has the last.
# The transfer code alone (bench/zel-transfer-bench: SendImage with no window) takes its
# turn as well, so that what the window adds and what the transfer itself adds to curl's
# time show apart.
# With BASELINE_DIR, the zel-updater built there takes its turn too (say, the program
# before a change): both programs then meet the same machine, run by run.
# Besides the medians it prints the fastest run of each, which other work on a shared
# machine disturbs least, and the ratios of the runs side by side, each run to the curl run
# after it: their median and their middle half.
# Runs inside its own private network namespace (scripts/netns-run).
#
# usage: [VERBOSE=1] bench/program-vs-curl.sh [BUILD_DIR [REPETITIONS [BASELINE_DIR]]]
set -euo pipefail
# shellcheck source=bench/unit-bench.sh
source "$(dirname "$0")/unit-bench.sh" "$@"
reps=${2:-7}
baseline=${3:+$(cd "$3" && pwd)}

start_xvfb
# The program's Japanese texts, whatever the caller's language.
export LANG=C.UTF-8 LANGUAGE=

# One update by the program in build directory $1; prints its process time in
# microseconds. This script answers the final message box, as the user would. It looks
# for the box only once the unit has stored the payload: a look at the screen costs the
# X server and a new process, which would otherwise share the CPUs with the transfer.
# Until then it only reads the unit's log, every 50 ms (a tail woken by every line the
# unit writes would compete with the transfer too).
update_by() {
    local start end pid box log tailer
    exec {log}< <(exec tail -n0 -s 0.05 ---disable-inotify -f "$work/sim.log")
    tailer=$!
    start=$(now_us)
    taskset -c "$client_cpu" "$1/zel-updater" &
    pid=$!
    timeout 60 grep -q -m1 '^http-payload' <&"$log" || true
    kill "$tailer"
    exec {log}<&-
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

run_program() { update_by "$build"; }
run_baseline() { update_by "$baseline"; }
run_engine() {
    local start end
    start=$(now_us)
    taskset -c "$client_cpu" "$build/bench/zel-transfer-bench" send "$unit" >/dev/null \
        || { echo "transfer failed" >&2; exit 1; }
    end=$(now_us)
    echo $((end - start))
}

# A contestant's row: median and fastest transfer, their ratios to curl's, and the ratios
# of the runs side by side (each run over the curl run after it): their median, and the
# middle half of them (first to third quartile) as the spread.
row() {
    local fastest
    fastest=$(sort -n "$work/$2-unit" | head -1)
    paste "$work/$2-unit" "$work/curl-unit" | awk '{ print $1 / $2 }' | sort -n >"$work/$2-ratios"
    awk -v name="$1" -v m="$(median <"$work/$2-unit")" -v f="$fastest" \
        -v cm="$(median <"$work/curl-unit")" -v cf="$(sort -n "$work/curl-unit" | head -1)" \
        -v p="$(median <"$work/$2-ratios")" \
        -v q1="$(sed -n "$(((reps + 3) / 4))p" "$work/$2-ratios")" \
        -v q3="$(sed -n "$(((3 * reps + 3) / 4))p" "$work/$2-ratios")" \
        'BEGIN { printf "  %-24s %8.2f %8.2f %8.2f %8.2f %8.2f   %.2f-%.2f\n", name, m / 1000, f / 1000, m / cm, f / cf, p, q1, q3 }'
}

load_before=$(cut -d' ' -f1 /proc/loadavg)
contestants=(program engine curl)
[[ -n "$baseline" ]] && contestants=(program baseline engine curl)
take_turns "$reps" "${contestants[@]}"
printf "32-block transfer to the simulated unit, %d runs each\n" "$reps"
printf "  %-24s %17s %38s\n" "" "transfer (ms)" "ratio to curl"
printf "  %-24s %8s %8s %8s %8s %8s   %s\n" "" median fastest median fastest "by run" "runs' middle half"
row "zel-updater under Xvfb" program
[[ -z "$baseline" ]] || row "baseline under Xvfb" baseline
row "SendImage, no window" engine
awk -v m="$(median <"$work/curl-unit")" -v f="$(sort -n "$work/curl-unit" | head -1)" \
    'BEGIN { printf "  %-24s %8.2f %8.2f\n", "curl --next", m / 1000, f / 1000 }'
awk -v p="$(median <"$work/program")" \
    'BEGIN { printf "  (target for the ratio: <= 1.25; whole run of the program with its search: %.0f ms)\n", p / 1000 }'
echo "load average (1 min) before/after: $load_before / $(cut -d' ' -f1 /proc/loadavg)"
