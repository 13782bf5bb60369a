// Text between host strings and Cocoa strings.
#pragma once

#include <cstdint>

#include "sdk/REALplugin.h"

class NSString;
typedef const NSString* CFStringRef;

// The bytes of a host string, valid while this scope object holds its reference.
class rbData {
 public:
  explicit rbData(REALstring s);
  ~rbData();
  rbData(const rbData&) = delete;
  rbData& operator=(const rbData&) = delete;

  REALstring string = nullptr;
  const char* data = nullptr;
  int64_t length = 0;
};

// An autoreleased Cocoa string of the host string, or nil.
NSString* NewNSString(REALstring s);
// A new host string (owned by the caller) of the Cocoa string, or nil for an empty one.
REALstring CFString2RBString(CFStringRef cf);
// A new host string (owned by the caller) of the bytes, or nil.
REALstring REALBuildUnicodeString(const char* bytes, int64_t count, uint32_t encoding);
