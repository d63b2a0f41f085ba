# Sourced by the server's test and benchmark scripts: throwaway_postgres NAME makes a temporary
# folder (its path in WORK, removed at exit) holding a PostgreSQL cluster (initdb as the postgres
# user when we are root, as PostgreSQL refuses root) that listens only on a Unix socket there,
# with one database, and sets PG_URL to it and PG_PID to the cluster's main process;
# restart_throwaway_postgres restarts it (WORK set).
pg_bin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)

as_pg() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

pg_ctl_throwaway() {
  as_pg "$pg_bin/pg_ctl" -D "$WORK/pg" -l "$WORK/socket/pg.log" -w -m fast \
    -o "-c listen_addresses='' -c unix_socket_directories=$WORK/socket -c fsync=off" "$1" >/dev/null
}

restart_throwaway_postgres() {
  pg_ctl_throwaway restart
}

stop_throwaway_postgres() {
  if [ -f "$WORK/pg/postmaster.pid" ]; then
    as_pg "$pg_bin/pg_ctl" -D "$WORK/pg" -m immediate stop >/dev/null 2>&1 || true
  fi
  rm -rf "$WORK"
}

throwaway_postgres() {
  WORK=$(mktemp -d "/tmp/$1.XXXXXX")
  trap stop_throwaway_postgres EXIT
  mkdir -p "$WORK/pg" "$WORK/socket"
  chmod 755 "$WORK"
  if [ "$(id -u)" -eq 0 ]; then chown postgres "$WORK/pg" "$WORK/socket"; fi
  as_pg "$pg_bin/initdb" -D "$WORK/pg" -U zembra --auth=trust -E UTF8 >"$WORK/initdb.log" 2>&1 ||
    { cat "$WORK/initdb.log"; return 1; }
  pg_ctl_throwaway start
  as_pg "$pg_bin/createdb" -h "$WORK/socket" -U zembra zembra
  PG_URL="postgresql:///zembra?host=$WORK/socket&user=zembra"
  PG_PID=$(head -n 1 "$WORK/pg/postmaster.pid")
}
