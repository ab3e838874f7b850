#!/usr/bin/env bash
# A private PostgreSQL cluster in a folder of its own, for the tests and the try-out:
#   pg-cluster.sh start DIR      makes the cluster in DIR (an empty or new folder) if there is
#                                none yet, starts it and prints its URL
#   pg-cluster.sh stop DIR       stops it (the folder stays; the caller removes it)
#   pg-cluster.sh url DIR [DB]   prints the URL of database DB (postgres by default)
# The server listens on a Unix socket in DIR only, so nothing outside the machine reaches it and
# two clusters never meet. Its role `taxi` is a superuser that logs in without a password over
# that socket. The server may not run as root: as root, the cluster belongs to `nobody`.
set -euo pipefail

usage() { echo "usage: $0 start|stop|url DIR [DB]" >&2; exit 2; }
[ $# -ge 2 ] || usage
command=$1
dir=$(realpath -m "$2")
db=${3:-postgres}
port=54329
data="$dir/data"

bin=${PG_BIN:-$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)}
[ -x "$bin/pg_ctl" ] || { echo "PostgreSQL is not installed (no pg_ctl under /usr/lib/postgresql)" >&2; exit 1; }

# Runs a server program as the cluster's owner.
as_owner() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u nobody -- "$@"; else "$@"; fi
}

url() { echo "postgresql://taxi@/$1?host=$dir&port=$port"; }

case "$command" in
  start)
    mkdir -p "$dir"
    [ "$(id -u)" -eq 0 ] && chown nobody "$dir"
    if ! as_owner test -w "$dir"; then
      echo "the cluster's owner cannot write $dir: use a folder from mktemp -d" >&2
      exit 1
    fi
    if [ ! -e "$data/PG_VERSION" ]; then
      # C collation: text sorts by its bytes, and only ASCII letters fold, as in data.vhx.
      as_owner "$bin/initdb" -D "$data" -U taxi -A trust -E UTF8 --no-locale >"$dir/initdb.log"
      cat >>"$data/postgresql.conf" <<EOF
listen_addresses = ''
unix_socket_directories = '$dir'
port = $port
# A throw-away cluster: a lost write after a crash does not matter, speed does.
fsync = off
synchronous_commit = off
full_page_writes = off
EOF
      # Clerks' logins: role taxi keeps logging in without a password, every other login needs
      # its own SCRAM password, so a wrong one is refused as on an office's server.
      cat >"$data/pg_hba.conf" <<EOF
local all taxi trust
local all all  scram-sha-256
EOF
    fi
    as_owner "$bin/pg_ctl" -D "$data" -l "$dir/server.log" -w -s start
    url "$db"
    ;;
  stop)
    [ -e "$data/postmaster.pid" ] && as_owner "$bin/pg_ctl" -D "$data" -m fast -w -s stop
    ;;
  url)
    url "$db"
    ;;
  *) usage ;;
esac
