#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Installs, builds, prepares the program folder run/ and starts taxi in it.
# A data.vhx with demonstration rows is made only where none exists; edited list files are kept.
# With --server the register lives on a private PostgreSQL cluster instead, made with the
# demonstration rows for this run and removed when taxi ends.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
server=false
if [ "${1:-}" = --server ]; then
  server=true
  shift
fi
scripts/install-deps.sh
scripts/build.sh
mkdir -p run
cp build/bin/taxi build/bin/upgrader run/
# Templates and help follow the program; the list files belong to the office once they exist.
for f in resources/program/*; do
  case "$(basename "$f")" in
    model.txt|mymc.txt|ticket.txt) [ -e "run/$(basename "$f")" ] || cp "$f" run/ ;;
    *) cp "$f" run/ ;;
  esac
done
[ -e run/data.vhx ] || build/bin/makedb --demo run/data.vhx
# The demo plates start with 鲁A; the settings stay beside the demo data, with an empty password.
[ -e run/settings.ini ] || printf '[General]\nprovince=鲁A\ncompany=济南平安出租汽车公司\nsort=2\n' > run/settings.ini
if $server; then
  cluster=$(mktemp -d)
  trap '"$root/scripts/pg-cluster.sh" stop "$cluster" || true; rm -rf "$cluster"' EXIT
  scripts/pg-cluster.sh start "$cluster" >/dev/null
  psql -q "$(scripts/pg-cluster.sh url "$cluster")" -c 'CREATE DATABASE taxi'
  url=$(scripts/pg-cluster.sh url "$cluster" taxi)
  build/bin/makedb --demo "$url"
  echo "数据库服务器: $url"
  set -- --database "$url" "$@"
fi
cd run
launch=()
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  launch=(xvfb-run -a)
fi
# The cluster is stopped after taxi ends, so taxi is not exec'd in its place then.
if $server; then
  "${launch[@]}" ./taxi --settings settings.ini "$@"
else
  exec "${launch[@]}" ./taxi --settings settings.ini "$@"
fi
