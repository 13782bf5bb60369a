#!/bin/sh
# Plays an example scenario in a fresh directory, compares what qlxhost prints with the file kept
# beside the example (NAME.expected) and checks pixels of the PNGs it wrote (NAME.pixels).
#   example.sh QLXHOST PLUGIN PNG_PIXELS EXAMPLE.scenario WORK_DIR
set -eu
qlxhost="$1" plugin="$2" pixels="$3" example="$4" work="$5"
base="${example%.scenario}"
rm -rf "$work"
mkdir -p "$work"
cd "$work"
"$qlxhost" --plugin "$plugin" "$example" >printed.txt
diff -u "$base.expected" printed.txt
"$pixels" "$base.pixels"
