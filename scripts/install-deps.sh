#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Installs what building, running and testing need on Debian 12; quick when all is there.
set -euo pipefail
packages=(
  cmake ninja-build g++ pkg-config sqlite3
  # the fuzz targets: clang with libFuzzer and the sanitizer runtimes
  clang libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite qt6-5compat-dev qt6-svg-dev qt6-image-formats-plugins
  qt6-translations-l10n qt6-tools-dev-tools
  libsqlite3-dev libicu-dev libsodium-dev libjpeg-dev
  libxlsxwriter-dev libminizip-dev libfreexl-dev libquazip1-qt6-dev mdbtools-dev libwmf-dev libemf2svg-dev
  libexpat1-dev
  # the register on a database server: Qt's driver, libpq for the benchmarks' reference, a
  # server (with citext) for the tests and the try-out, pg_dump/pg_restore for its copies, and
  # openssl for the test cluster's CA
  libqt6sql6-psql libpq-dev postgresql postgresql-contrib postgresql-client openssl
  xvfb xauth poppler-utils fonts-arphic-uming fonts-noto-cjk
  # a real window manager for the windows' fit under frames and a taskbar (tst_screenfit_openbox)
  openbox
  # libwmf draws no WMF without these; Debian only recommends them
  fonts-urw-base35
  fcitx5-frontend-qt6
  libreoffice-writer-nogui
  libreoffice-calc-nogui
  # making and checking the package
  dpkg-dev fakeroot file lintian desktop-file-utils
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
