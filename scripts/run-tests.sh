#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer, runs every
# test, runs every test again built with the message glue's branch for the real OS
# (scripts/apple-glue-check.sh), then builds the three fuzz targets with clang in one folder
# (build/fuzz) and runs each for QLX_FUZZ_SECONDS (default 60; 0 skips them). A test that fails
# or a fuzzer's finding fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake --preset test
cmake --build --preset test
ctest --preset test
bash scripts/apple-glue-check.sh

seconds="${QLX_FUZZ_SECONDS:-60}"
if [ "$seconds" -gt 0 ]; then
  export QLX_FUZZ_BUILD="$PWD/build/fuzz"
  for target in strings pictures scenario; do
    echo "fuzz_$target for $seconds seconds"
    sh "tools/fuzz-$target.sh" "$seconds"
  done
fi
