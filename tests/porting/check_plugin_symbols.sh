#!/usr/bin/env bash
# The plugin library links by name only what a build for the real OS would find there: the
# object runtime's functions, the frameworks' C functions and constants (C linkage, the real
# OS's names), and the C and C++ libraries (versioned symbols) with the sanitizers' hooks.
# Every AppKit call of the plugin is a message; what is still linked by C++ name until the
# AppKit classes and the plugin's own are made with the runtime API is listed apart (the
# inherited C++ dealloc chain of the plugin's window and view, NSScreen's screens, the C++ base
# of those classes), so that no other C++ name of the stand-in creeps in.
set -euo pipefail
library="$1"
runtime='^(objc|class|sel|object|ivar|method|protocol|property)_[A-Za-z_]+$'
frameworks='^(CF|CG|NS)[A-Z][A-Za-z0-9]*$|^__CFStringMakeConstantString$|^pthread_main_np$'
toolchain='^(__asan_|__ubsan_|__sanitizer_|__lsan_|_ITM_|__gmon_start__$|__cxa_)'
still_cxx='^NS(View|Window)::dealloc\(\)$|^CxxObject::|^qlx_registerCxxClass\(|^operator (new|delete)'
# The C library's functions, by what libc exports (the sanitizers' interceptors hide versions).
libc=$(ldconfig -p | awk '/libc\.so\.6 .*x86-64|libc\.so\.6 \(libc6,x86-64/ {print $NF; exit}')
declare -A clib=()
while read -r name; do clib["${name%%@*}"]=1; done < <(nm -D --defined-only "${libc:-/lib/x86_64-linux-gnu/libc.so.6}" | awk '{print $3}')
bad=()
still=0
while read -r symbol; do
  case "$symbol" in *@*) continue ;; esac
  if [[ "$symbol" =~ $runtime || "$symbol" =~ $frameworks || "$symbol" =~ $toolchain || -n "${clib[$symbol]:-}" ]]; then
    continue
  fi
  if [[ "$symbol" == _Z* ]]; then
    plain=$(echo "$symbol" | c++filt)
    if [[ "$plain" =~ $still_cxx ]]; then still=$((still + 1)); continue; fi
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
echo "undefined symbols: runtime, framework C functions and C libraries only; $still C++ names of framework classes not yet made with the runtime API"
