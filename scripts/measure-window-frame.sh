#!/bin/bash
# Whole-process CPU of a run in a 1280x720 window under Xvfb (Mesa's software renderer on the
# drawing thread, as shipped) against the bare SDL2 + GL 3.3 triangle at 60 frames a second, over
# the same stretch of seconds, alternating the two several times. The run is the balanced walk of
# scripts/examples (the player walks and tilts against the wind all through the stretch); its
# --trace lines count the frames and show that the walker stood throughout.
#
#   bash scripts/measure-window-frame.sh [build] [seconds] [rounds]
set -euo pipefail
build=$(realpath "${1:-build}")
seconds=${2:-10}
rounds=${3:-3}
zembra=$build/src/app/zembra
bare=$build/bench/bare_triangle
here=$(dirname "$(realpath "$0")")
walk=$here/examples/caminhada_equilibrada.txt
# The run starts at 5 s of the script; the stretch begins once it is under way.
start=7
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy LP_NUM_THREADS=0
ticks=$(getconf CLK_TCK)

# Starts a program in its own X server (writing its pid to $work/pid), waits `settle` seconds and
# prints the process's utime+stime ticks over the stretch.
cpu_ticks() {
    local settle=$1 out=$2
    shift 2
    rm -f "$work/pid"
    xvfb-run -a -s "-screen 0 1280x720x24" sh -c 'echo $$ > "$0"; exec "$@"' "$work/pid" "$@" \
        >"$out" 2>/dev/null &
    local runner=$!
    sleep "$settle"
    local pid before after
    pid=$(cat "$work/pid")
    before=$(awk '{print $14 + $15}' "/proc/$pid/stat")
    sleep "$seconds"
    after=$(awk '{print $14 + $15}' "/proc/$pid/stat")
    wait "$runner" || true
    echo $((after - before))
}

{
    grep -v '^until' "$walk"
    echo "until $((start + seconds + 2))"
} >"$work/run.txt"

printf '%-6s %12s %12s %12s %14s %14s %8s\n' round "game %core" "game fps" "bare %core" \
    "game ms/frame" "bare ms/frame" ratio
for round in $(seq "$rounds"); do
    game=$(cpu_ticks "$start" "$work/trace" "$zembra" --size 1280x720 --no-ads --trace \
        --data-dir "$work/data$round" --script "$work/run.txt")
    # Frames of the stretch, by the script's clock; a fall in it spoils the figure.
    frames=$(awk -F'"time":' -v a="$start" -v b="$((start + seconds))" \
        'NF > 1 { t = $2 + 0; if (t >= a && t < b) n++ } END { print n + 0 }' "$work/trace")
    if grep -q '"fallen":true' "$work/trace"; then
        echo "round $round: the walker fell during the run; its figure is left out" >&2
        continue
    fi
    bare_ticks=$(cpu_ticks 2 "$work/bare.txt" "$bare" "$((2 + seconds + 1))")
    # It prints the frames of its whole life, at a steady rate.
    bare_frames=$(awk -v s="$seconds" -v l="$((2 + seconds + 1))" '{ print $1 * s / l }' \
        "$work/bare.txt")
    awk -v g="$game" -v f="$frames" -v b="$bare_ticks" -v bf="$bare_frames" -v t="$ticks" \
        -v s="$seconds" -v r="$round" \
        'BEGIN {
            gc = 100 * g / t / s; bc = 100 * b / t / s
            gm = 1000 * g / t / f; bm = 1000 * b / t / bf
            printf "%-6s %12.1f %12.1f %12.1f %14.2f %14.2f %8.2f\n", r, gc, f / s, bc, gm, bm, gm / bm
        }'
done
