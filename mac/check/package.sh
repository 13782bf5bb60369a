#!/usr/bin/env bash
# Unpacks the plugin package as the host would and checks it: exactly the library and the files
# of the help folder (and their folders) at the paths the host reads, case and all; the library
# has both slices and exports only _REALPluginMain in each; the help is the repository's folder,
# file for file.
#   package.sh PACKAGE HELP_DIR WORK_DIR   (LIPO and NM name the LLVM tools; defaults: the -14 ones)
set -euo pipefail
package="$1" help="$2" work="$3"
lipo="${LIPO:-llvm-lipo-14}" nm="${NM:-llvm-nm-14}"
failures=0
fail() {
  echo "FAILED: $package: $*"
  failures=$((failures + 1))
}

want='OverlayQLX/
OverlayQLX/Build Resources/
OverlayQLX/Build Resources/Mac Universal/
OverlayQLX/Build Resources/Mac Universal/OverlayQLX.dylib
OverlayQLX/IDE Resources/
OverlayQLX/IDE Resources/Help/'
for page in "$help"/*; do
  want+=$'\n'"OverlayQLX/IDE Resources/Help/$(basename "$page")"
done
got=$(unzip -Z1 "$package")
[ "$got" = "$want" ] || fail "holds"$'\n'"$got"$'\n'"instead of"$'\n'"$want"
unzip -tq "$package" >/dev/null || fail "does not pass unzip's test"

rm -rf "$work"
mkdir -p "$work"
unzip -q "$package" -d "$work"
dylib="$work/OverlayQLX/Build Resources/Mac Universal/OverlayQLX.dylib"
if [ -f "$dylib" ]; then
  archs=$("$lipo" -archs "$dylib" | tr ' ' '\n' | sed '/^$/d' | sort | paste -s -d ' ')
  [ "$archs" = "arm64 x86_64" ] || fail "the library's slices are '$archs'"
  for arch in arm64 x86_64; do
    exports=$("$nm" --arch="$arch" --extern-only --defined-only -j "$dylib" | paste -s -d ' ')
    [ "$exports" = "_REALPluginMain" ] || fail "$arch exports '$exports'"
  done
else
  fail "no library at OverlayQLX/Build Resources/Mac Universal/OverlayQLX.dylib"
fi
for page in "$help"/*; do
  name=$(basename "$page")
  cmp -s "$page" "$work/OverlayQLX/IDE Resources/Help/$name" || fail "the help's $name is not $page"
done

if [ "$failures" -ne 0 ]; then exit 1; fi
echo "package $(basename "$package"): the library (slices $archs, export _REALPluginMain in each) and the help ($(ls "$help" | paste -s -d ' ')), at the host's paths, nothing else"
