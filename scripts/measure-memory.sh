#!/usr/bin/env bash
# The game's own memory: the peak RSS of 12 s of the menu in a 1280x720 window under Xvfb minus
# that of the bare SDL2 + GL window, three runs of each taken in turn, the medians (KiB).
#   bash scripts/measure-memory.sh [BUILD_DIR] [GAME]   (GAME: another build's binary to measure)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
game=${2:-$build/src/app/zembra}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'seed 7\nuntil 12\n' >"$work/menu12.txt"
peak() { xvfb-run -a /usr/bin/time -f %M -o "$work/peak" "$@" >/dev/null 2>&1; cat "$work/peak"; }
median() { printf '%s\n' "$@" | sort -n | sed -n 2p; }
games=() bares=()
for _ in 1 2 3; do
  games+=("$(peak "$game" --script "$work/menu12.txt" --data-dir "$work/data")")
  bares+=("$(peak "$build/bench/bare_triangle" 12)")
done
g=$(median "${games[@]}")
b=$(median "${bares[@]}")
echo "game ${games[*]} KiB, bare window ${bares[*]} KiB"
echo "medians $g / $b KiB: the game's own $(( (g - b) / 1024 )) MiB"
