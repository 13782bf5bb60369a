// Text between host strings and Cocoa strings.
#pragma once

#include <CoreFoundation/CoreFoundation.h>

#include <cstdint>

#include "sdk/REALplugin.h"

class NSString;

// The bytes of a host string, valid while this scope object holds its reference. When the host
// has no lock entry no reference is taken (and none dropped): the bytes then stay valid only as
// long as the caller's own reference, which an argument always has.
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
// A new host string (owned by the caller) of the Cocoa string, or nil for an empty one or nil.
REALstring CFString2RBString(CFStringRef cf);
// A new host string (owned by the caller) of the bytes, or nil. Never lets an exception out:
// one thrown while building is raised as a host exception instead.
REALstring REALBuildUnicodeString(const char* bytes, int64_t count, uint32_t encoding);
