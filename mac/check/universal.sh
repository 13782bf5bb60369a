#!/usr/bin/env bash
# Checks the universal OverlayQLX.dylib as the host and the Mac's loader will see it:
#   - both slices, arm64 and x86_64, and nothing else;
#   - in each slice, exactly one export, _REALPluginMain;
#   - every import bound by two-level namespace to one of the seven libraries, and to the one
#     its declaration belongs to (below), a source the text stubs in STUBS do not share: a name
#     in the wrong stub links here and fails to bind on a Mac;
#   - the load commands name exactly the seven, by their install names, and the file's own
#     name is @rpath/OverlayQLX.dylib;
#   - the build version: platform macos, minimum 11.0; arm64 carries a code signature;
#   - every name the stubs list is imported by a slice, so the stubs say what the plugin uses.
#   universal.sh DYLIB STUBS SOURCE   (SOURCE: the repository, whose headers give each name's
#   library; LIPO, NM, OBJDUMP name the LLVM tools, defaults: the -14 ones; LIBC_INCLUDE the C
#   library's headers, default /usr/include)
set -euo pipefail
dylib="$1" stubs="$2" source="$3"
lipo="${LIPO:-llvm-lipo-14}" nm="${NM:-llvm-nm-14}" objdump="${OBJDUMP:-llvm-objdump-14}"
libcInclude="${LIBC_INCLUDE:-/usr/include}"
# The oldest macOS the plugin loads on; the mac preset and the stub toolchain say the same.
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

# Each import's library, from a source the stubs do not share. First the headers the plugin
# compiles against for the Mac: a framework's umbrella at its real path and the headers it
# names, the C library's additions in platform/include, the runtime's declarations.
declare -A headerLibrary=()
umbrellaHeaders() {
  local umbrella="$source/platform/include/$1/$1.h"
  echo "$umbrella"
  sed -n 's/^#include "\(.*\)"$/\1/p' "$umbrella" | sed "s|^|$source/|"
}
for framework in AppKit Foundation CoreGraphics CoreFoundation; do
  while read -r header; do headerLibrary[$header]=$framework; done < <(umbrellaHeaders "$framework")
done
for header in "$source"/platform/include/*.h "$source"/platform/include/sys/*.h; do headerLibrary[$header]=libSystem; done
for header in "$source"/tests/porting/darwin/objc/*.h; do headerLibrary[$header]=libobjc; done

# A declaration starts a line (a function, or an extern object): its name is the first word
# followed by "(", ";" or "[". Indented lines (class members, inline bodies) and types are not.
declare -A declaredBy=() declaredIn=()
while read -r name header; do
  library=${headerLibrary[$header]}
  [[ " ${declaredBy[$name]:-} " == *" $library "* ]] && continue
  declaredBy[$name]="${declaredBy[$name]:+${declaredBy[$name]} }$library"
  declaredIn[$name]="${declaredIn[$name]:+${declaredIn[$name]} and }${header#"$source/"}"
done < <(awk '
  /^[A-Za-z_]/ && !/^(typedef|struct|class|enum|union|using|namespace|template|static|inline|constexpr|extern "C)[^A-Za-z0-9_]/ &&
  match($0, /[A-Za-z_][A-Za-z0-9_]* *[(;[]/) {
    name = substr($0, RSTART, RLENGTH)
    sub(/ *[(;[]$/, "", name)
    print name, FILENAME
  }' "${!headerLibrary[@]}")

# Then, for the names no header declares, the rules: what the compiler and the C++ library
# make, and the C library's functions as its own headers declare them.
#   a bash pattern of the import's name, its library, why
rules='__Z*                               libc++          a C++ name: the C++ library, and the C++ runtime it re-exports
___cxa_atexit                      libSystem       the C library runs the destructors of statics
___cxa_*                           libc++          the C++ runtime: exceptions and the guards of statics
___gxx_personality_v0              libc++          the C++ runtime: exceptions
___dynamic_cast                    libc++          the C++ runtime
__Unwind_*                         libSystem       the unwinder
___stack_chk_*                     libSystem       the stack protector
dyld_stub_binder                   libSystem       the dynamic loader binds lazy calls through it
___bzero                           libSystem       what clang calls for a zeroing memset on x86-64
___objc_personality_v0             libobjc         the runtime: Objective-C exceptions
_objc_begin_catch                  libobjc         the runtime: Objective-C exceptions
_objc_end_catch                    libobjc         the runtime: Objective-C exceptions
_OBJC_EHTYPE_$_NSException         CoreFoundation  the exception type of NSException, which lives with the class
___CFConstantStringClassReference  CoreFoundation  the class of the constant strings CFSTR lays out'
# The C library's own headers, for its functions: those the plugin's sources include.
libcHeaders=(string.h strings.h stdio.h stdlib.h math.h)

# Prints "LIBRARY WHY" for an imported name, or nothing when no source names its library.
libraryOf() {
  local name="$1" c="${1#_}" pattern library why header
  if [[ "${declaredBy[$c]:-}" == *" "* ]]; then
    echo "several declared by ${declaredBy[$c]// / and } in ${declaredIn[$c]}"
    return
  elif [ -n "${declaredBy[$c]:-}" ]; then
    echo "${declaredBy[$c]} declared in ${declaredIn[$c]}"
    return
  fi
  while read -r pattern library why; do
    # shellcheck disable=SC2053 # the pattern is a pattern
    if [[ "$name" == $pattern ]]; then
      echo "$library by rule: $why"
      return
    fi
  done <<<"$rules"
  for header in "${libcHeaders[@]}"; do
    if [ "$name" != "$c" ] && grep -qE "^extern [^;(]*[ *]$c \(" "$libcInclude/$header"; then
      echo "libSystem declared in the C library's <$header>"
      return
    fi
  done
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
      name=${BASH_REMATCH[1]} from=${BASH_REMATCH[2]}
      echo "$name" >>"$imported"
      perLibrary[$from]=$((${perLibrary[$from]:-0} + 1))
      count=$((count + 1))
      read -r library why <<<"$(libraryOf "$name")"
      if [ -z "$library" ]; then
        fail "$arch: $name (from $from): no header declares it and no rule names its library"
      elif [ "$library" = several ]; then
        fail "$arch: $name (from $from): the headers disagree on its library, $why"
      elif [ "$library" != "$from" ]; then
        fail "$arch: $name is bound to $from, but it is $library's ($why)"
      fi
    else
      fail "$arch: an import not bound to one of the libraries: $line"
    fi
  done < <("$nm" --arch="$arch" -m --undefined-only "$dylib" | sed 's/^ *//')
  summary=""
  for library in "${libraries[@]}"; do summary+=" $library ${perLibrary[$library]:-0},"; done
  echo "$arch: exports _REALPluginMain only; $count imports, each from the library its declaration or rule names:${summary%,}"
  unset perLibrary

  want=$(printf '%s\n' "${installNames[@]}" | sort)
  got=$("$objdump" --macho --arch="$arch" --dylibs-used "$dylib" | sed -n 's/^[[:space:]]*\(.*\) (compatibility version.*/\1/p' |
    grep -v -x "@rpath/OverlayQLX.dylib" | sort)
  [ "$got" = "$want" ] || fail "$arch: the load commands name"$'\n'"$got"$'\n'"instead of"$'\n'"$want"
  id=$("$objdump" --macho --arch="$arch" --dylib-id "$dylib" | tail -n 1)
  [ "$id" = "@rpath/OverlayQLX.dylib" ] || fail "$arch: the file names itself '$id'"
  echo "$arch: loads exactly the $(echo "$want" | wc -l) libraries by their install names; its own name $id"

  headers=$("$objdump" --macho --arch="$arch" --private-headers "$dylib")
  # The headers go in as a here-string: a reader that stops early cannot break a writer's pipe.
  build=$(awk '/cmd LC_BUILD_VERSION/ {on=1} on && /platform|minos|sdk/ {printf "%s %s ", $1, $2} on && /ntools/ {exit}' <<<"$headers")
  [[ "$build" == "platform macos sdk "*" minos $minimum " ]] || fail "$arch: LC_BUILD_VERSION is '$build', not platform macos with minos $minimum"
  if grep -q "cmd LC_VERSION_MIN_MACOSX" <<<"$headers"; then fail "$arch: has the older LC_VERSION_MIN_MACOSX too"; fi
  if [ "$arch" = arm64 ] && ! grep -q "cmd LC_CODE_SIGNATURE" <<<"$headers"; then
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
