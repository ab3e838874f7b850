#!/usr/bin/env bash
# Installs, builds and runs every test; without arguments also makes the package and checks it,
# then runs each fuzz target for a short while (FUZZ_SECONDS, 30 by default).
# Arguments go to ctest (e.g. -R tst_startup) and then only those tests run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
(cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j 2 "$@")
if [ $# -eq 0 ]; then
  scripts/package.sh
  scripts/check-package.sh
  scripts/fuzz.sh "${FUZZ_SECONDS:-30}"
fi
