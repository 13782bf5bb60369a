#!/usr/bin/env bash
# Makes the plugin package the host installs: a zip named OverlayQLX.xojo_plugin holding
#   OverlayQLX/Build Resources/Mac Universal/OverlayQLX.dylib   (both Mac slices in one file)
#   OverlayQLX/IDE Resources/Help/index.html and the other pages and pictures of HELP
#                                                                (the class's help)
# and the folders above them, nothing else. Refuses a library that is not a Mac universal file
# with the arm64 and x86_64 slices: the Linux library built against the stand-in never goes in.
#   mac-package.sh DYLIB HELP OUTPUT   (HELP: the help folder, mac/help; it holds index.html,
#                                       which the IDE opens, and no subfolder, which it never reads)
# Uses lipo on a Mac and llvm-lipo here (LIPO names another), and zip on both.
set -euo pipefail
dylib="$1" help="$2" output="$3"
lipo="${LIPO:-$(command -v lipo || command -v llvm-lipo-14 || command -v llvm-lipo || echo lipo)}"

archs=$("$lipo" -archs "$dylib" 2>/dev/null | tr ' ' '\n' | sed '/^$/d' | sort | paste -s -d ' ') || archs=""
if [ "$archs" != "arm64 x86_64" ]; then
  echo "mac-package.sh: $dylib: not a Mac universal library with arm64 and x86_64 (slices: ${archs:-none})" >&2
  exit 1
fi
if [ ! -s "$help/index.html" ]; then
  echo "mac-package.sh: $help: no help folder with an index.html to package" >&2
  exit 1
fi
helpFiles=()
for entry in "$help"/*; do
  if [ ! -f "$entry" ]; then
    echo "mac-package.sh: $entry: the help holds pages and pictures only (the IDE reads no subfolder)" >&2
    exit 1
  fi
  helpFiles+=("$(basename "$entry")")
done

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
binaries="OverlayQLX/Build Resources/Mac Universal"
helpDir="OverlayQLX/IDE Resources/Help"
mkdir -p "$stage/$binaries" "$stage/$helpDir"
cp "$dylib" "$stage/$binaries/OverlayQLX.dylib"
cp "${helpFiles[@]/#/$help/}" "$stage/$helpDir/"
# The same inputs give the same bytes: fixed times, no owners, entries in a fixed order.
find "$stage/OverlayQLX" -exec touch -t 202001010000 {} +
output=$(cd "$(dirname "$output")" && pwd)/$(basename "$output")
rm -f "$output" "$output.tmp"
(cd "$stage" && zip -X -q "$output.tmp" "OverlayQLX/" "OverlayQLX/Build Resources/" "$binaries/" \
  "$binaries/OverlayQLX.dylib" "OverlayQLX/IDE Resources/" "$helpDir/" "${helpFiles[@]/#/$helpDir/}")
mv "$output.tmp" "$output"
echo "packaged $output: $binaries/OverlayQLX.dylib ($archs), $helpDir/ (${helpFiles[*]})"
