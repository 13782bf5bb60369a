#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer, runs every
# test, runs every test again built with the message glue's branch for the real OS
# (scripts/apple-glue-check.sh), builds and checks the plugin for the Mac (scripts/mac-check.sh),
# runs every test again on arm64, cross-built and run under the emulator (scripts/arm64-check.sh;
# QLX_ARM64=0 leaves it out), then builds the three fuzz targets with clang in one folder
# (build/fuzz) and runs each for QLX_FUZZ_SECONDS (default 60; 0 skips them). A test that fails,
# a failed Mac check or a fuzzer's finding fails the run; otherwise the last line is the verdict,
# such as "702 tests passed, 3 fuzzers clean".
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake --preset test
cmake --build --preset test
# CTest's own summary ("100% tests passed, 0 tests failed out of N") gives the count for the verdict.
log="build/test/run-tests.log"
ctest --preset test 2>&1 | tee "$log"
tests=$(sed -n 's/^100% tests passed, 0 tests failed out of \([0-9]*\)$/\1/p' "$log")
bash scripts/apple-glue-check.sh

# ThreadSanitizer (clang): the conversions in bands over the cores, their kernels and the
# dispatch queues; a data race fails the run.
bash scripts/tsan-check.sh

bash scripts/mac-check.sh
if [ "${QLX_ARM64:-1}" != 0 ]; then
  bash scripts/arm64-check.sh plain
fi

seconds="${QLX_FUZZ_SECONDS:-60}"
fuzzers=0
if [ "$seconds" -gt 0 ]; then
  export QLX_FUZZ_BUILD="$PWD/build/fuzz"
  for target in strings pictures scenario; do
    echo "fuzz_$target for $seconds seconds"
    sh "tools/fuzz-$target.sh" "$seconds"
    fuzzers=$((fuzzers + 1))
  done
fi

# The verdict, the last line: reached only when every test passed and no fuzzer found anything.
if [ "$seconds" -gt 0 ]; then
  echo "$tests tests passed, $fuzzers fuzzers clean"
else
  echo "$tests tests passed, fuzzers skipped (QLX_FUZZ_SECONDS=0)"
fi
