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
# The demo plates start with 鲁A; the settings stay beside the demo data, with an empty password.
[ -e run/settings.ini ] || printf '[General]\nprovince=鲁A\ncompany=济南平安出租汽车公司\nsort=2\n' > run/settings.ini
cd run
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a ./taxi --settings settings.ini "$@"
fi
exec ./taxi --settings settings.ini "$@"
