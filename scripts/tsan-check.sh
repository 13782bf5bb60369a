#!/usr/bin/env bash
# Builds with clang and ThreadSanitizer the suites of the pixel conversions in bands over the
# cores, of the kernels they run and of the dispatch queues the bands go through, and runs them:
# a data race between the bands (or in the pool) fails the step.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset tsan
cmake --build --preset tsan
ctest --preset tsan
echo "tsan: the conversions in bands, the kernels and the dispatch queues ran without a data race"
