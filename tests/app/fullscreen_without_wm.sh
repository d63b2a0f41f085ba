#!/bin/sh
# Fullscreen on an X server with no window manager: SDL reports the screen's size while the X
# window keeps the size it was made with, and parts of a frame copied at the reported size
# would fall outside the back buffer (an X error ended the game at its first frame). The game
# must play on, showing whole frames, and end its script with status 0.
#   fullscreen_without_wm.sh GAME DATA_DIR
set -u
game=$1
data=$2
if ! command -v xvfb-run >/dev/null 2>&1; then
    echo "no xvfb-run here"
    exit 77
fi
rm -rf "$data"
script=$(mktemp)
trap 'rm -f "$script"' EXIT
printf 'seed 7\nuntil 3\n' >"$script"
# Under the sanitizers: the GL driver, unloaded at exit, leaves allocations LeakSanitizer cannot
# name; the game's own leaks are looked for by the headless tests.
log=$(ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy LP_NUM_THREADS=0 \
    xvfb-run -a -s "-screen 0 1600x900x24" "$game" --fullscreen --script "$script" \
    --data-dir "$data" 2>&1)
status=$?
if [ $status -ne 0 ]; then
    echo "status $status:"
    echo "$log"
    exit 1
fi
printf '%s\n' "$log" | grep -q "whole frames are shown" || { echo "no word of whole frames:"; echo "$log"; exit 1; }
