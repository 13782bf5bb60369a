#!/bin/sh
# Builds the string-conversion fuzzer (see fuzz/common.sh) and runs it for the given number of
# seconds (default 60). Findings are written to build/strings-fuzz/findings/strings.
#   tools/fuzz-strings.sh [SECONDS] [extra libFuzzer options...]
set -eu
seconds="${1:-60}"
[ $# -gt 0 ] && shift
root="$(cd "$(dirname "$0")/.." && pwd)"
. "$root/fuzz/common.sh"

fuzz_build strings
# A few seeds: one per kind of input the fuzzer starts from (encoding index, ready flag, bytes).
printf '\000\000caf\216' >"$corpus/seed-macroman"
printf '\005\001a\360\237\230\200' >"$corpus/seed-utf8"
printf '\001\000\377\376A\000\254\040' >"$corpus/seed-utf16-mark"
printf '\006\000\000\000\376\377\000\001\366\000' >"$corpus/seed-utf32-mark"
printf '\003\001\200\2005' >"$corpus/seed-winlatin1"
fuzz_run strings 4096 "$seconds" "$@"
