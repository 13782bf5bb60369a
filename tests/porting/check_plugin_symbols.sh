#!/usr/bin/env bash
# The plugin library links by name only what a build for the real OS would find there: the
# object runtime's functions, the frameworks' C functions and constants (C linkage, the real
# OS's names), and the C and C++ libraries (versioned symbols, and the allocation operators,
# which the sanitizers' runtime interposes without a version) with the sanitizers' hooks. Every
# call of the plugin into AppKit and Foundation is a message and its classes are made at run
# time, so no C++ name of the frameworks may appear.
set -euo pipefail
library="$1"
runtime='^(objc|class|sel|object|ivar|method|protocol|property)_[A-Za-z_]+$'
frameworks='^(CF|CG|NS)[A-Z][A-Za-z0-9]*$|^__CFStringMakeConstantString$|^pthread_main_np$'
toolchain='^(__asan_|__ubsan_|__sanitizer_|__lsan_|_ITM_|__gmon_start__$|__cxa_)'
allocation='^operator (new|delete)(\[\])?\('
# The C library's functions, by what libc exports (the sanitizers' interceptors hide versions).
libc=$(ldconfig -p | awk '/libc\.so\.6 .*x86-64|libc\.so\.6 \(libc6,x86-64/ {print $NF; exit}')
declare -A clib=()
while read -r name; do clib["${name%%@*}"]=1; done < <(nm -D --defined-only "${libc:-/lib/x86_64-linux-gnu/libc.so.6}" | awk '{print $3}')
bad=()
while read -r symbol; do
  case "$symbol" in *@*) continue ;; esac
  if [[ "$symbol" =~ $runtime || "$symbol" =~ $frameworks || "$symbol" =~ $toolchain || -n "${clib[$symbol]:-}" ]]; then
    continue
  fi
  if [[ "$symbol" == _Z* ]]; then
    plain=$(echo "$symbol" | c++filt)
    if [[ "$plain" =~ $allocation ]]; then continue; fi
    bad+=("$plain")
  else
    bad+=("$symbol")
  fi
done < <(nm -D --undefined-only "$library" | awk '{print $2}')
if [ ${#bad[@]} -gt 0 ]; then
  echo "undefined symbols a build for the real OS would not find:"
  printf '  %s\n' "${bad[@]}"
  exit 1
fi
echo "undefined symbols: runtime, framework C functions and C libraries only"
