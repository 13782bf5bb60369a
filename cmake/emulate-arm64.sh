#!/bin/sh
# Runs an arm64 program under qemu's user-mode emulator, with the sysroot as its root for the
# loader and its libraries:
#   emulate-arm64.sh QEMU SYSROOT PROGRAM ARGS...
# The program sees as its own path (argv[0]) a script beside it, PROGRAM.emulated, that runs it
# the same way: a program that executes itself again (a death test in its own process) then
# starts the emulator through that script, since this machine cannot execute arm64 code.
set -eu
qemu="$1" sysroot="$2" program="$(cd "$(dirname "$3")" && pwd)/$(basename "$3")"
shift 3
again="$program.emulated"
if [ ! -x "$again" ]; then
  here="$(cd "$(dirname "$0")" && pwd)/$(basename "$0")"
  made="$(mktemp "$again.XXXXXX")"
  printf '#!/bin/sh\nexec "%s" "%s" "%s" "%s" "$@"\n' "$here" "$qemu" "$sysroot" "$program" >"$made"
  chmod +x "$made"
  mv -f "$made" "$again"
fi
# LeakSanitizer stops the program under the emulator (it needs ptrace); AddressSanitizer and
# UndefinedBehaviorSanitizer work. A later option wins over an earlier one.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
exec "$qemu" -L "$sysroot" -0 "$again" "$program" "$@"
