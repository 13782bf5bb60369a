// Wrapper objects of the sibling plugins and the instances dictionary they share. A wrapper is
// a host object of a sibling class holding its Cocoa or Core Graphics object in its first data
// word (byte 48); the dictionary maps an object to its wrapper so that all plugins of the
// process hand out one wrapper per object.
#pragma once

#include <cstdint>

#include <CoreFoundation/CoreFoundation.h>
#include <Foundation/Foundation.h>

#include "sdk/QLXWrappers.h"
#include "sdk/REALplugin.h"

// Asks NSException for the siblings' dictionary (GetInstancesDictionaryQLX) and keeps the answer.
void FindInstancesDictionary();

void RegisterInstance(REALobject wrapper, const void* object);
// The registered wrapper or null; no reference is taken.
REALobject FindInstance(const void* object);
void UnregisterInstance(const void* object, REALobject wrapper);
// A wrapper of the class derived from the object's class chain, holding one reference for the
// caller, or null.
REALobject NewNSObjectQLX(NSObject* object, Class requiredClass);

// The wrapper classes that this plugin makes or reads, with how each is treated.
enum class WrapperClass { kNSImage, kCGImage, kNSEvent, kNSMenu, kCGContext, kNSGraphics, kNSException };
enum class WrappedKind { kCocoa, kCGImage, kCGContext };

struct WrapperClassInfo {
  WrapperClass which;
  const char* name;
  WrappedKind kind;
  bool foundAgain;  // looked up in the dictionary before a new wrapper is made
  bool registered;  // a new wrapper is entered into the dictionary
};
const WrapperClassInfo& WrapperClassInfoFor(WrapperClass which);

// A wrapper of the fixed class for the object, holding one reference for the caller, or null
// when the host makes none. The registered wrapper is reused (with one more reference) where
// the class is found again; otherwise a new one receives the object with a reference of the
// matching kind (retain, CGImageRetain, CGContextRetain), the kind tag where it has one, and
// the dictionary entry where the class is registered.
REALobject NewFixedWrapper(WrapperClass which, const void* object);
// The wrapped object of a host object the program handed in, after checking that the object is
// of the wrapper class (or a subclass); null otherwise. No reference is taken.
void* ReadFixedWrapper(REALobject object, WrapperClass which);

// The first data word of a wrapper; only for objects known to be wrappers.
void* WrappedObject(REALobject wrapper);
void SetWrappedObject(REALobject wrapper, const void* object);
