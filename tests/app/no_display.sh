#!/bin/sh
# Without a display SDL would draw off screen, unseen, for ever. The game must say why in one
# line that points to --headless and xvfb-run, stop with status 1, and leave the data alone.
#   no_display.sh GAME DATA_DIR
set -u
game=$1
data=$2
# check WHAT TEXT [VARIABLE=VALUE...]: TEXT is what the message must name.
check() {
    what=$1
    text=$2
    shift 2
    rm -rf "$data"
    err=$(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$@" "$game" --data-dir "$data" 2>&1 >/dev/null)
    status=$?
    lines=$(printf '%s\n' "$err" | wc -l)
    if [ $status -ne 1 ] || [ "$lines" -ne 1 ] || [ -e "$data" ]; then
        echo "$what: status $status, $lines lines, data folder $( [ -e "$data" ] && echo made || echo untouched):"
        echo "$err"; exit 1
    fi
    for word in "$text" --headless xvfb-run; do
        printf '%s' "$err" | grep -qF -- "$word" || { echo "$what: the message lacks $word: $err"; exit 1; }
    done
}
check "no display named" "neither DISPLAY nor WAYLAND_DISPLAY is set" DISPLAY=
check "a display nobody serves" DISPLAY=:7391 DISPLAY=:7391
check "a Wayland socket nobody serves" WAYLAND_DISPLAY=zembra-test-none \
    WAYLAND_DISPLAY=zembra-test-none XDG_RUNTIME_DIR=/tmp
