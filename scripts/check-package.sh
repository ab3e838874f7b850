#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Checks the package that scripts/package.sh made (or the one named): its contents, both menu
# entries, lintian (errors fail, warnings are listed), the licences of the linked libraries
# (scripts/check-licences.sh, and that it refuses what it must), --version and --help without a
# display, and a first start of the unpacked programs with an empty home that reaches the login
# and leaves a new office folder with data.vhx and the list files.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -gt 0 ]; then
  debs=("$1")
else
  debs=(build/*.deb)
fi
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "expected one package in build/, found: ${debs[*]}"; exit 1; }
deb=${debs[0]}
work=$(mktemp -d /tmp/taxi-package-check.XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "PACKAGE CHECK FAILED: $*"; exit 1; }

echo "== $deb"
dpkg-deb --field "$deb"
dpkg-deb --contents "$deb" > "$work/contents"
cat "$work/contents"
for path in ./usr/lib/taxi/taxi ./usr/lib/taxi/upgrader ./usr/lib/taxi/taxi-reader ./usr/lib/taxi/empty.vhx ./usr/lib/taxi/dypj.frf \
            ./usr/lib/taxi/Readme.txt ./usr/lib/taxi/model.txt ./usr/lib/taxi/mymc.txt ./usr/lib/taxi/ticket.txt \
            './usr/bin/taxi -> ../lib/taxi/taxi' './usr/bin/upgrader -> ../lib/taxi/upgrader' \
            ./usr/share/applications/taxi-office.desktop ./usr/share/applications/taxi-office-upgrader.desktop \
            ./usr/share/icons/hicolor/scalable/apps/taxi-office.svg ./usr/share/doc/taxi-office/copyright; do
  grep -qF -- " $path" "$work/contents" || fail "missing in the package: $path"
done
! grep -q 'makedb' "$work/contents" || fail "a build tool is in the package"
# libpq is loaded at run time, so only the declared dependency brings it.
dpkg-deb --field "$deb" Depends | grep -qw libpq5 || fail "libpq5 is not among the dependencies"
# pg_dump and pg_restore are run as programs for the copies of a server's register.
dpkg-deb --field "$deb" Depends | grep -qw postgresql-client || fail "postgresql-client is not among the dependencies"

root="$work/root"
dpkg -x "$deb" "$root"
echo "== desktop-file-validate"
for entry in "$root"/usr/share/applications/*.desktop; do
  desktop-file-validate "$entry" || fail "menu entry $(basename "$entry")"
  echo "$(basename "$entry"): valid"
done

echo "== lintian"
lintian --allow-root --tag-display-limit 0 "$deb" > "$work/lintian" 2>&1 || true
cat "$work/lintian"
! grep -q '^E:' "$work/lintian" || fail "lintian reports errors"

echo "== licences of the linked libraries"
scripts/check-licences.sh "$root" || fail "a linked library's licence does not go with its program's"
# The check itself: each case gives one package a copyright file of its own (an empty text: none)
# and names what the refusal must say.
whole='Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n\nFiles: *\nCopyright: 2020 someone\nLicense:'
refusal_cases=(
  "libemf2svg1|$whole GPL-3\n|taxi-reader (conveyed under GPL-2) links libemf2svg1, whose licence (GPL-3)"
  "libmdb3|This library is free software; you can redistribute it under the terms of the GNU General Public License as published by the Free Software Foundation, version 3.\n|taxi-reader (conveyed under GPL-2) links libmdb3, whose licence (GPL-3)"
  "libfreexl1|$whole MPL-1.1 or Apache-2.0\n|taxi-reader (conveyed under GPL-2) links libfreexl1, whose licence (MPL-1.1 or Apache-2.0)"
  "libglib2.0-0|$whole LGPL-2.1+ and GPL-3+\n|taxi-reader (conveyed under GPL-2) links libglib2.0-0, whose licence (LGPL-2.1+ and GPL-3+)"
  "libxlsxwriter4|$whole GPL-2\n|taxi (conveyed under GPL-3) links libxlsxwriter4, whose licence (GPL-2)"
  "libsodium23||taxi: libsodium23 has no copyright file"
)
for refusal_case in "${refusal_cases[@]}"; do
  IFS='|' read -r package text expected <<<"$refusal_case"
  docs="$work/docs-$package"
  mkdir "$docs"
  ln -s /usr/share/doc/* "$docs/"
  rm "$docs/$package"
  if [ -n "$text" ]; then
    mkdir "$docs/$package"
    printf "$text" > "$docs/$package/copyright"
  fi
  if LICENCE_DOC_DIR="$docs" scripts/check-licences.sh "$root" > "$work/refusal" 2>&1; then
    cat "$work/refusal"
    fail "the licence check passed with $package's copyright made to say: $text"
  fi
  grep -qF -- "$expected" "$work/refusal" || { cat "$work/refusal"; fail "the licence check did not say: $expected"; }
  echo "refused as it must: $expected"
done

echo "== --version and --help without a display"
for program in taxi upgrader; do
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/$program" --version)
  echo "$out"
  [[ $out == "$program "* ]] || fail "$program --version"
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/$program" --help | grep -q -- '--version' \
    || fail "$program --help"
done

echo "== first start with an empty home"
home="$work/home"
mkdir "$home"
log="$work/taxi.log"
env -i PATH=/usr/bin:/bin HOME="$home" LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen \
    QT_LOGGING_RULES="taxi.startup.info=true" "$root/usr/bin/taxi" > "$log" 2>&1 &
pid=$!
for _ in $(seq 120); do
  grep -q 'login shown' "$log" && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.5
done
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
cat "$log"
grep -q 'login shown' "$log" || fail "taxi did not reach the login"
office="$home/Documents/出租车管理"
for f in data.vhx model.txt mymc.txt ticket.txt; do
  [ -s "$office/$f" ] || fail "no $f in the new office folder $office"
done
cmp -s "$office/data.vhx" "$root/usr/lib/taxi/empty.vhx" || fail "data.vhx is not the packaged empty data file"
ls -l "$office"
echo "package check passed"
