#!/usr/bin/env bash
# Measures the browser bundle against its targets (see the README): its size, the first frame
# after navigation from a loopback server, the frame rate and a frame's work in runs (the game's
# and the drawing's), and the heap in use over ten runs. The game's work is set beside the native
# build's headless run frame two ways: a frame in each 60th of a second on both sides (the
# browser's frames as they come; the native benchmark RunFrameAt60Hz), and frames run back to
# back on both sides (the page's test hook; the native benchmark RunFrame). Writes
# build-web/measure/measurements.json.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/web.sh
echo "bundle: $(du -sb build-web/dist | cut -f1) bytes"
cmake --build build -j 4 --target game_bench >/dev/null
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -m http.server "$port" --bind 127.0.0.1 --directory build-web/dist >build-web/server.log 2>&1 &
server=$!
trap 'kill $server 2>/dev/null || true' EXIT
sleep 1
python3 scripts/web_check.py --measure "http://127.0.0.1:$port/" build-web/measure build/bench/game_bench
