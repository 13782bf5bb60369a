// Core Foundation's base types and the generic retain and release. Core Foundation objects are
// the same objects as their Foundation counterparts, so CFRetain and retain move one count.
#pragma once

#include <cstdint>

typedef const void* CFTypeRef;
typedef long CFIndex;
typedef unsigned char Boolean;
typedef uint8_t UInt8;
typedef uint16_t UInt16;
typedef uint32_t UInt32;
typedef UInt16 UniChar;

typedef const struct __CFAllocator* CFAllocatorRef;
// The default allocator is NULL, as on the real OS; no other allocator is modelled.
inline constexpr CFAllocatorRef kCFAllocatorDefault = nullptr;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

extern "C" {
// Like the real functions, these do not accept NULL: the process stops with a message, so
// that a caller that forgot to test for NULL is caught.
CFTypeRef CFRetain(CFTypeRef cf);
void CFRelease(CFTypeRef cf);
// Hands the caller's reference to the thread's current autorelease pool.
CFTypeRef CFAutorelease(CFTypeRef cf);
CFIndex CFGetRetainCount(CFTypeRef cf);
}
