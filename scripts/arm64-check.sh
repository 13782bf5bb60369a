#!/usr/bin/env bash
# The arm64 run: cross-builds everything but the benchmarks for arm64 Linux (Debian's cross
# compiler, against the sysroot of arm64-sysroot.sh) and runs the whole suite under qemu's
# user-mode emulator. A test that fails fails the run.
#   arm64-check.sh [plain|sanitizers]   (default plain; sanitizers: AddressSanitizer and
#                                        UndefinedBehaviorSanitizer, without leak detection,
#                                        which cannot run under the emulator)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-plain}"
case "$build" in
  plain) preset=arm64 ;;
  sanitizers) preset=arm64-test ;;
  *) echo "usage: $0 [plain|sanitizers]" >&2; exit 2 ;;
esac

stage() {
  local name="$1" start=$SECONDS
  shift
  "$@"
  echo "arm64 run ($build build): $name took $((SECONDS - start)) s"
}
bash scripts/deps.sh arm64
stage sysroot bash scripts/arm64-sysroot.sh
stage configure cmake --preset "$preset" >/dev/null
stage build cmake --build --preset "$preset"
stage tests ctest --preset "$preset" -j "$(nproc)"
