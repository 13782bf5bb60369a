#!/bin/sh
# Builds the scenario fuzzer (see fuzz/common.sh) and runs it for the given number of seconds
# (default 60). Findings go to build/scenario-fuzz/findings/scenario.
#   tools/fuzz-scenario.sh [SECONDS] [extra libFuzzer options...]
set -eu
seconds="${1:-60}"
[ $# -gt 0 ] && shift
root="$(cd "$(dirname "$0")/.." && pwd)"
. "$root/fuzz/common.sh"

fuzz_build scenario
# Seeds: the example scenarios, and a dictionary of the language's words.
cp "$root"/examples/*.scenario "$corpus/"
dictionary="$build/scenario.dict"
for word in host app siblings screens desktop window picture fill rect circle gradient draw mask new set get \
  call on move click drag scroll type key debugging screenshot print all none console web desktop cg gd \
  palette alpha immutable file right double shift command option control answer menu close true false nil on off \
  across down ov ov.Show ov.Close ov.Pict ov.Mask ov.Alpha ov.Update ov.UpdateShow ov.SetFocus ov.Move \
  ov.Resize ov.Hide ov.* ov.Draw ov.MouseDown ov.KeyDown ov.menuForEvent OverlayQLX.Debugging 1440x900; do
  printf '"%s"\n' "$word"
done >"$dictionary"
fuzz_run scenario 2048 "$seconds" -dict="$dictionary" "$@"
