# Shared by the fuzz scripts, sourced after they set $root to the top of the tree. fuzz_build NAME builds the libFuzzer target
# fuzz_NAME with clang (libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer, the whole
# tree instrumented for coverage) in build/NAME-fuzz, or in $QLX_FUZZ_BUILD (one folder may hold
# every target), and sets $corpus and $findings, folders of the target's own inside the build
# folder (corpus/NAME, findings/NAME); the caller writes its seeds into $corpus. fuzz_run NAME MAX_LEN SECONDS
# [extra libFuzzer options...] then runs it, with findings written to $findings. The run prints
# its start, its final statistics and any finding, without the progress lines (-verbosity=1
# among the extra options brings them back).
fuzz_build() {
  build="${QLX_FUZZ_BUILD:-$root/build/$1-fuzz}"
  cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link \
    -DQLX_FUZZ=ON -DQLX_SANITIZE=ON -DQLX_BUILD_TESTS=OFF -DQLX_BUILD_BENCH=OFF >/dev/null
  cmake --build "$build" --target "fuzz_$1"
  corpus="$build/corpus/$1"
  findings="$build/findings/$1"
  mkdir -p "$corpus" "$findings"
}

fuzz_run() {
  name="$1" max_len="$2" seconds="$3"
  shift 3
  cd "$findings"
  ASAN_OPTIONS="detect_leaks=1:${ASAN_OPTIONS:-}" UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
    LSAN_OPTIONS="print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}" \
    "$build/fuzz/$name/fuzz_$name" -max_total_time="$seconds" -max_len="$max_len" -print_final_stats=1 \
    -verbosity=0 -artifact_prefix="$findings/" "$@" "$corpus"
}
