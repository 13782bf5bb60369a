#!/bin/sh
# Builds the picture-reader fuzzer (see fuzz/common.sh) and runs it for the given number of
# seconds (default 60). Findings go to build/pictures-fuzz/findings/pictures.
#   tools/fuzz-pictures.sh [SECONDS] [extra libFuzzer options...]
set -eu
seconds="${1:-60}"
[ $# -gt 0 ] && shift
root="$(cd "$(dirname "$0")/.." && pwd)"
. "$root/fuzz/common.sh"

fuzz_build pictures
# Seeds: a desktop picture, a true-colour gd picture, a palette gd picture.
printf '\000\000\007\005\001\002\000\002\001' >"$corpus/seed-desktop"
printf '\001\000\011\004\003\002\001\000\001\002' >"$corpus/seed-gd"
printf '\001\000\004\004\000\000' >"$corpus/seed-palette"
fuzz_run pictures 256 "$seconds" "$@"
