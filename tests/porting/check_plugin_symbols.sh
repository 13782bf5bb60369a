#!/usr/bin/env bash
# The plugin library links by name only what a build for the real OS would find there: the
# object runtime's functions, the frameworks' C functions and constants (C linkage, the real
# OS's names), and the C and C++ libraries (versioned symbols, and the allocation operators,
# which the sanitizers' runtime interposes without a version) with the sanitizers' hooks. Every
# call of the plugin into AppKit and Foundation is a message and its classes are made at run
# time, so no C++ name of the frameworks may appear. A C library name is judged by its base
# name, with or without a version: a name that only glibc has fails whatever its version.
set -euo pipefail
library="$1"
runtime='^(objc|class|sel|object|ivar|method|protocol|property)_[A-Za-z_]+$'
frameworks='^k?(CF|CG)[A-Z][A-Za-z0-9]*$|^NS[A-Z][A-Za-z0-9]*$|^__CFStringMakeConstantString$|^pthread_main_np$|^sysctlbyname$'
toolchain='^(__asan_|__ubsan_|__sanitizer_|__lsan_|_ITM_|__gmon_start__$|__cxa_)'
allocation='^operator (new|delete)(\[\])?\('
# The fortified functions that the Mac's C library has too, under the same names.
darwin_fortified='^__(memcpy|memmove|memset|memccpy|strcpy|stpcpy|strncpy|stpncpy|strcat|strncat|strlcpy|strlcat|sprintf|snprintf|vsprintf|vsnprintf)_chk$'
# glibc's names that no Mac has, or has with another meaning: a pattern, then what to use instead.
glibc_only=(
  '^__isoc(99|23)_' 'the standard function: glibc renames the scanf and strtol families to these'
  '^__libc_|^_IO_|^__xpg_' 'the public function: these are glibc internals or its POSIX variants'
  '^__[a-z0-9_]+_chk$' 'no fortification: the Mac has only the string and sprintf families'
  '^__[a-z]+_2$' 'no fortification: glibc checks open and its kin through these'
  '^__errno_location$' 'errno (the Mac names its function __error)'
  '^__assert_fail$' 'no assert in the plugin (the Mac names its function __assert_rtn)'
  '^__ctype_(b|tolower|toupper)_loc$' 'the functions of <ctype.h>, not its glibc macros'
  '^__cxa_thread_atexit_impl$|^__tls_get_addr$' 'no thread_local object with a destructor'
  '^__(f|l)?xstat(64)?$|^__sysv_signal$|^__register_atfork$|^__sched_cpucount$' 'the public function'
  '^(stdin|stdout|stderr|environ|__environ|program_invocation_(short_)?name)$' 'no C library variable (the Mac names its streams __stdinp, __stdoutp and __stderrp)'
  '^(open|openat|creat|fopen|freopen|tmpfile|lseek|pread|pwrite|fseeko|ftello|fgetpos|fsetpos|truncate|ftruncate|mmap|stat|fstat|lstat|fstatat|statfs|fstatfs|statvfs|fstatvfs|readdir|scandir|getrlimit|setrlimit)64$' 'the plain name: the Mac has no large-file variants'
  '^(getauxval|secure_getenv|strchrnul|mempcpy|rawmemchr|memrchr|sched_getcpu|gettid|get_nprocs(_conf)?|sysinfo|malloc_usable_size|mallinfo2?|memalign|pvalloc|error|error_at_line|dl_iterate_phdr|strverscmp|canonicalize_file_name|pthread_[gs]etaffinity_np)$' 'a function both have: this one is a GNU extension'
  '^(qsort_r|strerror_r|basename|pthread_setname_np)$' 'another function: the Mac has this name with other arguments or another meaning'
)

# What to use instead of a name only glibc has; fails for any other name.
glibc_only_instead() {
  local name="$1" i
  [[ "$name" =~ $darwin_fortified ]] && return 1
  for ((i = 0; i < ${#glibc_only[@]}; i += 2)); do
    if [[ "$name" =~ ${glibc_only[i]} ]]; then
      echo "${glibc_only[i + 1]}"
      return 0
    fi
  done
  return 1
}

# The C library's functions, by what libc exports (the sanitizers' interceptors hide versions).
# awk reads the whole list: leaving early would end ldconfig on a broken pipe, which pipefail
# turns into a failure whenever ldconfig has not finished writing by then.
libc=$(ldconfig -p | awk '!found && /libc\.so\.6 .*x86-64|libc\.so\.6 \(libc6,x86-64/ {print $NF; found = 1}')
declare -A clib=()
while read -r name; do clib["${name%%@*}"]=1; done < <(nm -D --defined-only "${libc:-/lib/x86_64-linux-gnu/libc.so.6}" | awk '{print $3}')
bad=()
while read -r symbol; do
  base="${symbol%%@*}"
  if instead=$(glibc_only_instead "$base"); then
    bad+=("$symbol: only glibc has it; use $instead")
    continue
  fi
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
echo "undefined symbols: runtime, framework C functions and C libraries only, none of them glibc's alone"
