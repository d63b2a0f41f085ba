#!/usr/bin/env bash
# The server's benchmark on both databases: SQLite, then PostgreSQL in a throwaway cluster
# (scripts/postgres-cluster.sh). Usage: scripts/bench-server.sh [BUILD_DIR [bench-server.py options]]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
shift || true
export ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy ZEMBRA_ASSETS=$(cd "$build" && pwd)/assets
source scripts/postgres-cluster.sh
throwaway_postgres zembra-server-bench

python3 scripts/bench-server.py --build "$build" --database sqlite --database-pid 0 \
  --database "$PG_URL" --database-pid "$PG_PID" "$@"
