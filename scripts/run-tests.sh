#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer, runs every
# test, runs every test again built with the message glue's branch for the real OS
# (scripts/apple-glue-check.sh), runs the conversions in bands and the dispatch queues built with
# ThreadSanitizer (scripts/tsan-check.sh), builds and checks the plugin for the Mac (scripts/mac-check.sh),
# runs every test again on arm64, cross-built and run under the emulator (scripts/arm64-check.sh;
# QLX_ARM64=0 leaves it out), then builds the three fuzz targets with clang in one folder
# (build/fuzz) and runs each for QLX_FUZZ_SECONDS (default 60; 0 leaves them out).
#
# Each stage writes all it prints to build/logs/STAGE.log and shows one line, such as
# "sanitizer suite: 737 passed (453 s)". A stage that fails (a test, a build, a Mac check, a
# fuzzer's finding) shows the end of its log without the progress lines, and the run stops there.
# The last line is the verdict, the tests of every suite counted, such as "tests: 2219 passed,
# 0 failed"; the run exits with 1 when anything failed (a stage that failed outside its tests
# counts as one failure).
#
# A stage is a function of this script, run under `set -e`, that ends with `passed [N [SUMMARY]]`;
# add one with a `stage` line in the list at the bottom.
set -euo pipefail
cd "$(dirname "$0")/.."
logs="$PWD/build/logs"
mkdir -p "$logs"
# LeakSanitizer lists the suppressions each process used when it exits: a block per test program
# and per qlxhost run, and none of them a finding.
export LSAN_OPTIONS="print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

total_passed=0
total_failed=0

# CTest's count of the tests in a log: "P F", from its "N% tests passed, F tests failed out of T";
# nothing when the log has none.
ctest_count() {
  sed -n 's/^[0-9]*% tests passed, \([0-9]*\) tests\{0,1\} failed out of \([0-9]*\)$/\2 \1/p' "$1" |
    tail -n1 | awk '{print $1 - $2, $2}'
}

# Ends a stage: its tests passed (CTest's count in the stage's log, or the number given) and the
# words shown after the stage's name (default "N passed").
passed() {
  local count="${1:-}" summary="${2:-}"
  if [ -z "$count" ]; then
    read -r count _ <<<"$(ctest_count "$stage_log")"
  fi
  echo "${count:-0} ${summary:-${count:-0} passed}" >"$stage_result"
}

# stage NAME FUNCTION: runs the function with its output in build/logs/FUNCTION.log and shows
# "NAME: SUMMARY (SECONDS s)"; when it fails, shows the log's end and the verdict, and stops the run.
stage() {
  local name="$1" function="$2"
  stage_log="$logs/$function.log"
  stage_result="$logs/$function.result"
  rm -f "$stage_result"
  local status=0 start=$SECONDS
  set +e
  (
    set -euo pipefail
    "$function"
  ) >"$stage_log" 2>&1
  status=$?
  set -e
  if [ "$status" -eq 0 ] && [ -s "$stage_result" ]; then
    local count summary
    read -r count summary <"$stage_result"
    total_passed=$((total_passed + count))
    echo "$name: $summary ($((SECONDS - start)) s)"
    return
  fi
  local count="" failed=""
  read -r count failed <<<"$(ctest_count "$stage_log")"
  [ "${failed:-0}" -gt 0 ] || failed=1
  total_passed=$((total_passed + ${count:-0}))
  total_failed=$((total_failed + failed))
  echo "$name: FAILED (exit $status); the whole log is $stage_log, its end without the progress lines:"
  grep -Ev '^ *(\[[0-9]+/[0-9]+\] |Start +[0-9]+: |[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed )' "$stage_log" | tail -n 150
  verdict
  exit 1
}

verdict() { echo "tests: $total_passed passed, $total_failed failed"; }

sanitizer_suite() {
  bash scripts/deps.sh
  cmake --preset test
  cmake --build --preset test
  ctest --preset test
  passed
}

apple_glue() {
  bash scripts/apple-glue-check.sh
  if [ -z "$(ctest_count "$stage_log")" ]; then
    local line
    line=$(tail -n1 "$stage_log")
    passed 0 "${line#apple-glue: }"
  else
    passed
  fi
}

# ThreadSanitizer (clang): the conversions in bands over the cores, their kernels and the
# dispatch queues; a data race fails the stage.
thread_sanitizer() {
  bash scripts/tsan-check.sh
  passed
}

mac_slices() {
  bash scripts/mac-check.sh
  local count
  read -r count _ <<<"$(ctest_count "$stage_log")"
  passed "$count" "arm64 and x86-64 built, joined and packaged, $count checks passed"
}

arm64() {
  bash scripts/arm64-check.sh plain
  local count
  read -r count _ <<<"$(ctest_count "$stage_log")"
  passed "$count" "$count passed under the emulator"
}

fuzzers() {
  export QLX_FUZZ_BUILD="$PWD/build/fuzz"
  for target in strings pictures scenario; do
    echo "fuzz_$target for $QLX_FUZZ_SECONDS seconds"
    sh "tools/fuzz-$target.sh" "$QLX_FUZZ_SECONDS"
  done
  local inputs
  inputs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$stage_log" | awk '{n += $1} END {print n + 0}')
  passed 0 "3 clean, $inputs inputs in $QLX_FUZZ_SECONDS seconds each"
}

stage "sanitizer suite" sanitizer_suite
stage "apple glue" apple_glue
stage "thread sanitizer" thread_sanitizer
stage "Mac slices" mac_slices
if [ "${QLX_ARM64:-1}" != 0 ]; then
  stage "arm64" arm64
else
  echo "arm64: left out (QLX_ARM64=0)"
fi
export QLX_FUZZ_SECONDS="${QLX_FUZZ_SECONDS:-60}"
if [ "$QLX_FUZZ_SECONDS" -gt 0 ]; then
  stage "fuzzers" fuzzers
else
  echo "fuzzers: left out (QLX_FUZZ_SECONDS=0)"
fi
verdict
