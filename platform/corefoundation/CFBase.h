// Core Foundation's base types and the generic retain and release. Core Foundation objects are
// the same objects as their Foundation counterparts, so CFRetain and retain move one count.
#pragma once

typedef const void* CFTypeRef;
typedef long CFIndex;
typedef unsigned long CFHashCode;
typedef unsigned char Boolean;
typedef unsigned char UInt8;
typedef unsigned short UInt16;
typedef unsigned int UInt32;
typedef UInt16 UniChar;

// Opaque references, spelled as the real headers spell them: a CFString is the same object as an
// NSString (see NSString.h for how the two are converted).
typedef const struct __CFString* CFStringRef;
typedef struct __CFString* CFMutableStringRef;
typedef const struct __CFAllocator* CFAllocatorRef;

typedef struct {
  CFIndex location;
  CFIndex length;
} CFRange;
inline CFRange CFRangeMake(CFIndex location, CFIndex length) { return CFRange{location, length}; }

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

extern "C" {
// The default allocator is NULL, as on the real OS; no other allocator is modelled.
extern const CFAllocatorRef kCFAllocatorDefault;

// Like the real functions, these do not accept NULL: the process stops with a message, so
// that a caller that forgot to test for NULL is caught.
CFTypeRef CFRetain(CFTypeRef cf);
void CFRelease(CFTypeRef cf);
// Hands the caller's reference to the thread's current autorelease pool.
CFTypeRef CFAutorelease(CFTypeRef cf);
CFIndex CFGetRetainCount(CFTypeRef cf);
}
