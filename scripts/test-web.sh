#!/usr/bin/env bash
# Builds the browser bundle and plays it in headless Chromium: served on 127.0.0.1, loaded at a
# 540x960 phone viewport with touch and an accelerometer, posting to a zembra-server on another
# port, then at 1280x720 with a mouse (scripts/web_check.py says what is checked). Screenshots go
# to build-web/checks/.
set -euo pipefail
cd "$(dirname "$0")/.."
started=$(date +%s)

bash scripts/web.sh
# The runs are posted to the native build's leaderboard server.
cmake --build build -j 4 --target zembra-server >/dev/null
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -m http.server "$port" --bind 127.0.0.1 --directory build-web/dist >build-web/server.log 2>&1 &
server=$!
trap 'kill $server 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  python3 -c "import urllib.request; urllib.request.urlopen('http://127.0.0.1:$port/')" 2>/dev/null && break
  sleep 0.1
done

echo "== browser checks"
python3 scripts/web_check.py "http://127.0.0.1:$port/" build-web/checks build/src/server/zembra-server
echo "web: the browser checks held ($(($(date +%s) - started)) s with the build)"
