#!/usr/bin/env bash
# Sets up the machine, builds the game and starts it; arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target zembra
exec ./build/src/app/zembra "$@"
