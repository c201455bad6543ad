#!/usr/bin/env bash
# Starts or stops a throwaway PostgreSQL 15 cluster on a loopback port, run by a
# non-root user, for the tests. `start` prints shell assignments to eval:
#   eval "$(bash scripts/pg-cluster.sh start)"; ...; bash scripts/pg-cluster.sh stop
# Passwords are random per cluster and live only in the environment of the run.
# `stop` ends the server and removes the cluster; `restart`, `pause` (stop the
# server, keep the cluster) and `resume` serve the tests of a server that goes away.
# R08_PG_DIR and R08_PG_PORT choose another cluster (a test's own).
#
# `standby start|stop|pause|resume` does the same for a streaming replica in hot
# standby of the running cluster, on port R08_PG_STANDBY_PORT (default: the
# cluster's plus one): a base backup of it (pg_basebackup -R) that follows it and
# takes only reads. `standby start` prints `export R08_PG_STANDBY_PORT=...`.
set -euo pipefail
# One cluster per checkout, so that several checkouts on one machine do not meet.
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
tag="$(printf '%s' "$here" | cksum | cut -d' ' -f1)"
dir="${R08_PG_DIR:-/tmp/r08-pg-$tag}"
port="${R08_PG_PORT:-$((55000 + tag % 1000))}"
bindir="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)"
# Without autovacuum: its workers would hold the tests' databases (and template1)
# open while a test creates or drops its database.
options_of() { # PORT SOCKET_FOLDER
  echo "-p $1 -k $2 -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=200 -c autovacuum=off"
}
server_options="$(options_of "$port" "$dir")"

. "$(dirname "${BASH_SOURCE[0]}")/as-owner.sh"

if [ "${1:-}" = standby ]; then
  primary_dir="$dir" primary_port="$port"
  dir="$dir-standby"
  port="${R08_PG_STANDBY_PORT:-$((port + 1))}"
  server_options="$(options_of "$port" "$dir")"
  case "${2:-}" in
  start)
    [ -f "$primary_dir/data/postmaster.pid" ] || { echo "no cluster running in $primary_dir" >&2; exit 1; }
    bash "$0" standby stop >/dev/null 2>&1 || true
    mkdir -p "$dir"
    give_to_owner "$dir"
    # Through the cluster's socket as its superuser: initdb let local replication in.
    as_owner "$bindir/pg_basebackup" -h "$primary_dir" -p "$primary_port" -U postgres -D "$dir/data" -R \
        --checkpoint=fast --wal-method=stream >/dev/null
    as_owner "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w start -o "$server_options" >/dev/null
    echo "export R08_PG_STANDBY_PORT=$port"
    exit 0
    ;;
  stop|pause|resume) shift ;;
  *)
    echo "usage: $0 standby start|stop|pause|resume" >&2
    exit 2
    ;;
  esac
fi

case "${1:-}" in
start)
  [ -x "$bindir/initdb" ] || { echo "PostgreSQL server binaries not found" >&2; exit 1; }
  bash "$0" stop >/dev/null 2>&1 || true
  mkdir -p "$dir"
  give_to_owner "$dir"
  admin_pw="$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')"
  test_pw="$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')"
  pwfile="$dir.pw"
  printf '%s\n' "$admin_pw" > "$pwfile"
  give_to_owner "$pwfile"
  as_owner "$bindir/initdb" -D "$dir/data" -U postgres --pwfile="$pwfile" \
      --auth-local=trust --auth-host=scram-sha-256 -E UTF8 --locale=C.UTF-8 >/dev/null
  rm -f "$pwfile"
  as_owner "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w start \
      -o "$server_options" >/dev/null
  as_owner "$bindir/psql" -h "$dir" -p "$port" -U postgres -d postgres -qAt -v ON_ERROR_STOP=1 \
      -c "CREATE ROLE r08test LOGIN CREATEDB CREATEROLE PASSWORD '$test_pw'" >/dev/null
  echo "export R08_PG_HOST=127.0.0.1 R08_PG_PORT=$port R08_PG_USER=r08test R08_PG_PASSWORD=$test_pw R08_PG_ADMIN_PASSWORD=$admin_pw"
  ;;
stop)
  if [ -d "$dir-standby" ]; then
    bash "$0" standby stop
  fi
  if [ -f "$dir/data/postmaster.pid" ]; then
    as_owner "$bindir/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null || true
  fi
  rm -rf "$dir"
  ;;
restart)
  as_owner "$bindir/pg_ctl" -D "$dir/data" -m fast -w restart \
      -o "$server_options" >/dev/null
  ;;
pause)
  as_owner "$bindir/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null
  ;;
resume)
  as_owner "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w start \
      -o "$server_options" >/dev/null
  ;;
*)
  echo "usage: $0 start|stop|restart|pause|resume" >&2
  exit 2
  ;;
esac
