#!/bin/bash
# Whole-process CPU of the game idling in its main menu, in a 1280x720 window under Xvfb (Mesa's
# software renderer, as shipped), normal and economy mode: utime+stime from /proc/PID/stat over a
# stretch of seconds after the splash, as a share of one core.
#
#   bash scripts/measure-idle-menu.sh [path/to/zembra] [seconds]
set -euo pipefail
zembra=$(realpath "${1:-build/src/app/zembra}")
seconds=${2:-20}
settle=8
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy

# Runs the game with a script in its own X server; prints the CPU share over the stretch.
measure() {
    local data=$1 script=$2
    xvfb-run -a -s "-screen 0 1280x720x24" sh -c 'echo $$ > "$0"; exec "$@"' "$work/pid" \
        "$zembra" --size 1280x720 --no-ads --data-dir "$data" --script "$script" \
        >/dev/null 2>&1 &
    local runner=$!
    sleep "$settle"
    local pid ticks
    pid=$(cat "$work/pid")
    ticks=$(getconf CLK_TCK)
    local before after
    before=$(awk '{print $14 + $15}' "/proc/$pid/stat")
    sleep "$seconds"
    after=$(awk '{print $14 + $15}' "/proc/$pid/stat")
    wait "$runner" || true
    awk -v d=$((after - before)) -v t="$ticks" -v s="$seconds" \
        'BEGIN { printf "%.1f %% of a core\n", 100 * d / t / s }'
}

until=$((settle + seconds + 2))
printf 'seed 7\nuntil %s\n' "$until" >"$work/menu.txt"
printf 'seed 7\nat 4.5 click btOpcoes\nat 5.5 click btVoltar\nat 6 quit\n' >"$work/first.txt"

echo "idle menu:              $(measure "$work/normal" "$work/menu.txt")"
# A first start writes the player's record; economy mode is switched on in it.
"$zembra" --headless --no-ads --data-dir "$work/economy" --script "$work/first.txt" >/dev/null 2>&1
sqlite3 "$work/economy/zembra.db" \
    "UPDATE settings SET value = replace(value, ' e=\"0\"', ' e=\"1\"') WHERE key = 'pix'"
echo "idle menu, economy mode: $(measure "$work/economy" "$work/menu.txt")"
