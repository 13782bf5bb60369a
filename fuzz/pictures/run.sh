#!/bin/sh
# Builds the picture-reader fuzzer with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, the whole tree instrumented for coverage) and runs it for the
# given number of seconds (default 60). Findings go to build/pictures-fuzz/findings.
#   fuzz/pictures/run.sh [SECONDS] [extra libFuzzer options...]
set -eu
seconds="${1:-60}"
[ $# -gt 0 ] && shift
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${QLX_FUZZ_BUILD:-$root/build/pictures-fuzz}"

cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link \
  -DQLX_FUZZ=ON -DQLX_SANITIZE=ON -DQLX_BUILD_TESTS=OFF -DQLX_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target fuzz_pictures

corpus="$build/corpus"
findings="$build/findings"
mkdir -p "$corpus" "$findings"
# Seeds: a desktop picture, a true-colour gd picture, a palette gd picture.
printf '\000\000\007\005\001\002\000\002\001' >"$corpus/seed-desktop"
printf '\001\000\011\004\003\002\001\000\001\002' >"$corpus/seed-gd"
printf '\001\000\004\004\000\000' >"$corpus/seed-palette"

cd "$findings"
ASAN_OPTIONS="detect_leaks=1:${ASAN_OPTIONS:-}" UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
  "$build/fuzz/pictures/fuzz_pictures" -max_total_time="$seconds" -max_len=256 -print_final_stats=1 \
  -artifact_prefix="$findings/" "$@" "$corpus"
