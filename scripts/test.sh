#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Installs, builds and runs every test (those of the server store on a private PostgreSQL
# cluster); without arguments also makes the package and checks it, then runs each fuzz target
# for a short while (FUZZ_SECONDS, 30 by default).
# Arguments go to ctest (e.g. -R tst_startup) and then only those tests run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
# The tests of the server store get a private PostgreSQL cluster, stopped and removed whatever
# happens; each test makes its own databases there. It also takes encrypted links with its own
# CA: the *_tls tests reach it that way (TAXI_TEST_SERVER_TLS), the others over its socket.
# A second one is an office's server as docs/server.md sets it up, reached over TLS only, its
# pg_hba.conf holding only the hostssl lines that docs/server.md gives (for this machine's
# address): backup and restore must work with those (TAXI_TEST_OFFICE_SERVER).
cluster=$(mktemp -d)
office=$(mktemp -d)
trap 'for c in "$cluster" "$office"; do scripts/pg-cluster.sh stop "$c" || true; rm -rf "$c"; done' EXIT
TAXI_TEST_SERVER_TLS=$(TAXI_CLUSTER_TLS=1 scripts/pg-cluster.sh start "$cluster")
TAXI_TEST_SERVER=$(scripts/pg-cluster.sh url "$cluster")
office_lines=$(sed -n 's|^\(hostssl .*\)192\.168\.1\.0/24|\1127.0.0.1/32|p' docs/server.md)
TAXI_TEST_OFFICE_SERVER=$(TAXI_CLUSTER_TLS=1 TAXI_CLUSTER_HBA="$office_lines" scripts/pg-cluster.sh start "$office")
export TAXI_TEST_SERVER TAXI_TEST_SERVER_TLS TAXI_TEST_OFFICE_SERVER
(cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j 2 "$@")
if [ $# -eq 0 ]; then
  scripts/package.sh
  scripts/check-package.sh
  scripts/fuzz.sh "${FUZZ_SECONDS:-30}"
fi
