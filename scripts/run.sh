#!/usr/bin/env bash
# Installs, builds, prepares the program folder run/ and starts taxi in it.
# A data.vhx with demonstration rows is made only where none exists; edited list files are kept.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
mkdir -p run
cp build/bin/taxi build/bin/upgrader run/
for f in resources/program/*; do
  [ -e "run/$(basename "$f")" ] || cp "$f" run/
done
[ -e run/data.vhx ] || build/bin/makedb --demo run/data.vhx
cd run
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a ./taxi "$@"
fi
exec ./taxi "$@"
