#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Drives taxi and upgrader from outside, as a clerk would, with hostile files and broken
# surroundings: unreadable settings, settings named by a relative path, damaged old Access
# files, spreadsheet bombs, crafted pictures and .xls files, a data file that is empty, foreign,
# locked (at the start, at the login, while the vehicle window closes), read-only or on a full
# disk, a data folder that is not there. For every case it prints the message the clerk was shown, the seconds from the
# clerk's last key to that message, the peak memory of the program (its reading child
# included) and of the reading child alone, whether the program went on (or refused to
# start, where it must) and whether data.vhx kept every byte.
#
# Not run by CI: it needs a display server of its own (Xvfb), keys and clicks (xdotool),
# root (a small tmpfs for the disk-full cases, runuser for the file-mode cases) and about
# ten minutes. Debian packages: xvfb xdotool imagemagick sqlite3 python3 time poppler-utils.
#
#   scripts/hostile-check.sh [CASE...]      every case, or those named (see `cases` below)
#
# Build first (scripts/build.sh). The crafted files are made by scripts/hostile-files.py;
# screenshots, logs and the table (table.md) go to build/hostile/. DISPLAY is taken from
# HOSTILE_DISPLAY (:91 when unset); an Xvfb is started there when none answers.
set -uo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
BIN=$ROOT/build/bin
OUT=$ROOT/build/hostile
FILES=$OUT/files
JET=${JET_FIXTURES:-$ROOT/../shared/fixtures/jet}
export DISPLAY=${HOSTILE_DISPLAY:-:91}
export QT_LOGGING_RULES="taxi.message.info=true"
export LANG=C.UTF-8
unset TAXI_SETTINGS XDG_CONFIG_HOME

for tool in Xvfb xdotool import sqlite3 python3 /usr/bin/time pdftotext runuser; do
  command -v "$tool" >/dev/null || { echo "missing: $tool (see the packages in this script's header)" >&2; exit 2; }
done
[ "$(id -u)" = 0 ] || { echo "run as root: the disk-full cases mount a tmpfs" >&2; exit 2; }
[ -x "$BIN/taxi" ] && [ -x "$BIN/upgrader" ] && [ -x "$BIN/taxi-reader" ] || { echo "build first" >&2; exit 2; }

mkdir -p "$OUT" "$FILES"
chmod 755 "$OUT" "$FILES"
XVFB_PID=
if ! xdpyinfo >/dev/null 2>&1 && ! xdotool getdisplaygeometry >/dev/null 2>&1; then
  Xvfb "$DISPLAY" -screen 0 1280x1024x24 -nolisten tcp >"$OUT/xvfb.log" 2>&1 &
  XVFB_PID=$!
  sleep 1
fi
MOUNTS=()
HELPERS=()
cleanup() {
  local pid m
  [ -n "${PROG:-}" ] && kill "$PROG" 2>/dev/null
  for pid in "${HELPERS[@]}"; do kill "$pid" 2>/dev/null; done
  for m in "${MOUNTS[@]}"; do umount "$m" 2>/dev/null; done
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
}
trap cleanup EXIT

# --- crafted files ---------------------------------------------------------------------------

craft() { # KIND NAME [SOURCE]: made once, kept in build/hostile/files
  # Made under a temporary name: a run broken off while making one leaves no half file behind.
  if [ ! -s "$FILES/$2" ]; then
    python3 scripts/hostile-files.py "$1" "$FILES/$2.part" "${3:-}" && mv "$FILES/$2.part" "$FILES/$2" || exit 1
  fi
  chmod 644 "$FILES/$2"
  echo "$FILES/$2"
}

# --- windows, keys and messages ---------------------------------------------------------------

# The visible window of PID whose title matches the regex.
find_window() {
  local w
  for w in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
    [[ $(xdotool getwindowname "$w" 2>/dev/null) =~ $2 ]] && { echo "$w"; return 0; }
  done
  return 1
}

# Waits up to $3 seconds (20) for that window and gives it the keyboard.
wait_window() {
  local i w
  for ((i = 0; i < ${3:-20} * 10; i++)); do
    if w=$(find_window "$1" "$2"); then
      xdotool windowfocus --sync "$w" 2>/dev/null
      sleep 0.3
      echo "$w"
      return 0
    fi
    kill -0 "$1" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

type_text() { xdotool type --delay 8 "$1"; }

# Opens menu number $1 (0: 系统设置, 1: 车辆管理) of the main window and its item number $2.
menu() {
  wait_window "$PROG" '---出租车管理$' >/dev/null || return 1
  xdotool key alt
  sleep 0.3
  local i
  for ((i = 0; i < $1; i++)); do xdotool key Right; done
  xdotool key Down
  for ((i = 0; i < $2; i++)); do xdotool key Down; done
  sleep 0.2
  xdotool key Return
}

# Types a path into the open file dialog (title $1) and takes it.
choose_file() {
  wait_window "$PROG" "$1" >/dev/null || return 1
  type_text "$2"
  sleep 0.5
  CHOSEN_AT=$(now)
  xdotool key Return
  local i
  for ((i = 0; i < 50; i++)); do find_window "$PROG" "$1" >/dev/null || break; sleep 0.1; done
  sleep 0.5
}

# Clicks at a point given as fractions of the window's width and height.
click_in() {
  local w=$1 geometry width height
  geometry=$(xdotool getwindowgeometry --shell "$w") || return 1
  width=$(sed -n 's/^WIDTH=//p' <<<"$geometry")
  height=$(sed -n 's/^HEIGHT=//p' <<<"$geometry")
  # Qt takes a click only after the pointer has entered the window since its last modal dialog.
  xdotool mousemove 0 1023
  sleep 0.3
  xdotool mousemove --window "$w" "$(awk "BEGIN{print int($width*$2)}")" "$(awk "BEGIN{print int($height*$3)}")"
  sleep 0.3
  CLICKED_AT=$(now)
  xdotool click 1
}

messages_so_far() { grep -c 'taxi.message: ' "$CASE/out.log" 2>/dev/null || true; }

# From the clerk's last key: waits (60 s) for the next message box, takes a screenshot, notes
# the seconds and the text, and answers it with Return.
expect_message() {
  local before=$1 started=$2 i text
  for ((i = 0; i < 600; i++)); do
    text=$(grep 'taxi.message: ' "$CASE/out.log" 2>/dev/null | sed -n "$((before + 1))p")
    if [ -n "$text" ]; then
      SECONDS_TO_MESSAGE=$(awk "BEGIN{printf \"%.1f\", $(date +%s.%N) - $started}")
      MESSAGE=${text#*taxi.message: }
      sleep 0.7
      import -window root "$CASE/message.png" 2>/dev/null
      xdotool key Return
      return 0
    fi
    kill -0 "$PROG" 2>/dev/null || { MESSAGE="(program ended without a message)"; return 1; }
    sleep 0.1
  done
  MESSAGE="(no message within 60 s)"
  import -window root "$CASE/timeout.png" 2>/dev/null
  return 1
}

now() { date +%s.%N; }

# --- one case ----------------------------------------------------------------------------------

# A folder with a demonstration data.vhx, its list files and settings with an empty password.
fresh_office() {
  CASE=$OUT/$1
  rm -rf "$CASE"
  mkdir -p "$CASE/data"
  "$BIN/makedb" --demo "$CASE/data/data.vhx" >/dev/null
  cp "$BIN"/model.txt "$BIN"/mymc.txt "$BIN"/ticket.txt "$CASE/data/"
  printf '[General]\nprovince=鲁A\ncompany=济南平安出租汽车公司\nsort=2\n' >"$CASE/settings.ini"
  chmod 600 "$CASE/settings.ini"
  DATA=$CASE/data/data.vhx
  MESSAGE= SECONDS_TO_MESSAGE= OUTCOME= NOTE=
}

# The program's process below PID (time, runuser and env stand between).
program_below() {
  local child
  for child in $(pgrep -P "$1"); do
    if [[ $(readlink "/proc/$child/exe" 2>/dev/null) =~ ^$BIN/(taxi|upgrader)$ ]]; then echo "$child"; return 0; fi
    program_below "$child" && return 0
  done
  return 1
}

# Starts the program under /usr/bin/time; PROG is the program's own process.
start() {
  sha256sum "$DATA" | cut -d' ' -f1 >"$CASE/before.sha"
  (cd "$CASE" && exec /usr/bin/time -v -o "$CASE/time.txt" "$@" >"$CASE/out.log" 2>&1) &
  TIMER=$!
  local i
  PROG=
  for ((i = 0; i < 100; i++)); do
    sleep 0.1
    PROG=$(program_below "$TIMER") && break
  done
  # The reading child is short-lived: its peak is sampled from /proc while the program runs.
  echo 0 >"$CASE/reader.kb"
  (
    max=0
    while kill -0 "$PROG" 2>/dev/null; do
      for child in $(pgrep -x taxi-reader -P "$PROG"); do
        kb=$(awk '/^VmHWM/{print $2}' "/proc/$child/status" 2>/dev/null)
        [ -n "$kb" ] && [ "$kb" -gt "$max" ] && max=$kb && echo "$max" >"$CASE/reader.kb"
      done
      sleep 0.05
    done
  ) &
  SAMPLER=$!
}

login() {
  wait_window "$PROG" '^密码' 30 >/dev/null || return 1
  type_text "$1"
  xdotool key Return
  wait_window "$PROG" '---出租车管理$' 30 >/dev/null
}

# After the message: the program must still run (went_on) or must have ended (refused).
went_on() {
  sleep 2
  if kill -0 "$PROG" 2>/dev/null && find_window "$PROG" . >/dev/null; then OUTCOME="went on"; else OUTCOME="ENDED"; fi
}
refused() {
  local i
  for ((i = 0; i < 50; i++)); do kill -0 "$PROG" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$PROG" 2>/dev/null; then OUTCOME="STILL RUNNING"; else OUTCOME="refused start"; fi
}

finish() {
  kill "$PROG" 2>/dev/null
  wait "$TIMER" 2>/dev/null
  wait "$SAMPLER" 2>/dev/null
  local peak reader unchanged
  peak=$(awk -F': ' '/Maximum resident set size/{printf "%d", $2 / 1024}' "$CASE/time.txt")
  reader=$(awk '{printf "%d", $1 / 1024}' "$CASE/reader.kb")
  [ "$reader" = 0 ] && reader="-"
  if [ "$(sha256sum "$DATA" 2>/dev/null | cut -d' ' -f1)" = "$(cat "$CASE/before.sha")" ]; then unchanged=yes; else unchanged=NO; fi
  # The text after the caption, without the case's folder, short enough for a table.
  local text=${MESSAGE#* | }
  text=${text//$OUT\//}
  text=${text//$FILES\//}
  text=${text//|//}
  text=${text:0:80}
  [ -n "$NOTE" ] && text="$text ($NOTE)"
  printf '| %s | %s | %s | %s | %s | %s | %s |\n' "$(basename "$CASE")" "$text" "${SECONDS_TO_MESSAGE:--}" \
    "$peak" "$reader" "$OUTCOME" "$unchanged" | tee -a "$OUT/table.md"
}

# --- the cases ---------------------------------------------------------------------------------

taxi_in() { start "$BIN/taxi" --settings "$CASE/settings.ini" --folder "$CASE/data" "$@"; }

# Settings that cannot be read, and settings named but not there: no login at all.
case_settings_unreadable() {
  fresh_office settings-unreadable
  chmod -R a+rwX "$CASE"
  chmod 000 "$CASE/settings.ini"
  local t; t=$(now)
  start runuser -u nobody -- env HOME="$CASE" "$BIN/taxi" --settings "$CASE/settings.ini" --folder "$CASE/data"
  expect_message 0 "$t"; refused; finish
}
case_settings_damaged() {
  fresh_office settings-damaged
  head -c 3000 /dev/urandom >"$CASE/settings.ini"
  local t; t=$(now); taxi_in
  expect_message 0 "$t"; refused; finish
}
case_settings_new_by_option() {
  fresh_office settings-new-by-option
  local t; t=$(now)
  start "$BIN/taxi" --settings "$CASE/new.ini" --folder "$CASE/data"
  expect_message 0 "$t"; refused
  [ -e "$CASE/new.ini" ] && NOTE="new.ini made"
  finish
}
case_settings_new_by_environment() {
  fresh_office settings-new-by-environment
  local t; t=$(now)
  start env TAXI_SETTINGS="$CASE/new.ini" "$BIN/taxi" --folder "$CASE/data"
  expect_message 0 "$t"; refused
  [ -e "$CASE/new.ini" ] && NOTE="new.ini made"
  finish
}
# The first start of an installation: the default place, no file yet, an empty password.
case_settings_first_start() {
  fresh_office settings-first-start
  local t; t=$(now)
  start env HOME="$CASE/home" "$BIN/taxi" --folder "$CASE/data"
  if login ""; then
    SECONDS_TO_MESSAGE=$(awk "BEGIN{printf \"%.1f\", $(now) - $t}")
    MESSAGE="main window after an empty password"
    import -window root "$CASE/message.png"
  fi
  NOTE="INI mode $(stat -c %a "$CASE/home/.config/A01234.ini" 2>/dev/null || echo missing)"
  went_on; finish
}
# A password an earlier installation kept in plain text: the right one lets in and becomes a
# digest, the empty one is refused.
case_settings_plain_password() {
  fresh_office settings-plain-password
  printf 'password=abc123\n' >>"$CASE/settings.ini"
  local t; t=$(now); taxi_in
  if login abc123; then
    SECONDS_TO_MESSAGE=$(awk "BEGIN{printf \"%.1f\", $(now) - $t}")
    MESSAGE="main window after the right password"
  fi
  NOTE="stored: $(sed -n 's/^password=\(.\{9\}\).*/\1…/p' "$CASE/settings.ini")"
  went_on; finish
}
case_settings_empty_password_refused() {
  fresh_office settings-empty-password
  printf 'password=abc123\n' >>"$CASE/settings.ini"
  local t; taxi_in
  wait_window "$PROG" '^密码' 30 >/dev/null
  t=$(now); xdotool key Return
  expect_message 0 "$t"; refused; finish
}

# upgrader: the old installation's folder and the new one typed into its two boxes.
upgrade() { # OLD NEW
  local t
  wait_window "$PROG" '导入老版本数据' 30 >/dev/null || return 1
  xdotool key ctrl+a; type_text "$1"; xdotool key Tab ctrl+a; type_text "$2"; xdotool key Tab
  t=$(now); xdotool key space
  expect_message 0 "$t"
}
upgrader_case() { # NAME: the new installation in $CASE/data, the old one in $CASE/old
  fresh_office "$1"
  rm -f "$DATA"; "$BIN/makedb" "$DATA" >/dev/null
  mkdir -p "$CASE/old"
}
case_upgrader_jet() {
  local damage
  for damage in catalog cut noise; do
    upgrader_case "upgrader-jet-$damage"
    cp "$(craft "jet-$damage" "jet-$damage.mdb" "$JET/nwind.mdb")" "$CASE/old/data.vhx"
    start "$BIN/upgrader"
    upgrade "$CASE/old" "$CASE/data"; went_on; finish
  done
}
case_upgrader_same_folder() {
  upgrader_case upgrader-same-folder
  rm -f "$DATA"; "$BIN/makedb" --demo "$DATA" >/dev/null
  start "$BIN/upgrader"
  upgrade "$CASE/data" "$CASE/data"; went_on; finish
}
case_upgrader_not_a_data_file() {
  upgrader_case upgrader-not-a-data-file
  printf '这不是老版本的数据文件\r\n' >"$CASE/old/data.vhx"
  start "$BIN/upgrader"
  upgrade "$CASE/old" "$CASE/data"; went_on; finish
}

# The import window: 车辆管理 → 从Excel导入, 指定EXCEL电子表文件, the file, 开始导入.
import_file() {
  local w t
  menu 1 10
  w=$(wait_window "$PROG" '^从EXCEL导入') || return 1
  click_in "$w" 0.65 0.05  # 指定EXCEL电子表文件
  choose_file '^打开' "$1" || return 1
  w=$(wait_window "$PROG" '^从EXCEL导入') || return 1
  local before windows i
  before=$(messages_so_far)
  windows=$(xdotool search --onlyvisible --pid "$PROG" | wc -l)
  # The first click after the file dialog may be swallowed: click until the import starts.
  for ((i = 0; i < 3; i++)); do
    t=$(now); click_in "$w" 0.65 0.94  # 开始导入
    sleep 0.5
    [ "$(xdotool search --onlyvisible --pid "$PROG" | wc -l)" -gt "$windows" ] && break
    [ "$(messages_so_far)" != "$before" ] && break
  done
  expect_message "$before" "$t"
}
import_case() { # NAME FILE
  fresh_office "$1"
  taxi_in; login ""
  import_file "$2"; went_on; finish
}
case_import_bombs() {
  local kind
  for kind in ${XLSX_KINDS:-column row-number huge-cell huge-shared many-rows rows-past-limit ratio}; do
    import_case "import-xlsx-$kind" "$(craft "xlsx-$kind" "$kind.xlsx")"
  done
  import_case import-xls-crafted "$(craft xls crafted.xls "$ROOT/tests/platform/fixtures/typed.xls")"
}

# The photo window: 车辆管理 → 车辆明细, 车辆照片, 照片文件, the file.
case_photo() {
  local kind w t
  for kind in wmf emf; do
    fresh_office "photo-$kind"
    taxi_in; login ""
    menu 1 1
    w=$(wait_window "$PROG" '^车辆详细情况') || { finish; continue; }
    click_in "$w" 0.07 0.548  # 车辆照片
    w=$(wait_window "$PROG" '^车辆照片') || { finish; continue; }
    click_in "$w" 0.816 0.12  # 照片文件
    local before; before=$(messages_so_far)
    choose_file '^照片文件' "$(craft "$kind" "crafted.$kind")"
    expect_message "$before" "$CHOSEN_AT"; went_on; finish
  done
}

# The data file itself: empty, foreign, locked by another program, read-only.
case_data_empty() {
  fresh_office data-empty
  : >"$DATA"
  local t; t=$(now); taxi_in
  expect_message 0 "$t"; refused; finish
}
case_data_foreign() {
  fresh_office data-not-a-database
  head -c 8192 /dev/urandom >"$DATA"
  local t; t=$(now); taxi_in
  expect_message 0 "$t"; refused; finish
}
# Another program holds a lock: sqlite3 inside BEGIN EXCLUSIVE (no reading either) or, with
# IMMEDIATE, inside a write of its own (reading goes on, writing waits), fed from a pipe.
hold_lock() {
  mkfifo "$CASE/lock.fifo"
  sqlite3 "$DATA" <"$CASE/lock.fifo" >/dev/null 2>&1 &
  HELPERS+=($!)
  LOCKER=$!
  exec 7>"$CASE/lock.fifo"
  echo "BEGIN ${1:-EXCLUSIVE};" >&7
  echo "insert into 收入 (日期, 收入金额) values ('2000-01-01', 1);" >&7
  sleep 0.5
}
release_lock() { exec 7>&-; wait "$LOCKER" 2>/dev/null; }
case_data_locked() {
  fresh_office data-locked
  hold_lock
  local t; t=$(now); taxi_in
  expect_message 0 "$t"; refused; finish
  release_lock
}
# Another program takes the lock while the login dialog waits: the rows of the vehicle shown
# after the login cannot be read. A message, and the main window goes on.
case_data_locked_at_login() {
  fresh_office data-locked-at-login
  taxi_in
  wait_window "$PROG" '^密码' 30 >/dev/null
  hold_lock
  local t; t=$(now); xdotool key Return
  expect_message 0 "$t"; went_on; finish
  release_lock
}
# The vehicle window open on a vehicle, another program holding the lock. With an edit pending,
# closing it cannot store the edit: a message, and the window stays open with what was typed;
# once the lock goes, closing stores it. Without an edit, closing rebuilds the list, whose
# vehicle's rows cannot be read: a message, and the program goes on.
vehicle_window() {
  menu 1 1
  VEHICLE_WINDOW=$(wait_window "$PROG" '^车辆详细情况')
}
case_data_locked_at_vehicle_close() {
  fresh_office data-locked-at-vehicle-close
  taxi_in; login ""
  vehicle_window || { finish; return; }
  local before t plate
  plate=$(sqlite3 "$DATA" "select 车号 from 车辆 order by 车号 desc limit 1")
  click_in "$VEHICLE_WINDOW" 0.205 0.11  # the navigator's edit button
  click_in "$VEHICLE_WINDOW" 0.3 0.193   # 车主姓名
  xdotool key ctrl+a; type_text "王锁定"; xdotool key Tab  # leaving the box puts the name in the record
  hold_lock
  before=$(messages_so_far); t=$(now); xdotool key Escape
  expect_message "$before" "$t"
  sleep 1
  find_window "$PROG" '^车辆详细情况' >/dev/null && NOTE="window kept the edit" || NOTE="WINDOW CLOSED"
  release_lock
  wait_window "$PROG" '^车辆详细情况' >/dev/null && xdotool key Escape
  sleep 2
  [ "$(sqlite3 "$DATA" "select 车主姓名 from 车辆 where 车号 = '$plate'")" = 王锁定 ] \
    && NOTE="$NOTE, stored after the lock went" || NOTE="$NOTE, EDIT LOST"
  went_on; finish
}
case_data_locked_at_vehicle_close_unedited() {
  fresh_office data-locked-at-vehicle-close-unedited
  taxi_in; login ""
  vehicle_window || { finish; return; }
  hold_lock
  local before t
  before=$(messages_so_far); t=$(now); xdotool key Escape
  expect_message "$before" "$t"; went_on; finish
  release_lock
}
case_data_read_only() {
  fresh_office data-read-only
  chmod 755 "$CASE" "$CASE/data"; chmod 644 "$CASE/data"/*; chmod 444 "$DATA"
  chown nobody "$CASE/settings.ini"
  local t; t=$(now)
  start runuser -u nobody -- env HOME="$CASE" "$BIN/taxi" --settings "$CASE/settings.ini" --folder "$CASE/data"
  expect_message 0 "$t"; refused; finish
}

# The settings named by a relative path from the folder the program is started in, the data
# elsewhere (--folder): the password of those settings is asked, and no settings file appears
# in the data folder.
case_settings_relative_with_folder() {
  fresh_office settings-relative-with-folder
  printf 'password=abc123\n' >>"$CASE/settings.ini"
  local t
  start "$BIN/taxi" --settings settings.ini --folder data  # started in $CASE
  wait_window "$PROG" '^密码' 30 >/dev/null
  t=$(now); xdotool key Return  # the empty password
  expect_message 0 "$t"; refused
  [ -e "$CASE/data/settings.ini" ] && NOTE="settings.ini MADE IN data" || NOTE="no settings.ini in data"
  finish
}
# A data folder named but not there (a network drive not connected), by --folder or by the
# settings: refused with a message naming it, nothing made.
case_data_folder_missing() {
  local how
  for how in option setting; do
    fresh_office "data-folder-missing-by-$how"
    local t; t=$(now)
    if [ "$how" = option ]; then
      start "$BIN/taxi" --settings "$CASE/settings.ini" --folder "$CASE/share/data"
    else
      printf 'folder=%s\n' "$CASE/share/data" >>"$CASE/settings.ini"
      start "$BIN/taxi" --settings "$CASE/settings.ini"
    fi
    expect_message 0 "$t"; refused
    [ -e "$CASE/share" ] && NOTE="FOLDER MADE" || NOTE="nothing made"
    finish
  done
}

# A full disk: the data folder on a tmpfs with a few kilobytes left. Today's backup is there
# already, so only the clerk's own write meets the full disk.
full_disk_office() {
  fresh_office "$1"
  mv "$CASE/data" "$CASE/data.made"
  mkdir -p "$CASE/data"
  mount -t tmpfs -o size=$(($(stat -c %s "$CASE/data.made/data.vhx") * 2 / 1024 + 512))k tmpfs "$CASE/data"
  MOUNTS+=("$CASE/data")
  cp -a "$CASE/data.made/." "$CASE/data/"
  mkdir -p "$CASE/data/备份"
  cp "$DATA" "$CASE/data/备份/data-$(date +%F).vhx"
  head -c 100M /dev/zero >"$CASE/data/filler" 2>/dev/null
  rm -f "$CASE/data/filler" && head -c $(($(df --output=avail -B1 "$CASE/data" | tail -1) - 8192)) /dev/zero >"$CASE/data/filler"
}
unmount_office() { umount "$CASE/data" 2>/dev/null; }
case_full_disk_payment() {
  full_disk_office full-disk-fee-payment
  local plate t
  plate=$(sqlite3 "$DATA" "select 车号 from 车辆 order by 车号 limit 1")
  taxi_in; login ""
  menu 1 0
  wait_window "$PROG" '^车辆缴费' >/dev/null
  type_text "${plate#鲁A}"
  xdotool key Tab Down Tab Tab Tab
  type_text 350
  local w before; w=$(find_window "$PROG" '^车辆缴费'); before=$(messages_so_far)
  click_in "$w" 0.9 0.33  # 保存
  expect_message "$before" "$CLICKED_AT"; went_on; finish
  unmount_office
}
case_full_disk_import() {
  full_disk_office full-disk-import
  taxi_in; login ""
  import_file "$(craft xlsx-register register.xlsx 3000)"; went_on; finish
  unmount_office
}

# Restoring (系统设置 → 恢复数据…): the file typed into the dialog, then the messages answered
# with Return (Yes to the question).
restore_file() {
  ASKED_BEFORE=$(messages_so_far)
  menu 0 6
  choose_file '^恢复数据' "$1" || return 1
  expect_message "$ASKED_BEFORE" "$CHOSEN_AT"
}
# After Yes to the question: the outcome, timed from the answer.
restore_outcome() {
  [[ $MESSAGE == *替换当前数据吗* ]] && expect_message "$((ASKED_BEFORE + 1))" "$(now)"
}
# Waits (30 s) for the day's copy after the login.
wait_daily_copy() {
  local i
  for ((i = 0; i < 300; i++)); do [ -s "$CASE/data/备份/data-$(date +%F).vhx" ] && return 0; sleep 0.1; done
  return 1
}
# A payment of 350 yuan for the first taxi through 车辆缴费, 保存: its message in PAID.
pay_first_taxi() {
  local plate w before
  plate=$(sqlite3 "$DATA" "select 车号 from 车辆 order by 车号 limit 1")
  menu 1 0
  wait_window "$PROG" '^车辆缴费' >/dev/null || return 1
  type_text "${plate#鲁A}"
  xdotool key Tab Down Tab Tab Tab
  type_text 350
  w=$(find_window "$PROG" '^车辆缴费'); before=$(messages_so_far)
  click_in "$w" 0.9 0.33  # 保存
  local saved_message=$MESSAGE saved_seconds=$SECONDS_TO_MESSAGE
  expect_message "$before" "$CLICKED_AT"
  PAID=$MESSAGE
  MESSAGE=$saved_message SECONDS_TO_MESSAGE=$saved_seconds
  xdotool key Escape
}
# A register from elsewhere whose catalogue carries code or constraints: refused, or its rows
# read without them; either way a payment afterwards is stored and the register stays whole.
case_restore_crafted() {
  local craft file taxis fees
  for craft in trigger-wipe trigger-ignore not-null endless-view; do
    fresh_office "restore-$craft"
    file=$(craft "register-$craft" "register-$craft.vhx" "$DATA")
    cp "$file" "$CASE/from-elsewhere.vhx"
    taxis=$(sqlite3 "$DATA" "select count(*) from 车辆")
    fees=$(sqlite3 "$DATA" "select count(*) from 买费")
    taxi_in; login ""; wait_daily_copy
    restore_file "$CASE/from-elsewhere.vhx"; restore_outcome
    PAID=
    pay_first_taxi
    NOTE="then ${PAID#* | }: 车辆 $taxis→$(sqlite3 "$DATA" "select count(*) from 车辆"), 买费 $fees→$(sqlite3 "$DATA" "select count(*) from 买费"), code in file $(sqlite3 "$DATA" "select count(*) from sqlite_master where type in ('trigger', 'view')")"
    went_on; finish
  done
}
# Another program holds the write lock while a good copy is restored: a message within 30 s.
case_restore_locked() {
  fresh_office restore-locked
  taxi_in; login ""; wait_daily_copy
  hold_lock IMMEDIATE
  cp "$CASE/data/备份/data-$(date +%F).vhx" "$CASE/good.vhx"  # xdotool types no Chinese reliably
  restore_file "$CASE/good.vhx"; restore_outcome
  went_on
  release_lock
  finish
}
# data.vhx itself, reached through a linked folder.
case_restore_self_through_link() {
  fresh_office restore-self-through-link
  ln -s "$CASE/data" "$CASE/linked"
  taxi_in; login ""; wait_daily_copy
  restore_file "$CASE/linked/data.vhx"; went_on; finish
}
# The clock set back a year: the copies made before are dated up to a year ahead. Today's copy
# is made and kept, so are they.
case_backup_clock_set_back() {
  fresh_office backup-clock-set-back
  mkdir -p "$CASE/data/备份"
  local day
  for ((day = 331; day <= 365; day++)); do cp "$DATA" "$CASE/data/备份/data-$(date -d "+$day days" +%F).vhx"; done
  local t; t=$(now); taxi_in; login ""
  if wait_daily_copy; then
    sleep 2  # pruning follows the copy
    SECONDS_TO_MESSAGE=$(awk "BEGIN{printf \"%.1f\", $(now) - $t}")
  fi
  MESSAGE="today's copy $([ -e "$CASE/data/备份/data-$(date +%F).vhx" ] && echo kept || echo MISSING)"
  NOTE="copies dated ahead: $(ls "$CASE/data/备份" | grep -c "data-$(date -d '+1 year' +%Y)\|data-$(date -d '+11 months' +%Y)") of 35"
  went_on; finish
}
# Parts left by a killed backup of this computer and by another computer two hours ago.
case_backup_leftover_parts() {
  fresh_office backup-leftover-parts
  mkdir -p "$CASE/data/备份"
  local host; host=$(hostname | sed 's/[^A-Za-z0-9_]/_/g')
  head -c 100000 /dev/urandom >"$CASE/data/备份/data-$(date -d yesterday +%F).vhx.$host-1073741800.part"
  head -c 100000 /dev/urandom >"$CASE/data/备份/data-$(date -d yesterday +%F).vhx.OTHER_PC-42.part"
  touch -d '2 hours ago' "$CASE/data/备份/data-$(date -d yesterday +%F).vhx.OTHER_PC-42.part"
  local t; t=$(now); taxi_in; login ""
  if wait_daily_copy; then SECONDS_TO_MESSAGE=$(awk "BEGIN{printf \"%.1f\", $(now) - $t}"); fi
  MESSAGE="parts left: $(ls "$CASE/data/备份" | grep -c '\.part$')"
  went_on; finish
}

# % and _ in the tail-number box are the characters themselves: no demo plate ends in them.
case_tail_number_wildcards() {
  local sign w t
  for sign in % _; do
    fresh_office "tail-number-$([ "$sign" = % ] && echo percent || echo underscore)"
    mkdir -p "$CASE/pdf"
    start env TAXI_PRINT_TO_PDF="$CASE/pdf" "$BIN/taxi" --settings "$CASE/settings.ini" --folder "$CASE/data"
    login ""
    menu 1 7
    w=$(wait_window "$PROG" '^车号尾数查询') || { finish; continue; }
    xdotool key ctrl+a
    type_text "$sign"
    t=$(now)
    xdotool key Tab space  # 查 询
    sleep 1
    SECONDS_TO_MESSAGE=$(awk "BEGIN{printf \"%.1f\", $(now) - $t}")
    import -window root "$CASE/message.png"
    xdotool key Tab space  # 打印
    sleep 3
    local printed; printed=$(pdftotext "$(ls "$CASE"/pdf/*.pdf 2>/dev/null | head -1)" - 2>/dev/null | tr '\n' ' ')
    MESSAGE="printout: ${printed:0:60}"
    grep -q '鲁A' <<<"$printed" && NOTE="PLATES LISTED"
    went_on; finish
  done
}

cases=(settings_unreadable settings_damaged settings_new_by_option settings_new_by_environment settings_first_start
       settings_plain_password settings_empty_password_refused upgrader_jet upgrader_same_folder
       upgrader_not_a_data_file import_bombs photo data_empty data_foreign data_locked data_locked_at_login
       data_locked_at_vehicle_close data_locked_at_vehicle_close_unedited data_read_only
       settings_relative_with_folder data_folder_missing full_disk_payment full_disk_import tail_number_wildcards
       restore_crafted restore_locked restore_self_through_link backup_clock_set_back backup_leftover_parts)
[ $# -gt 0 ] && cases=("$@")

{
  echo "| case | message seen | seconds | peak MB | reader peak MB | program | data.vhx unchanged |"
  echo "|---|---|---|---|---|---|---|"
} | tee "$OUT/table.md"
for c in "${cases[@]}"; do
  "case_$c"
done
echo "table: $OUT/table.md; screenshots: $OUT/*/message.png"
