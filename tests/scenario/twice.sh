#!/bin/sh
# The default scenario, played twice from two directories, prints the same lines and writes the
# same overlay.png into the directory it was started from.
#   twice.sh QLXHOST PLUGIN WORK_DIR
set -eu
qlxhost="$1" plugin="$2" work="$3"
rm -rf "$work"
mkdir -p "$work/first" "$work/second"
(cd "$work/first" && "$qlxhost" --plugin "$plugin" >printed.txt)
(cd "$work/second" && "$qlxhost" --plugin "$plugin" >printed.txt)
test -s "$work/first/overlay.png"
cmp "$work/first/printed.txt" "$work/second/printed.txt"
cmp "$work/first/overlay.png" "$work/second/overlay.png"
grep -q "^screen written to overlay.png (1440 x 900)$" "$work/first/printed.txt"
