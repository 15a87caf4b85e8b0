#!/usr/bin/env bash
# Soak: random key storms through the whole headless program under
# AddressSanitizer and UndefinedBehaviorSanitizer with leak detection on, in
# parallel, until KEYS keys (default 1000000) have been read by the program.
# Every run must exit with status 0 with no sanitizer report. Prints runs,
# keys read and time; on a failure prints where its record is and exits 1.
#   bash scripts/soak.sh [KEYS]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
cd "$(trendal_root)"
keys="${1:-1000000}"
trendal_setup --test
jobs="$(trendal_jobs 8)"
trendal_build build-asan -DCMAKE_BUILD_TYPE=Debug -DTRENDAL_SANITIZE=ON --target trendal_soak
work="$(mktemp -d /tmp/trendal-soak-XXXXXX)"
share=$(( (keys + jobs - 1) / jobs ))
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="print_stacktrace=1"
start=$(date +%s)
pids=()
for w in $(seq 1 "$jobs"); do
  mkdir -p "$work/$w"
  ./build-asan/trendal_soak --keys "$share" --seed "$w$RANDOM" --dir "$work/$w" \
      --series tests/data/sample.txt >"$work/$w.log" 2>&1 &
  pids+=($!)
done
failed=0
for p in "${pids[@]}"; do wait "$p" || failed=1; done
elapsed=$(( $(date +%s) - start ))
runs=0; read=0; quits=0
for w in $(seq 1 "$jobs"); do
  if grep -q '^runs ' "$work/$w.log"; then
    set -- $(grep '^runs ' "$work/$w.log")
    runs=$((runs + $2)); read=$((read + $4)); quits=$((quits + $6))
  else
    cat "$work/$w.log"
  fi
done
echo "soak: $runs runs, $read keys read ($quits runs ended by the quit confirmation), ${elapsed} s, $jobs workers"
if [ "$failed" -ne 0 ]; then
  echo "soak: FAILED (records under $work)"
  exit 1
fi
rm -rf "$work"
