#!/usr/bin/env bash
# Installs, builds and runs every test, then each fuzz target for a short while.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j 2 "$@"
cd ..
scripts/fuzz.sh "${FUZZ_SECONDS:-30}"
