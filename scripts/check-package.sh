#!/usr/bin/env bash
# Checks the package that scripts/package.sh made: its contents, both menu entries, lintian
# (errors fail, warnings are listed), --version and --help without a display, and a first start
# of the unpacked programs with an empty home that reaches the login and leaves a new office
# folder with data.vhx and the list files.
set -euo pipefail
cd "$(dirname "$0")/.."
debs=(build/*.deb)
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
