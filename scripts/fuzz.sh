#!/usr/bin/env bash
# Fuzzing: builds the libFuzzer targets of fuzz/ with clang (address and
# undefined-behaviour sanitizers) into build-fuzz/ and runs each for SECONDS
# (default 60), all at once, each from its seed corpus fuzz/corpus/<target>/.
# What a run adds to a corpus stays in build-fuzz/corpus/<target>/. When a
# target finds something its input is saved under build-fuzz/findings/, the
# path printed, and the script exits 1.
#   bash scripts/fuzz.sh [SECONDS]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
cd "$(trendal_root)"
root="$PWD"  # absolute: fuzz_options works in a scratch folder of its own
seconds="${1:-60}"
targets=(seriesfile keyscript helpfile printpage options)
trendal_setup --fuzz
jobs="$(trendal_jobs 8)"
trendal_build build-fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTRENDAL_FUZZ=ON \
  --target "${targets[@]/#/fuzz_}"
mkdir -p build-fuzz/findings build-fuzz/logs
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
pids=()
for t in "${targets[@]}"; do
  mkdir -p "build-fuzz/corpus/$t"
  dict=()
  [ -f "fuzz/$t.dict" ] && dict=("-dict=$root/fuzz/$t.dict")
  # -timeout: an input that runs this long is a hang; -close_fd_mask=1: the
  # targets' standard output (--help and the like) is not wanted.
  "$root/build-fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=60 -rss_limit_mb=2048 -close_fd_mask=1 \
      -print_final_stats=1 -artifact_prefix="$root/build-fuzz/findings/$t-" "${dict[@]}" \
      "$root/build-fuzz/corpus/$t" "$root/fuzz/corpus/$t" >"build-fuzz/logs/$t.log" 2>&1 &
  pids+=($!)
done
failed=0
for i in "${!targets[@]}"; do
  t="${targets[$i]}"
  status=0
  wait "${pids[$i]}" || status=$?
  log="build-fuzz/logs/$t.log"
  done_line="$(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -1 || true)"
  execs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
  echo "fuzz_$t: ${execs:-?} runs; ${done_line:-no final line}"
  if [ "$status" -ne 0 ]; then
    failed=1
    found="$(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$log" | tail -1)"
    echo "fuzz_$t: FOUND SOMETHING (status $status): ${found:-see $log}"
    grep -E 'ERROR|fuzz check failed|SUMMARY|runtime error' "$log" | head -5 || true
  fi
done
[ "$failed" -eq 0 ] || { echo "fuzz: findings above; logs in build-fuzz/logs/"; exit 1; }
echo "fuzz: ${#targets[@]} targets, ${seconds} s each, nothing found"
