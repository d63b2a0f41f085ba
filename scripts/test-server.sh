#!/usr/bin/env bash
# Tests zembra-server against real databases: SQLite, then a throwaway PostgreSQL 15 cluster
# made here in a temporary folder (scripts/postgres-cluster.sh).
# Usage: scripts/test-server.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
export ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy ZEMBRA_ASSETS=$(cd "$build" && pwd)/assets
source scripts/postgres-cluster.sh
throwaway_postgres zembra-server-tests

# The tests restart the cluster through this folder.
export ZEMBRA_PG_WORK=$WORK
python3 scripts/server_tests.py --build "$build" --work "$WORK" \
  --database "sqlite:$WORK/zembra-server.db" --database "$PG_URL"
