/*
 * Builds a family of wrapper classes from one table and keeps them unavailable until loadSiblings
 * switches on the ones asked for. Each wrapper holds a native object at a fixed offset, and a
 * destroy hook chosen by the table's Holds value gives that object back; subclasses marked
 * kInherited have no hook and depend on their superclass's. The shared dictionary maps native
 * objects to wrappers without retaining either, so a dying wrapper has to take its own entry out.
 * The class methods added to NSException hand out that dictionary, count calls and make exception
 * wrappers.
 */
#include "simhost/siblings/Siblings.h"

#include <stdexcept>

#include "platform/coregraphics/CoreGraphics.h"
#include "platform/foundation/NSException.h"
#include "simhost/ClassInstallers.h"
#include "simhost/HostObject.h"
#include "simhost/HostString.h"

namespace simhost {

namespace {

// How a wrapper class lets go of what it holds when the host frees it.
enum class Holds { kInherited, kCocoaObject, kCGImage, kCGContext, kGraphics, kException };

// The holds value decides whether the class gets a destroy hook of its own. NSWindowQLX, for
// example, is kInherited and reaches the kCocoaObject release of NSObjectQLX through
// NSResponderQLX.
struct SiblingClassRow {
  const char* name;
  const char* superclass;
  Holds holds;
};

// Superclasses come before their subclasses.
const SiblingClassRow kSiblingClasses[] = {
    {"NSObjectQLX", "Object", Holds::kCocoaObject},
    {"NSResponderQLX", "NSObjectQLX", Holds::kInherited},
    {"NSWindowQLX", "NSResponderQLX", Holds::kInherited},
    {"OverlayNSWindowQLX", "NSWindowQLX", Holds::kInherited},
    {"NSViewQLX", "NSResponderQLX", Holds::kInherited},
    {"OverlayNSViewQLX", "NSViewQLX", Holds::kInherited},
    {"NSImageQLX", "NSObjectQLX", Holds::kInherited},
    {"NSEventQLX", "NSObjectQLX", Holds::kInherited},
    {"NSMenuQLX", "NSObjectQLX", Holds::kInherited},
    {"NSGraphicsQLX", "NSObjectQLX", Holds::kGraphics},
    {"CGImageQLX", "Object", Holds::kCGImage},
    {"CGContextQLX", "Object", Holds::kCGContext},
    {"NSExceptionQLX", "RuntimeException", Holds::kException},
};

// Stays null until loadSiblings is first asked for the dictionary, so its users here test for null
// or, like the class method, are only added once it exists.
CFMutableDictionaryRef sharedInstances = nullptr;
int prepareCalls = 0;
int newExceptionCalls = 0;

// The wrapper leaves the dictionary when the dictionary still maps its object to it.
void leaveInstances(REALobject wrapper) {
  void* object = wrappedObject(wrapper);
  // The entry is removed only if it still names this wrapper. If wrappers A and B held the same
  // object and B was registered last, the entry is B's and must survive the destruction of A.
  if (sharedInstances && object && CFDictionaryGetValue(sharedInstances, object) == wrapper) {
    CFDictionaryRemoveValue(sharedInstances, object);
  }
}

// Runs as the destroy hook. The dictionary entry goes before the native object is released,
// because the release may free the object and its address could then be reused as the key of
// another one.
void releaseWrapped(REALobject wrapper, Holds holds) {
  switch (holds) {
    case Holds::kInherited:
      return;
    case Holds::kCocoaObject:
    case Holds::kException:
      leaveInstances(wrapper);
      objc_release(static_cast<NSObject*>(wrappedObject(wrapper)));
      break;
    case Holds::kCGImage:
      leaveInstances(wrapper);
      if (auto* image = static_cast<CGImageRef>(wrappedObject(wrapper))) CGImageRelease(image);
      break;
    case Holds::kCGContext:
      leaveInstances(wrapper);
      if (auto* context = static_cast<CGContextRef>(wrappedObject(wrapper))) CGContextRelease(context);
      break;
    case Holds::kGraphics:
      // The fields beyond the wrapped context; the context itself goes with NSObjectQLX.
      if (auto* host = wrapperField<REALobject>(wrapper, kQLXGraphicsHostObjectOffset)) unlockObject(host);
      objc_release(wrapperField<NSObject*>(wrapper, kQLXGraphicsFocusObjectOffset));
      // This context is a separate reference from the wrapped object at kQLXWrappedObjectOffset,
      // so it is released here in its own right.
      if (auto* context = wrapperField<CGContextRef>(wrapper, kQLXGraphicsCGContextOffset)) CGContextRelease(context);
      setWrapperField<void*>(wrapper, kQLXGraphicsHostObjectOffset, nullptr);
      setWrapperField<void*>(wrapper, kQLXGraphicsFocusObjectOffset, nullptr);
      setWrapperField<void*>(wrapper, kQLXGraphicsCGContextOffset, nullptr);
      // Returns without touching the wrapped object field: the superclass hook still has to read
      // it to clear the dictionary entry and release the object.
      return;
  }
  // Cleared so that nothing reading the field later finds a pointer whose reference has been given
  // up.
  setWrapperField<void*>(wrapper, kQLXWrappedObjectOffset, nullptr);
}

void addSiblingClass(const char* name, const char* superclass, Holds holds) {
  HostClass* cls = addBuiltinClass(name, superclass);
  cls->kind = HostClass::Kind::Sibling;
  // The class is registered but hidden, so its subclasses can name it as their superclass before
  // it is loaded; makeAvailable lifts this.
  cls->available = false;
  if (holds != Holds::kInherited) cls->onDestroy = [holds](REALobject o) { releaseWrapped(o, holds); };
}

void installSiblingClasses() {
  for (const SiblingClassRow& row : kSiblingClasses) addSiblingClass(row.name, row.superclass, row.holds);
}

QLX_HOST_CLASSES(installSiblingClasses);

// Throws for an unknown name and also for a class of another kind, so a test cannot switch on an
// ordinary host class by mistake.
void makeAvailable(const std::string& name) {
  HostClass* cls = ClassRegistry::shared().findEvenIfUnavailable(name);
  if (!cls || cls->kind != HostClass::Kind::Sibling) {
    throw std::logic_error("simhost: no sibling wrapper class " + name + " (is the host started?)");
  }
  cls->available = true;
}

// Hands out the dictionary without an extra reference. It is never null here, since loadSiblings
// creates the dictionary before adding this method.
CFMutableDictionaryRef getInstancesDictionary(id, SEL) { return sharedInstances; }

void prepareNSException(id, SEL) { ++prepareCalls; }

// Makes the sibling's exception object for a Cocoa exception: one reference for the caller.
REALobject newNSException(id, SEL, NSException* e) {
  // Counted before the object is made, so a call that ends in null counts too.
  ++newExceptionCalls;
  REALobject object = newObject(ClassRegistry::shared().find("NSExceptionQLX"));
  if (!object) return nullptr;
  // This retain is balanced by the kException hook when the wrapper is destroyed. The wrapper is
  // not entered in the shared dictionary here.
  setWrapperField<void*>(object, kQLXWrappedObjectOffset, objc_retain(e));
  const std::string message = siblingExceptionMessage(e);
  sideOf(object).propertyStore["Message"] =
      Value::adoptString(newHostString(message.data(), message.size(), kREALTextEncodingUTF8));
  sideOf(object).propertyStore["ErrorNumber"] = Value(int64_t(0));
  return object;
}

}  // namespace

SiblingPlugins SiblingPlugins::everything() {
  SiblingPlugins all;
  all.classes = siblingWrapperClasses();
  all.instancesDictionary = all.prepareExceptions = all.newExceptions = true;
  return all;
}

// Loading is cumulative: a flag left false takes nothing away that an earlier call added. The
// names are handled first, so an unknown one throws before any class method is added.
void loadSiblings(const SiblingPlugins& siblings) {
  for (const std::string& name : siblings.classes) makeAvailable(name);
  // Class methods go to the metaclass.
  Class exceptionClass = object_getClass(reinterpret_cast<id>(NSException::class_()));
  if (siblings.instancesDictionary) {
    if (!sharedInstances) {
      // Null callbacks make the dictionary compare keys by address and retain neither keys nor
      // values, so an entry does not keep its wrapper alive.
      sharedInstances = CFDictionaryCreateMutable(kCFAllocatorDefault, 0, nullptr, nullptr);
      // Lives for the whole process, outside every ledger.
      reinterpret_cast<NSObject*>(sharedInstances)->makeImmortal();
    }
    class_addMethod(exceptionClass, sel_registerName("GetInstancesDictionaryQLX"), objc::imp(&getInstancesDictionary),
                    "@@:");
  }
  if (siblings.prepareExceptions) {
    class_addMethod(exceptionClass, sel_registerName("PrepareNSExceptionQLX"), objc::imp(&prepareNSException), "@@:");
  }
  if (siblings.newExceptions) {
    // The class has to be available before the method is, because newNSException looks it up with
    // find.
    makeAvailable("NSExceptionQLX");
    class_addMethod(exceptionClass, sel_registerName("NewNSExceptionQLX:"), objc::imp(&newNSException), "@@:");
  }
}

void addSiblingWrapperClass(const std::string& name, const std::string& superclass) {
  HostClass* super = ClassRegistry::shared().findEvenIfUnavailable(superclass);
  if (!super) throw std::logic_error("simhost: no class " + superclass + " (is the host started?)");
  // A sibling superclass already has a hook, its own or inherited, that releases the wrapped
  // object, so the new class adds none. Below any other class it needs the Cocoa release itself.
  // Either way it stays unavailable until loadSiblings names it.
  const bool inherits = super->kind == HostClass::Kind::Sibling;
  addSiblingClass(name.c_str(), superclass.c_str(), inherits ? Holds::kInherited : Holds::kCocoaObject);
}

const std::vector<std::string>& siblingWrapperClasses() {
  // Built once from the table, so the returned reference stays valid; classes added through
  // addSiblingWrapperClass do not appear in it.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (const SiblingClassRow& row : kSiblingClasses) out.push_back(row.name);
    return out;
  }();
  return names;
}

CFMutableDictionaryRef siblingInstancesDictionary() { return sharedInstances; }

void siblingRegisterInstance(const void* object, REALobject wrapper) {
  // Setting replaces an earlier wrapper of the same object, which is why leaveInstances compares
  // before removing. Without a dictionary the call does nothing.
  if (sharedInstances) CFDictionarySetValue(sharedInstances, object, wrapper);
}

int prepareNSExceptionCalls() { return prepareCalls; }
int newNSExceptionCalls() { return newExceptionCalls; }

void* wrappedObject(REALobject wrapper) { return wrapperField<void*>(wrapper, kQLXWrappedObjectOffset); }
uint64_t wrapperKindTag(REALobject wrapper) { return wrapperField<uint64_t>(wrapper, kQLXKindTagOffset); }

std::string siblingExceptionMessage(NSException* e) {
  // A null exception and one without a reason both give "Cocoa exception: (no reason)"; a reason
  // of "bad index" gives "Cocoa exception: bad index".
  NSString* reason = e ? e->reason() : nil;
  return "Cocoa exception: " + (reason ? reason->utf8() : std::string("(no reason)"));
}

}  // namespace simhost
