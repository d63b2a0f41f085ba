#!/usr/bin/env bash
# Where the browser's run frame goes: builds the bundle with the wasm's function names kept, plays
# it in headless Chromium and prints a back-to-back run frame's calls into JavaScript and its CPU
# profile by function, and a paced frame's calls and the profile of its game part (without the
# renderer's begin and end of frame) (build-web/profile/profile.json). The next scripts/web.sh builds the
# bundle without the names again.
set -euo pipefail
cd "$(dirname "$0")/.."

WEB_PROFILING=1 bash scripts/web.sh
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -m http.server "$port" --bind 127.0.0.1 --directory build-web/dist >build-web/server.log 2>&1 &
server=$!
trap 'kill $server 2>/dev/null || true' EXIT
sleep 1
python3 scripts/web_check.py --profile "http://127.0.0.1:$port/" build-web/profile
