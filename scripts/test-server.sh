#!/usr/bin/env bash
# Tests zembra-server against real databases: SQLite, then a throwaway PostgreSQL 15 cluster
# made here in a temporary folder (run as the postgres user when we are root, as PostgreSQL
# refuses root), listening only on a Unix socket there. Usage: scripts/test-server.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
export ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy ZEMBRA_ASSETS=$PWD/assets

work=$(mktemp -d /tmp/zembra-server-tests.XXXXXX)
chmod 755 "$work"
pg_bin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
as_pg() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}
cleanup() {
  if [ -f "$work/pg/postmaster.pid" ]; then
    as_pg "$pg_bin/pg_ctl" -D "$work/pg" -m immediate stop >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/pg" "$work/socket"
if [ "$(id -u)" -eq 0 ]; then chown postgres "$work/pg" "$work/socket"; fi
as_pg "$pg_bin/initdb" -D "$work/pg" -U zembra --auth=trust -E UTF8 >"$work/initdb.log" 2>&1 ||
  { cat "$work/initdb.log"; exit 1; }
as_pg "$pg_bin/pg_ctl" -D "$work/pg" -l "$work/socket/pg.log" -w \
  -o "-c listen_addresses='' -c unix_socket_directories=$work/socket -c fsync=off" start >/dev/null
as_pg "$pg_bin/createdb" -h "$work/socket" -U zembra zembra

python3 scripts/server_tests.py --build "$build" --work "$work" \
  --database "sqlite:$work/zembra-server.db" \
  --database "postgresql:///zembra?host=$work/socket&user=zembra"
