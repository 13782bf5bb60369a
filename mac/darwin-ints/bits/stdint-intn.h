// The signed exact-width integers as a Mac declares them, in front of glibc's headers for the
// Mac slices: int64_t is long long on the Mac (long in glibc). C++ names depend on it, and clang's
// NEON header for Apple targets knows 64-bit vector elements only as long long.
#ifndef _BITS_STDINT_INTN_H
#define _BITS_STDINT_INTN_H 1

#include <bits/types.h>

typedef __int8_t int8_t;
typedef __int16_t int16_t;
typedef __int32_t int32_t;
typedef long long int64_t;

#endif
