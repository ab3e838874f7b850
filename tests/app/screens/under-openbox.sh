#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Runs a test program under a real window manager: openbox on a virtual X display of 1366×768
# (tests/app/screens/openbox.xml). Skipped (exit 77) when Xvfb or openbox is not installed;
# scripts/install-deps.sh installs both.
set -uo pipefail
for tool in Xvfb openbox; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed (scripts/install-deps.sh installs it)"
    exit 77
  fi
done
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
server="" wm=""
cleanup() {
  [ -n "$wm" ] && kill "$wm" 2>/dev/null
  [ -n "$server" ] && kill "$server" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# The server picks a free display and writes its number.
Xvfb -displayfd 3 -screen 0 1366x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
server=$!
for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
if [ ! -s "$work/display" ]; then
  echo "Xvfb did not start:"; cat "$work/xvfb.log"; exit 1
fi
export DISPLAY=":$(head -n1 "$work/display")"

# openbox runs the startup command once it manages the screen (frames, the free area).
openbox --config-file "$here/openbox.xml" --startup "touch $work/ready" >"$work/openbox.log" 2>&1 &
wm=$!
for _ in $(seq 200); do [ -e "$work/ready" ] && break; sleep 0.05; done
if [ ! -e "$work/ready" ]; then
  echo "openbox did not start:"; cat "$work/openbox.log"; exit 1
fi

"$@"
