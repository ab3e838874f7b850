#!/usr/bin/env bash
# Installs, builds, prepares the program folder run/ and starts taxi in it.
# A data.vhx with demonstration rows is made only where none exists; edited list files are kept.
set -euo pipefail
cd "$(dirname "$0")/.."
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
cd run
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a ./taxi "$@"
fi
exec ./taxi "$@"
