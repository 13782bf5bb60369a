#!/usr/bin/env bash
# Compiles the plugin's sources with clang for both processors of the real OS, arm64 and x86-64
# Macs, against the frameworks at their real include paths (platform/include, which spells every
# type as the real API does) and tests/porting/darwin (the runtime's C API and what the plugin
# asks the OS about the processor). The C and C++ library headers are this machine's: glibc's
# and the C++ library clang finds here, read for an LP64 target (tests/porting/glibc-lp64). That
# is why the plugin reaches the C library only through functions and never a type's layout.
# hostapi/CocoaGuard.mm, which takes CocoaGuard.cpp's place there, is compiled as Objective-C++
# against Foundation as Objective-C declares it. The message glue's branch for that OS is built
# for each processor and must call exactly the runtime's entries that processor has.
#   compile_for_mac.sh SOURCE_DIR LAYER...   (the plugin's layer folders, as the build read them
#                                            from the layout table: cmake/PluginLayers.cmake)
set -euo pipefail
root="$(cd "$1" && pwd)"
shift
layers=("$@")
[ "${#layers[@]}" -gt 0 ] || { echo "compile_for_mac.sh: no layer of the plugin given"; exit 2; }
clang="${QLX_CLANGXX:-clang++}"
nm="${QLX_LLVM_NM:-llvm-nm}"
porting="$root/tests/porting"
targets=(arm64-apple-macos11 x86_64-apple-macos11)
declare -A entries=(
  [arm64-apple-macos11]="_objc_msgSend _objc_msgSendSuper"
  [x86_64-apple-macos11]="_objc_msgSend _objc_msgSendSuper _objc_msgSendSuper_stret _objc_msgSend_fpret _objc_msgSend_stret"
)

# This machine's C++ and C library headers in the order clang searches them here; clang's own
# headers it finds for each target itself.
resource=$(realpath "$("$clang" -print-resource-dir)/include")
libraries=()
while read -r dir; do
  [ "$(realpath "$dir")" = "$resource" ] || libraries+=(-isystem "$dir")
done < <("$clang" -x c++ -E -v /dev/null -o /dev/null 2>&1 |
  sed -n '/^#include <...> search starts here:/,/^End of search list\./{//!p}' | sed 's/^ *//')
# clang predefines __nonnull for Apple targets, which hides glibc's macro of that name;
# libstdc++ expects glibc's GNU declarations, which g++ asks for on its own.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
printf '"%s"\n' -std=c++20 -Wall -Wextra -Wno-unused-parameter -Werror -nostdinc++ -U__nonnull -D_GNU_SOURCE \
  -isystem "$porting/glibc-lp64" "${libraries[@]}" > "$tmp/libraries"
printf '"%s"\n' -I "$porting/darwin" -I "$root/platform/include" -I "$root" > "$tmp/frameworks"

mapfile -t sources < <(cd "$root" && find "${layers[@]}" -name '*.cpp' ! -name CocoaGuard.cpp | sort)
export clang tmp root
for target in "${targets[@]}"; do
  for source in "${sources[@]}"; do echo "$target $source"; done
done | xargs -P "$(nproc)" -L 1 bash -c '
  log="$tmp/$0-${1//\//_}.log"
  cd "$root" && "$clang" --target="$0" @"$tmp/libraries" @"$tmp/frameworks" -fsyntax-only "$1" > "$log" 2>&1 ||
    echo "$0 $1" >> "$tmp/failed"'
if [ -s "$tmp/failed" ]; then
  while read -r target source; do
    echo "$source does not compile for $target:"
    cat "$tmp/$target-${source//\//_}.log"
  done < "$tmp/failed"
  exit 1
fi

status=0
for target in "${targets[@]}"; do
  "$clang" --target="$target" @"$tmp/libraries" -x objective-c++ -fobjc-exceptions -fsyntax-only \
    -I "$porting/darwin-objc" -I "$porting/darwin" "$root/hostapi/CocoaGuard.mm"
  "$clang" --target="$target" @"$tmp/libraries" @"$tmp/frameworks" -c -o "$tmp/glue-$target.o" \
    "$porting/glue_for_the_real_os.cpp"
  called=$("$nm" -u "$tmp/glue-$target.o" | grep '^_objc_msgSend' | LC_ALL=C sort | xargs)
  if [ "$called" != "${entries[$target]}" ]; then
    echo "$target: the glue calls $called; that runtime has ${entries[$target]}"
    status=1
  fi
  echo "$target: ${#sources[@]} plugin sources and hostapi/CocoaGuard.mm compiled; the glue calls $called"
done
exit $status
