#include "hostapi/Wrappers.h"

#include <CoreGraphics/CoreGraphics.h>
#include <Foundation/Foundation.h>

#include <cstdio>
#include <cstring>

#include "hostapi/DebugLog.h"
#include "hostapi/EntryPoints.h"
#include "hostapi/FreeLater.h"
#include "hostapi/Globals.h"

namespace {

// Wrapper class names are "<Cocoa class>QLX" in a buffer of this many bytes, terminator
// included: longer names are cut.
constexpr size_t kWrapperNameSize = 199;

const WrapperClassInfo kWrapperClasses[] = {
    {WrapperClass::kNSImage, "NSImageQLX", WrappedKind::kCocoa, true, true},
    {WrapperClass::kCGImage, "CGImageQLX", WrappedKind::kCGImage, false, false},
    {WrapperClass::kNSEvent, "NSEventQLX", WrappedKind::kCocoa, true, true},
    {WrapperClass::kNSMenu, "NSMenuQLX", WrappedKind::kCocoa, false, false},
    {WrapperClass::kCGContext, "CGContextQLX", WrappedKind::kCGContext, false, false},
    {WrapperClass::kNSGraphics, "NSGraphicsQLX", WrappedKind::kCocoa, false, false},
    {WrapperClass::kNSException, "NSExceptionQLX", WrappedKind::kCocoa, false, false},
};

struct WrapperName {
  char text[kWrapperNameSize];
};

WrapperName WrapperNameFor(Class cls) {
  WrapperName name;
  std::snprintf(name.text, sizeof name.text, "%sQLX", class_getName(cls));
  return name;
}

// A found wrapper handed on carries a reference like a new one; without the lock entry no
// reference can be added, so the found wrapper is not used.
REALobject TakeFoundWrapper(REALobject wrapper) { return wrapper && REALLockObject(wrapper) ? wrapper : nullptr; }

// Enters a new wrapper, which already holds its object, into the shared dictionary. Should
// finding the dictionary raise, the wrapper is dropped (and with it its reference to the object)
// before the exception goes on, so that the caller is not left with a wrapper it never got.
void RegisterNewWrapper(REALobject wrapper, const void* object) {
  REALobject pending = wrapper;
  rbFreeLater dropOnFailure(&pending);
  RegisterInstance(wrapper, object);
  pending = nullptr;
}

REALobject FillNewWrapper(REALobject wrapper, NSObject* object) {
  SetWrappedObject(wrapper, objc_retain(object));
  QLX_DEBUG("RegisterInstance", static_cast<void*>(wrapper), static_cast<void*>(object));
  RegisterNewWrapper(wrapper, object);
  return wrapper;
}

bool IsWrapperOf(REALobject wrapper, const char* className) {
  REALclassRef cls = REALGetClassRef(className);
  return cls && REALObjectIsA(wrapper, cls);
}

}  // namespace

void* WrappedObject(REALobject wrapper) {
  void* object = nullptr;
  std::memcpy(&object, reinterpret_cast<const char*>(wrapper) + kQLXWrappedObjectOffset, sizeof object);
  return object;
}

void SetWrappedObject(REALobject wrapper, const void* object) {
  std::memcpy(reinterpret_cast<char*>(wrapper) + kQLXWrappedObjectOffset, &object, sizeof object);
}

void FindInstancesDictionary() {
  Class exceptionClass = NSException::class_();
  if (objc::sendClass<BOOL>(exceptionClass, OBJC_SEL("respondsToSelector:"), OBJC_SEL("GetInstancesDictionaryQLX"))) {
    instances = objc::sendClass<CFMutableDictionaryRef>(exceptionClass, OBJC_SEL("GetInstancesDictionaryQLX"));
    QLX_DEBUG("GetInstancesDictionaryQLX found.");
  } else {
    QLX_DEBUG("GetInstancesDictionaryQLX is missing!");
  }
}

void RegisterInstance(REALobject wrapper, const void* object) {
  if (!instances) {
    QLX_DEBUG("InitInstances was not called!?");
    FindInstancesDictionary();
  }
  if (!instances) return;
  CFDictionarySetValue(instances, object, wrapper);
  QLX_DEBUG("RegisterInstance", object, static_cast<void*>(wrapper));
}

REALobject FindInstance(const void* object) {
  if (!instances) return nullptr;
  auto* wrapper = static_cast<REALobject>(const_cast<void*>(CFDictionaryGetValue(instances, object)));
  QLX_DEBUG("FindInstance", object, static_cast<void*>(wrapper));
  if (wrapper) QLX_DEBUG("found instance", object, static_cast<void*>(wrapper));
  return wrapper;
}

void UnregisterInstance(const void* object, REALobject wrapper) {
  if (instances && CFDictionaryContainsKey(instances, object) && CFDictionaryGetValue(instances, object) == wrapper) {
    CFDictionaryRemoveValue(instances, object);
  }
  QLX_DEBUG("UnregisterInstance", object);
}

REALobject NewNSObjectQLX(NSObject* object, Class requiredClass) {
  QLX_DEBUG("NewNSObjectQLX", static_cast<void*>(object));
  if (!requiredClass) {
    QLX_DEBUG("NewNSObjectQLX", static_cast<void*>(object));
    if (REALobject found = TakeFoundWrapper(FindInstance(object))) return found;
    Class cls = object ? object->getClass() : Nil;
    QLX_DEBUG("class", static_cast<void*>(cls));
    while (cls) {
      const WrapperName name = WrapperNameFor(cls);
      QLX_DEBUG("try class", name.text);
      if (REALobject wrapper = REALnewInstance(name.text)) return FillNewWrapper(wrapper, object);
      cls = class_getSuperclass(cls);
      QLX_DEBUG("class", static_cast<void*>(cls));
    }
    return nullptr;
  }

  if (!object || !object->isKindOfClass(requiredClass)) return nullptr;
  if (REALobject found = FindInstance(object)) {
    // Reused only when it is a wrapper of the required class or of a subclass of it.
    const WrapperName required = WrapperNameFor(requiredClass);
    QLX_DEBUG("RequiredClassName", required.text);
    const bool fits = IsWrapperOf(found, required.text);
    QLX_DEBUG("REALObjectIsA", fits ? 1 : 0);
    if (fits) {
      if (REALobject taken = TakeFoundWrapper(found)) return taken;
    }
  }
  // From the object's own class towards the root, so that a wrapper class of a subclass wins.
  for (Class cls = object->getClass(); cls; cls = class_getSuperclass(cls)) {
    const WrapperName name = WrapperNameFor(cls);
    QLX_DEBUG("ClassName", name.text);
    if (REALobject wrapper = REALnewInstance(name.text)) return FillNewWrapper(wrapper, object);
  }
  return nullptr;
}

const WrapperClassInfo& WrapperClassInfoFor(WrapperClass which) {
  for (const WrapperClassInfo& info : kWrapperClasses) {
    if (info.which == which) return info;
  }
  return kWrapperClasses[0];
}

REALobject NewFixedWrapper(WrapperClass which, const void* object) {
  const WrapperClassInfo& info = WrapperClassInfoFor(which);
  if (info.foundAgain) {
    if (REALobject found = TakeFoundWrapper(FindInstance(object))) return found;
  }
  REALobject wrapper = REALnewInstance(info.name);
  if (!wrapper) return nullptr;
  void* held = const_cast<void*>(object);
  switch (info.kind) {
    case WrappedKind::kCocoa:
      objc_retain(static_cast<NSObject*>(held));
      break;
    case WrappedKind::kCGImage:
      if (held) CGImageRetain(static_cast<CGImageRef>(held));
      break;
    case WrappedKind::kCGContext:
      if (held) CGContextRetain(static_cast<CGContextRef>(held));
      break;
  }
  SetWrappedObject(wrapper, held);
  if (info.kind != WrappedKind::kCocoa) {
    const uint64_t tag = kQLXCFKindTag;
    std::memcpy(reinterpret_cast<char*>(wrapper) + kQLXKindTagOffset, &tag, sizeof tag);
  }
  if (info.registered) RegisterNewWrapper(wrapper, object);
  return wrapper;
}

void* ReadFixedWrapper(REALobject object, WrapperClass which) {
  if (!object || !IsWrapperOf(object, WrapperClassInfoFor(which).name)) return nullptr;
  return WrappedObject(object);
}
