# Shared by the benchmarks that time a transfer at the simulated unit against curl,
# sourced with the script's arguments: `source bench/unit-bench.sh "$@"`. It moves the
# script into a private network namespace of its own (scripts/netns-run) and starts the
# unit there on host A, on the last CPU; the clients get the first, as the unit is a
# machine of its own. It sets root, build (the first argument, default build), unit,
# client_cpu, work and curl_args (the same 32 bodies in one process, --next).
#
#   run_curl                     one curl transfer; prints its process time in us
#   start_xvfb                   an X server on the clients' CPU, for the window; sets
#                                DISPLAY and a private XDG_RUNTIME_DIR (for Qt's runtime files)
#   now_us, median               helpers
#   take_turns REPS A B [C ...]  runs run_A, run_B, ... (each prints its process time in
#                                us) once to warm up, then REPS times in turn; checks that
#                                the unit got every payload whole and leaves the process
#                                times in $work/A, $work/B, ... and the unit's in
#                                $work/A-unit, ...

unit_bench_start() {
    build=$(cd "$1" && pwd)
    unit=$ZEL_UNIT_HOST_A_ADDR
    client_cpu=0
    local unit_cpu=$(($(nproc) - 1))
    work=$(mktemp -d)
    trap 'kill $(jobs -p) 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
    "$build/bench/zel-transfer-bench" write-blocks "$work"
    # At Ver.1.20: the window sends without asking first.
    nsenter -t "$ZEL_UNIT_HOST_A" -n -- taskset -c "$unit_cpu" "$build/zel-unit-sim" \
        --unit-version=0x0120 >"$work/sim.log" 2>&1 &
    for _ in $(seq 100); do grep -q '^ready' "$work/sim.log" && break; sleep 0.05; done
    curl_args=()
    local n
    for n in $(seq -f %02g 0 31); do
        ((10#$n > 0)) && curl_args+=(--next)
        curl_args+=(--http1.0 -sS -o /dev/null -w '%{http_code}\n' -A ZELUpdater
            -H 'Content-Type: application/octet-stream' -H 'Accept:'
            --data-binary "@$work/block$n.bin" "http://$unit/update")
    done
}

start_xvfb() {
    # No reset when the last client leaves: a program started during the reset could not
    # connect, and the script would wait for a box that never comes. No lock file: other
    # namespaces share /tmp, and their locks look stale from here.
    taskset -c "$client_cpu" Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp -noreset -nolock \
        3>"$work/display" >/dev/null 2>&1 &
    for _ in $(seq 200); do [[ -s "$work/display" ]] && break; sleep 0.05; done
    [[ -s "$work/display" ]] || { echo "Xvfb did not start" >&2; exit 1; }
    DISPLAY=":$(head -1 "$work/display")"
    XDG_RUNTIME_DIR="$work/runtime"
    export DISPLAY XDG_RUNTIME_DIR
    mkdir -m 700 "$XDG_RUNTIME_DIR"
}

now_us() { echo $(($(date +%s%N) / 1000)); }

run_curl() {
    local start end out
    start=$(now_us)
    out=$(taskset -c "$client_cpu" curl "${curl_args[@]}")
    end=$(now_us)
    [[ $(grep -c '^200$' <<<"$out") -eq 32 ]] || { echo "curl transfer failed" >&2; exit 1; }
    echo $((end - start))
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# The unit must have received the whole payload, the same, every time.
check_payloads() {
    local payloads shas bad
    payloads=$(grep -c '^http-payload' "$work/sim.log")
    shas=$(grep '^http-payload' "$work/sim.log" | awk '{ print $3 }' | sort -u | wc -l)
    bad=$(grep -c 'verdict=bad' "$work/sim.log" || true)
    if [[ $payloads -ne $1 || $shas -ne 1 || $bad -ne 0 ]]; then
        echo "the unit did not receive every payload intact ($payloads payloads, $shas hashes, $bad bad)" >&2
        exit 1
    fi
}

# The unit's payload times of contestant I (from 0) of N taking turns, after the warm-ups.
unit_times() {
    grep '^http-payload' "$work/sim.log" | sed 's/.* us=//' \
        | awk -v n="$1" -v i="$2" 'NR > n && (NR - 1) % n == i'
}

take_turns() {
    local reps=$1 x i
    shift
    for x in "$@"; do
        "run_$x" >/dev/null
        : >"$work/$x"
    done
    for _ in $(seq "$reps"); do
        for x in "$@"; do
            "run_$x" >>"$work/$x"
        done
    done
    check_payloads $(($# * (reps + 1)))
    i=0
    for x in "$@"; do
        unit_times $# $((i++)) >"$work/$x-unit"
    done
    if [[ -n "${VERBOSE:-}" ]]; then
        for x in "$@"; do
            echo "$x (transfer us):" "$(paste -sd' ' "$work/$x-unit")"
            echo "$x (process us): " "$(paste -sd' ' "$work/$x")"
        done
    fi
}

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
if ! "$root/scripts/in-private-network"; then
    exec "$root/scripts/netns-run" "$0" "$@"
fi
unit_bench_start "${1:-$root/build}"
