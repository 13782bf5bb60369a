// glibc's word size for any LP64 target. This machine's glibc headers are written for x86-64
// and read anything else as a 32-bit processor; the check that compiles the plugin for the arm64
// Mac reads them with this in front, so that the C library's integer types are 64-bit there too.
#define __WORDSIZE 64
#define __WORDSIZE_TIME64_COMPAT32 1
#define __SYSCALL_WORDSIZE 64
