#!/bin/sh
# Builds the string-conversion fuzzer with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, the whole tree instrumented for coverage) and runs it for the
# given number of seconds (default 60). Findings are written to build/strings-fuzz/findings.
#   tools/fuzz-strings.sh [SECONDS] [extra libFuzzer options...]
set -eu
seconds="${1:-60}"
[ $# -gt 0 ] && shift
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/strings-fuzz"

cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link \
  -DQLX_FUZZ=ON -DQLX_SANITIZE=ON -DQLX_BUILD_TESTS=OFF -DQLX_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target fuzz_strings

corpus="$build/corpus"
findings="$build/findings"
mkdir -p "$corpus" "$findings"
# A few seeds: one per kind of input the fuzzer starts from (encoding index, ready flag, bytes).
printf '\000\000caf\216' >"$corpus/seed-macroman"
printf '\005\001a\360\237\230\200' >"$corpus/seed-utf8"
printf '\001\000\377\376A\000\254\040' >"$corpus/seed-utf16-mark"
printf '\006\000\000\000\376\377\000\001\366\000' >"$corpus/seed-utf32-mark"
printf '\003\001\200\2005' >"$corpus/seed-winlatin1"

cd "$findings"
ASAN_OPTIONS="detect_leaks=1:${ASAN_OPTIONS:-}" UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
  "$build/fuzz/strings/fuzz_strings" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 \
  -artifact_prefix="$findings/" "$@" "$corpus"
