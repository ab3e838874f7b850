#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Installs what is missing, builds, and makes the Debian package for offices: build/*.deb.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
rm -f build/*.deb
(cd build && cpack -G DEB >/dev/null)
ls build/*.deb
