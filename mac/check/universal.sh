#!/usr/bin/env bash
# Checks the universal OverlayQLX.dylib as the host and the Mac's loader will see it:
#   - both slices, arm64 and x86_64, and nothing else;
#   - in each slice, exactly one export, _REALPluginMain;
#   - every import bound by two-level namespace to one of the seven libraries (the linker took
#     each from a text stub in STUBS, so a name no Mac library has never got this far);
#   - the load commands name exactly those seven, by their install names, and the file's own
#     name is @rpath/OverlayQLX.dylib;
#   - the build version: platform macos, minimum 11.0; arm64 carries a code signature;
#   - every name the stubs list is imported by a slice, so the stubs say what the plugin uses.
#   universal.sh DYLIB STUBS   (LIPO, NM, OBJDUMP name the LLVM tools; defaults: the -14 ones)
set -euo pipefail
dylib="$1" stubs="$2"
lipo="${LIPO:-llvm-lipo-14}" nm="${NM:-llvm-nm-14}" objdump="${OBJDUMP:-llvm-objdump-14}"
minimum=11.0
libraries=(libSystem libobjc libc++ AppKit Foundation CoreGraphics CoreFoundation)
declare -A installNames=(
  [libSystem]=/usr/lib/libSystem.B.dylib
  [libobjc]=/usr/lib/libobjc.A.dylib
  [libc++]=/usr/lib/libc++.1.dylib
  [AppKit]=/System/Library/Frameworks/AppKit.framework/Versions/C/AppKit
  [Foundation]=/System/Library/Frameworks/Foundation.framework/Versions/C/Foundation
  [CoreGraphics]=/System/Library/Frameworks/CoreGraphics.framework/Versions/A/CoreGraphics
  [CoreFoundation]=/System/Library/Frameworks/CoreFoundation.framework/Versions/A/CoreFoundation
)
failures=0
fail() {
  echo "FAILED: $dylib: $*"
  failures=$((failures + 1))
}

archs=$("$lipo" -archs "$dylib" | tr ' ' '\n' | sed '/^$/d' | sort | paste -s -d ' ')
[ "$archs" = "arm64 x86_64" ] || fail "slices are '$archs', not arm64 and x86_64"
echo "slices: $archs"

imported=$(mktemp)
trap 'rm -f "$imported"' EXIT
for arch in arm64 x86_64; do
  exports=$("$nm" --arch="$arch" --extern-only --defined-only -j "$dylib" | tr '\n' ' ')
  [ "$exports" = "_REALPluginMain " ] || fail "$arch: exports '$exports', not _REALPluginMain alone"

  declare -A perLibrary=()
  count=0
  while read -r line; do
    if [[ "$line" =~ ^\(undefined\)\ external\ ([^ ]+)\ \(from\ ([^ ]+)\)$ ]] &&
       [ -n "${installNames[${BASH_REMATCH[2]}]:-}" ]; then
      echo "${BASH_REMATCH[1]}" >>"$imported"
      perLibrary[${BASH_REMATCH[2]}]=$((${perLibrary[${BASH_REMATCH[2]}]:-0} + 1))
      count=$((count + 1))
    else
      fail "$arch: an import not bound to one of the libraries: $line"
    fi
  done < <("$nm" --arch="$arch" -m --undefined-only "$dylib" | sed 's/^ *//')
  summary=""
  for library in "${libraries[@]}"; do summary+=" $library ${perLibrary[$library]:-0},"; done
  echo "$arch: exports _REALPluginMain only; $count imports, each from its library:${summary%,}"
  unset perLibrary

  want=$(printf '%s\n' "${installNames[@]}" | sort)
  got=$("$objdump" --macho --arch="$arch" --dylibs-used "$dylib" | sed -n 's/^[[:space:]]*\(.*\) (compatibility version.*/\1/p' |
    grep -v -x "@rpath/OverlayQLX.dylib" | sort)
  [ "$got" = "$want" ] || fail "$arch: the load commands name"$'\n'"$got"$'\n'"instead of"$'\n'"$want"
  id=$("$objdump" --macho --arch="$arch" --dylib-id "$dylib" | tail -n 1)
  [ "$id" = "@rpath/OverlayQLX.dylib" ] || fail "$arch: the file names itself '$id'"
  echo "$arch: loads exactly the $(echo "$want" | wc -l) libraries by their install names; its own name $id"

  headers=$("$objdump" --macho --arch="$arch" --private-headers "$dylib")
  build=$(echo "$headers" | awk '/cmd LC_BUILD_VERSION/ {on=1} on && /platform|minos|sdk/ {printf "%s %s ", $1, $2} on && /ntools/ {exit}')
  [[ "$build" == "platform macos sdk "*" minos $minimum " ]] || fail "$arch: LC_BUILD_VERSION is '$build', not platform macos with minos $minimum"
  if echo "$headers" | grep -q "cmd LC_VERSION_MIN_MACOSX"; then fail "$arch: has the older LC_VERSION_MIN_MACOSX too"; fi
  if [ "$arch" = arm64 ] && ! echo "$headers" | grep -q "cmd LC_CODE_SIGNATURE"; then
    fail "arm64: no code signature (the OS refuses to run arm64 code without one)"
  fi
  echo "$arch: LC_BUILD_VERSION ${build% }"
done

listed=$(find "$stubs" -name '*.tbd' -exec "$nm" -j {} + | grep -v -e '^$' -e ':$' | sort -u)
unused=$(comm -23 <(echo "$listed") <(sort -u "$imported"))
[ -z "$unused" ] || fail "the stubs list names no slice imports (take them out):"$'\n'"$unused"
echo "stubs: $(echo "$listed" | wc -l) names, each imported by a slice"

if [ "$failures" -ne 0 ]; then exit 1; fi
echo "universal OverlayQLX.dylib: all checks passed"
