#!/usr/bin/env bash
# Starts or stops a throwaway PgBouncer in front of the PostgreSQL server of
# R08_PG_HOST/R08_PG_PORT, for the tests of the module behind a connection pooler.
#   R08_PGB_DIR=/tmp/x R08_PGB_PORT=6432 bash scripts/pgbouncer.sh start|stop
# It pools the logins R08_PG_USER (password R08_PG_PASSWORD) for every database,
# in R08_PGB_MODE pooling (session by default), with at most R08_PGB_POOL_SIZE
# server connections per database and login (2 by default), so that one server
# session serves one client after another. Run as root, it runs as the postgres
# user (PgBouncer refuses root).
set -euo pipefail
dir="${R08_PGB_DIR:?R08_PGB_DIR is not set}"
port="${R08_PGB_PORT:?R08_PGB_PORT is not set}"

. "$(dirname "${BASH_SOURCE[0]}")/as-owner.sh"

case "${1:-}" in
start)
  command -v pgbouncer >/dev/null || [ -x /usr/sbin/pgbouncer ] || { echo "pgbouncer not found" >&2; exit 1; }
  bash "$0" stop >/dev/null 2>&1 || true
  mkdir -p "$dir"
  chmod 700 "$dir"
  printf '"%s" "%s"\n' "${R08_PG_USER:?}" "${R08_PG_PASSWORD:?}" > "$dir/userlist.txt"
  cat > "$dir/pgbouncer.ini" <<INI
[databases]
* = host=${R08_PG_HOST:?} port=${R08_PG_PORT:?}

[pgbouncer]
listen_addr = 127.0.0.1
listen_port = $port
unix_socket_dir =
auth_type = scram-sha-256
auth_file = $dir/userlist.txt
pool_mode = ${R08_PGB_MODE:-session}
default_pool_size = ${R08_PGB_POOL_SIZE:-2}
max_client_conn = 100
pidfile = $dir/pgbouncer.pid
logfile = $dir/pgbouncer.log
INI
  give_to_owner -R "$dir"
  if ! as_owner "$(command -v pgbouncer || echo /usr/sbin/pgbouncer)" -d -q "$dir/pgbouncer.ini"; then
    echo "pgbouncer did not start:" >&2
    cat "$dir/pgbouncer.log" >&2 || true
    exit 1
  fi
  for _ in $(seq 1 100); do
    if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
      exit 0
    fi
    sleep 0.1
  done
  echo "pgbouncer did not start:" >&2
  cat "$dir/pgbouncer.log" >&2 || true
  exit 1
  ;;
stop)
  if [ -f "$dir/pgbouncer.pid" ]; then
    pid="$(cat "$dir/pgbouncer.pid")"
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 1 50); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
  fi
  rm -rf "$dir"
  ;;
*)
  echo "usage: $0 start|stop" >&2
  exit 2
  ;;
esac
