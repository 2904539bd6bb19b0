#!/usr/bin/env bash
# A throw-away PostgreSQL server for the tests: its own data folder under a
# temporary directory, reached only through a Unix socket in that directory
# (no TCP), run by an unprivileged user.
#
#   scripts/pg-server.sh start DIR   makes DIR, starts the server, prints the
#                                    variables the tests read ("export ..." lines)
#   scripts/pg-server.sh stop DIR    stops the server and removes DIR
#   scripts/pg-server.sh halt DIR    stops it at once, as a crash or a power cut
#                                    would (DIR stays)
#   scripts/pg-server.sh resume DIR  starts a halted server again
set -euo pipefail

bin=/usr/lib/postgresql/15/bin
port=5432
role=quindaro_test

cmd="${1:-}"
dir="${2:-}"
[ -n "$cmd" ] && [ -n "$dir" ] || { echo "uso: $0 start|stop|halt|resume DIR" >&2; exit 2; }

# As root (CI) the server runs as the Debian postgres user, which must own
# the directory; otherwise as the caller.
run_as=()
if [ "$(id -u)" -eq 0 ]; then
  run_as=(runuser -u postgres --)
fi

avvia() {
  # Only the socket: the directory's mode keeps every other system user out.
  "${run_as[@]}" "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
    -o "-c listen_addresses='' -k $dir -p $port -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200" \
    start >/dev/null || { cat "$dir/server.log" >&2; exit 1; }
}

case "$cmd" in
start)
  mkdir -p "$dir"
  chmod 0700 "$dir"
  if [ "$(id -u)" -eq 0 ]; then
    chown postgres: "$dir"
  fi
  "${run_as[@]}" "$bin/initdb" -D "$dir/data" -U "$role" --auth=trust -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 \
    || { cat "$dir/initdb.log" >&2; exit 1; }
  avvia
  echo "export QUINDARO_PG_HOST=$dir QUINDARO_PG_PORT=$port QUINDARO_PG_USER=$role"
  ;;
halt)
  "${run_as[@]}" "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null
  ;;
resume)
  avvia
  ;;
stop)
  if [ -f "$dir/data/postmaster.pid" ]; then
    "${run_as[@]}" "$bin/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$dir"
  ;;
*)
  echo "uso: $0 start|stop|halt|resume DIR" >&2; exit 2
  ;;
esac
