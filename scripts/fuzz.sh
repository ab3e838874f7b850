#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Builds the libFuzzer targets in build-fuzz/ (clang, AddressSanitizer, UBSan), replays every
# saved crash input in fuzz/regressions/<target>/, then fuzzes each target for SECONDS
# (default 30). A crash found is copied into fuzz/regressions/<target>/ and the script fails.
# Usage: scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_xlsx fuzz_cellconversion fuzz_rtf fuzz_reporttemplate fuzz_text)

cmake -S . -B build-fuzz -G Ninja -DTAXI_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
lock=(); [ -w /tmp ] && command -v flock >/dev/null && lock=(flock /tmp/taxi-build.lock)
"${lock[@]}" cmake --build build-fuzz -j "$(nproc)" --target "${targets[@]}"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}

# The seed corpus of each target: test fixtures and program files of its kind, and fuzz/seeds.
seeds() {
  case $1 in
    fuzz_xlsx) echo tests/platform/fixtures/typed.xlsx ;;
    fuzz_rtf) echo tests/platform/fixtures/*.rtf ;;
    fuzz_reporttemplate) echo resources/program/*.frf tests/platform/fixtures/list.frf ;;
    fuzz_text) echo resources/program/*.txt ;;
  esac
  [ -d "fuzz/seeds/$1" ] && find "fuzz/seeds/$1" -type f
  true
}

failed=()
mkdir -p build-fuzz/logs
for t in "${targets[@]}"; do
  bin=build-fuzz/bin/$t
  regressions=fuzz/regressions/$t
  corpus=build-fuzz/corpus/$t
  crashes=build-fuzz/crashes/$t # what this run finds, nothing older
  log=build-fuzz/logs/$t.log
  rm -rf "$crashes"
  mkdir -p "$corpus" "$crashes"
  flags=(-timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=2048 "-artifact_prefix=$crashes/")
  [ -f "fuzz/dicts/$t.dict" ] && flags+=("-dict=fuzz/dicts/$t.dict")

  saved=("$regressions"/*)
  if [ -e "${saved[0]}" ]; then
    echo "== $t: replaying ${#saved[@]} saved crash inputs"
    if ! "$bin" "${flags[@]}" "${saved[@]}" >"build-fuzz/logs/$t-replay.log" 2>&1; then
      echo "!! $t: a saved crash input still fails; see build-fuzz/logs/$t-replay.log"
      tail -n 30 "build-fuzz/logs/$t-replay.log"
      failed+=("$t (regression)")
    fi
    rm -rf "$crashes" && mkdir -p "$crashes"
  fi

  for s in $(seeds "$t"); do cp -n "$s" "$corpus/" 2>/dev/null || true; done
  echo "== $t: fuzzing for ${seconds}s"
  if ! "$bin" "${flags[@]}" -max_total_time="$seconds" -print_final_stats=1 "$corpus" >"$log" 2>&1; then
    failed+=("$t")
    tail -n 40 "$log"
    mkdir -p "$regressions"
    for f in "$crashes"/*; do
      [ -e "$f" ] || continue
      cp "$f" "$regressions/"
      echo "!! $t: crash input saved as $regressions/$(basename "$f")"
    done
  fi
  grep -E '^(#[0-9]+.*DONE|stat::number_of_executed_units|stat::average_exec_per_sec|stat::peak_rss_mb)' "$log" || true
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "Fuzzing found faults in: ${failed[*]}"
  exit 1
fi
echo "All fuzz targets ran clean."
