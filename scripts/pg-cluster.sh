#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# A private PostgreSQL cluster in a folder of its own, for the tests and the try-out:
#   pg-cluster.sh start DIR      makes the cluster in DIR (an empty or new folder) if there is
#                                none yet, starts it and prints its URL
#   pg-cluster.sh stop DIR       stops it (the folder stays; the caller removes it)
#   pg-cluster.sh url DIR [DB]   prints the URL of database DB (postgres by default)
# The server listens on a Unix socket in DIR only, so nothing outside the machine reaches it and
# two clusters never meet. Its role `taxi` is a superuser that logs in without a password over
# that socket. The server may not run as root: as root, the cluster belongs to `nobody`.
# With TAXI_CLUSTER_TLS=1 the cluster also has encrypted links: its own office CA and a server
# certificate for localhost in DIR/tls, ssl on, and TCP on 127.0.0.1 at a free port (the socket
# takes the same port number); start and url then print a URL with
# sslmode=verify-full&sslrootcert=DIR/tls/root.crt.
# With TAXI_CLUSTER_HBA set as well the cluster is an office's server as docs/server.md sets one
# up: the superuser is postgres, `taxi` an ordinary role with a password and CREATEDB that owns
# the database taxi, and pg_hba.conf holds only the lines TAXI_CLUSTER_HBA gives (one a line), so
# nothing reaches the server that those lines refuse. start and url then print the URL of
# database taxi (or DB) over TLS, with passfile=DIR/pgpass naming taxi's password file.
set -euo pipefail

usage() { echo "usage: $0 start|stop|url DIR [DB]" >&2; exit 2; }
[ $# -ge 2 ] || usage
command=$1
dir=$(realpath -m "$2")
db=${3:-}
port=54329
data="$dir/data"
tls_dir="$dir/tls"
[ -f "$dir/port" ] && port=$(cat "$dir/port")

bin=${PG_BIN:-$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)}
[ -x "$bin/pg_ctl" ] || { echo "PostgreSQL is not installed (no pg_ctl under /usr/lib/postgresql)" >&2; exit 1; }

# Runs a server program as the cluster's owner.
as_owner() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u nobody -- "$@"; else "$@"; fi
}

url() {
  if [ -e "$dir/pgpass" ]; then
    echo "postgresql://taxi@localhost:$port/${1:-taxi}?sslmode=verify-full&sslrootcert=$tls_dir/root.crt&passfile=$dir/pgpass"
  elif [ "${TAXI_CLUSTER_TLS:-}" = 1 ] && [ -e "$tls_dir/root.crt" ]; then
    echo "postgresql://taxi@localhost:$port/${1:-postgres}?sslmode=verify-full&sslrootcert=$tls_dir/root.crt"
  else
    echo "postgresql://taxi@/${1:-postgres}?host=$dir&port=$port"
  fi
}

# The office's server: its login taxi as docs/server.md makes it, then pg_hba.conf with only the
# given lines. The set-up goes through the socket, under the rule initdb wrote, which then goes.
make_office_server() {
  local password
  password=$(openssl rand -hex 16)
  as_owner "$bin/psql" -q -h "$dir" -p "$port" -U postgres -d postgres -v ON_ERROR_STOP=1 \
    -c "CREATE ROLE taxi LOGIN CREATEDB PASSWORD '$password'" \
    -c "CREATE DATABASE taxi OWNER taxi ENCODING 'UTF8' LOCALE 'C' TEMPLATE template0"
  printf 'localhost:%s:*:taxi:%s\n' "$port" "$password" >"$dir/pgpass"
  chmod 600 "$dir/pgpass"
  printf '%s\n' "$TAXI_CLUSTER_HBA" >"$data/pg_hba.conf"
  as_owner "$bin/pg_ctl" -D "$data" -s reload
}

# Encrypted links: an office CA of the cluster's own, a server certificate it signed for the name
# localhost (not for 127.0.0.1, so a URL naming the address shows a refused host name), ssl on
# and TCP on the loopback address at the first free port from 54330.
make_tls() {
  mkdir -p "$tls_dir"
  (
    cd "$tls_dir"
    openssl req -x509 -new -nodes -newkey rsa:2048 -days 3650 -subj "/CN=taxi test office CA" \
      -keyout root.key -out root.crt 2>/dev/null
    openssl req -new -nodes -newkey rsa:2048 -subj "/CN=localhost" -keyout server.key -out server.csr 2>/dev/null
    printf 'subjectAltName=DNS:localhost\n' >server.ext
    openssl x509 -req -in server.csr -CA root.crt -CAkey root.key -CAcreateserial -days 3650 \
      -extfile server.ext -out server.crt 2>/dev/null
    chmod 600 server.key
  )
  if [ "$(id -u)" -eq 0 ]; then chown -R nobody "$tls_dir"; fi
  local p
  for p in $(seq 54330 54999); do
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then port=$p; break; fi
  done
  echo "$port" >"$dir/port"
  cat >>"$data/postgresql.conf" <<EOF
listen_addresses = '127.0.0.1'
port = $port
ssl = on
ssl_cert_file = '$tls_dir/server.crt'
ssl_key_file = '$tls_dir/server.key'
EOF
}

case "$command" in
  start)
    mkdir -p "$dir"
    [ "$(id -u)" -eq 0 ] && chown nobody "$dir"
    if ! as_owner test -w "$dir"; then
      echo "the cluster's owner cannot write $dir: use a folder from mktemp -d" >&2
      exit 1
    fi
    fresh=
    if [ ! -e "$data/PG_VERSION" ]; then
      fresh=1
      superuser=taxi
      [ -n "${TAXI_CLUSTER_HBA:-}" ] && superuser=postgres
      # C collation: text sorts by its bytes, and only ASCII letters fold, as in data.vhx.
      as_owner "$bin/initdb" -D "$data" -U "$superuser" -A trust -E UTF8 --no-locale >"$dir/initdb.log"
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
      # its own SCRAM password, so a wrong one is refused as on an office's server. Over TCP (the
      # encrypted links, when asked for) only with ssl.
      cat >"$data/pg_hba.conf" <<EOF
local all $superuser trust
local all all  scram-sha-256
hostssl all taxi 127.0.0.1/32 trust
hostssl all all  127.0.0.1/32 scram-sha-256
EOF
    fi
    if [ "${TAXI_CLUSTER_TLS:-}" = 1 ] && [ ! -e "$tls_dir/server.crt" ]; then
      make_tls
    fi
    as_owner "$bin/pg_ctl" -D "$data" -l "$dir/server.log" -w -s start
    if [ -n "$fresh" ] && [ -n "${TAXI_CLUSTER_HBA:-}" ]; then
      make_office_server
    fi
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
