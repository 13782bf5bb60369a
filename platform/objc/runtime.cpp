/*
 * Keeps classes in one process-wide table by name and sends class messages through them. A send
 * searches the class's own method map, then each superclass in turn, and calls the first
 * implementation found. One mutex covers the table and the method maps; names and superclass links
 * are set at creation and read without it. The live-object count is a separate atomic, so counting
 * takes no lock.
 */
#include "platform/objc/runtime.h"

#include <map>
#include <mutex>
#include <string>

#include "platform/foundation/NSException.h"
#include "platform/objc/NSObject.h"

struct objc_class {
  std::string name;
  Class superclass = Nil;
  std::map<std::string, IMP> classMethods;
};

namespace {

struct ClassTable {
  std::mutex lock;
  std::map<std::string, Class> byName;
};

// The table is never deleted, so code that runs during process exit still finds a valid mutex and
// map.
ClassTable& classes() {
  static ClassTable* table = new ClassTable();
  return *table;
}

std::atomic<NSUInteger> liveObjects{0};

}  // namespace

void objc_noteObjectBorn() { ++liveObjects; }
void objc_noteObjectGone() { --liveObjects; }

extern "C" {

// A name already in the table returns the existing class, and the superclass passed this time is
// ignored.
Class objc_allocateClassPair(Class superclass, const char* name) {
  ClassTable& table = classes();
  std::lock_guard<std::mutex> guard(table.lock);
  auto found = table.byName.find(name);
  if (found != table.byName.end()) return found->second;
  Class cls = new objc_class();
  cls->name = name;
  cls->superclass = superclass;
  table.byName[name] = cls;
  return cls;
}

Class objc_getClass(const char* name) {
  if (!name) return Nil;
  ClassTable& table = classes();
  std::lock_guard<std::mutex> guard(table.lock);
  auto found = table.byName.find(name);
  return found == table.byName.end() ? Nil : found->second;
}

const char* class_getName(Class cls) { return cls ? cls->name.c_str() : "nil"; }

Class class_getSuperclass(Class cls) { return cls ? cls->superclass : Nil; }

BOOL class_addMethod(Class cls, SEL selector, IMP implementation) {
  if (!cls || !selector) return NO;
  std::lock_guard<std::mutex> guard(classes().lock);
  cls->classMethods[selector] = implementation;
  return YES;
}

BOOL class_removeMethod(Class cls, SEL selector) {
  if (!cls || !selector) return NO;
  std::lock_guard<std::mutex> guard(classes().lock);
  // Only the class's own entry goes; an inherited implementation of the same selector answers
  // again afterwards.
  return cls->classMethods.erase(selector) ? YES : NO;
}

// Returns with the mutex released, so an implementation can itself send messages or add methods
// without deadlocking on the non-recursive lock.
static IMP lookUpClassMethod(Class cls, SEL selector) {
  std::lock_guard<std::mutex> guard(classes().lock);
  for (Class c = cls; c; c = c->superclass) {
    auto found = c->classMethods.find(selector);
    if (found != c->classMethods.end()) return found->second;
  }
  return nullptr;
}

BOOL class_respondsToSelector(Class cls, SEL selector) {
  return cls && selector && lookUpClassMethod(cls, selector) ? YES : NO;
}

void* objc_msgSendClass(Class cls, SEL selector, void* argument) {
  if (!cls) return nullptr;
  IMP implementation = lookUpClassMethod(cls, selector);
  if (!implementation) {
    NSException::raise("NSInvalidArgumentException", "+[%s %s]: unrecognized selector sent to class",
                       class_getName(cls), selector);
  }
  return implementation(cls, selector, argument);
}

const char* object_getClassName(id object) { return object ? class_getName(object->getClass()) : "nil"; }

Class object_getClass(id object) { return object ? object->getClass() : Nil; }

NSUInteger objc_liveObjectCount(void) { return liveObjects.load(); }

}  // extern "C"
