#!/bin/sh
# Installs the build into a DESTDIR and plays the installed game headless from another folder,
# with nothing pointing at the source tree: it must find its own assets and log no error. Then
# without its assets it must stop with one clear message and status 1.
#   installed_game.sh BUILD_DIR CONFIGURED_ASSETS_DIR
set -u
build=$1
configured=$2
# Outside the build tree, where an executable may fall back to the source tree's assets.
work=$(mktemp -d /tmp/zembra-installed.XXXXXX) || exit 1
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/elsewhere" "$work/home"
DESTDIR="$work/dest" cmake --install "$build" --prefix /usr >/dev/null || exit 1
game="$work/dest/usr/bin/zembra"
cd "$work/elsewhere" || exit 1
printf 'at 4.5 click btJogar\nat 5 touch 1\nuntil 8\n' >run.txt

play() {
    env -u ZEMBRA_ASSETS -u XDG_DATA_HOME -u XDG_STATE_HOME HOME="$work/home" "$@" \
        "$game" --headless --script run.txt --trace >trace.txt 2>err.txt
}

if ! play; then
    echo "the installed game failed:"; cat err.txt; exit 1
fi
if grep -q '^\[error\]' err.txt; then
    echo "the installed game logged errors:"; cat err.txt; exit 1
fi
grep -q '"screen":"run"' trace.txt || { echo "no run was played"; exit 1; }
test -f "$work/home/.local/share/zembra/zembra.db" || { echo "no database in XDG_DATA_HOME's default"; exit 1; }
test -f "$work/home/.local/state/zembra/zembra.log" || { echo "no log in XDG_STATE_HOME's default"; exit 1; }

expect_one_line_and_status_1() {
    status=$1
    if [ "$status" -ne 1 ] || [ "$(wc -l <err.txt)" -ne 1 ] || ! grep -q assets err.txt; then
        echo "status $status, wanted 1 and one message about the assets:"; cat err.txt; exit 1
    fi
}
play ZEMBRA_ASSETS="$work/none"
expect_one_line_and_status_1 $?
grep -q "$work/none" err.txt || { echo "the message does not name the folder"; exit 1; }

# Without the installed assets the source tree is no fallback (unless the configured folder
# happens to hold an installed copy on this machine).
if [ ! -d "$configured" ]; then
    rm -rf "$work/dest/usr/share/zembra"
    play
    expect_one_line_and_status_1 $?
fi
