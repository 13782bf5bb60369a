/*
 * Implements a dictionary keyed by pointer value, held in a C++ hash map inside an Objective-C
 * object. The class is registered at load time, creation builds the map in a new instance, and the
 * accessors reach it through entriesOf, which aborts on NULL. Keys and values are neither retained
 * nor compared by content, so callers must keep what they point to alive.
 */
#include "platform/corefoundation/CFDictionary.h"

#include <unordered_map>

#include "platform/corefoundation/CFPrivate.h"
#include "platform/foundation/NSException.h"
#include "platform/objc/NSObjectPrivate.h"

using runtime_class::Function;

namespace {

struct DictionaryState {
  std::unordered_map<const void*, const void*> entries;
};

constinit const IvarState<DictionaryState> kState("NSCFDictionary");

std::unordered_map<const void*, const void*>& entriesOf(CFDictionaryRef dictionary, const char* function) {
  return kState.of(qlx_cfObject(dictionary, function)).entries;
}

void deallocDictionary(id self, SEL) {
  // The map must be destroyed first, because NSObject's dealloc frees the memory that holds it.
  kState.destroy(self);
  objc::sendSuper<void>(NSObject::class_(), self, OBJC_SEL("dealloc"));
}

Class dictionaryClass() {
  // Looked up once and cached, so the first call must come after the class is registered.
  static const Class cls = objc_getClass("NSCFDictionary");
  return cls;
}

}  // namespace

// Registered with the other framework classes, after the root class.
__attribute__((constructor(102))) static void qlx_registerNSCFDictionary() {
  kState.makeClass(NSObject::class_(), {Function<&deallocDictionary>("dealloc")});
}

extern "C" {

// The allocator and capacity are ignored; the map grows as needed.
CFMutableDictionaryRef CFDictionaryCreateMutable(CFAllocatorRef, CFIndex, const CFDictionaryKeyCallBacks* keyCallBacks,
                                                 const CFDictionaryValueCallBacks* valueCallBacks) {
  if (keyCallBacks || valueCallBacks) {
    NSException::raise("NSInvalidArgumentException",
                       "CFDictionaryCreateMutable: only dictionaries without callbacks are available");
  }
  id dictionary = objc::sendClass<id>(dictionaryClass(), OBJC_SEL("alloc"));
  // alloc does not construct the C++ map, so this must precede any access.
  kState.build(dictionary);
  return reinterpret_cast<CFMutableDictionaryRef>(dictionary);
}

// A null result means a missing key or a stored null; CFDictionaryContainsKey tells them apart.
const void* CFDictionaryGetValue(CFDictionaryRef theDict, const void* key) {
  const auto& entries = entriesOf(theDict, "CFDictionaryGetValue");
  auto entry = entries.find(key);
  return entry != entries.end() ? entry->second : nullptr;
}

Boolean CFDictionaryContainsKey(CFDictionaryRef theDict, const void* key) {
  return entriesOf(theDict, "CFDictionaryContainsKey").count(key) != 0;
}

void CFDictionarySetValue(CFMutableDictionaryRef theDict, const void* key, const void* value) {
  // Adds the key or replaces its value; the old value is not released.
  entriesOf(theDict, "CFDictionarySetValue")[key] = value;
}

void CFDictionaryRemoveValue(CFMutableDictionaryRef theDict, const void* key) {
  entriesOf(theDict, "CFDictionaryRemoveValue").erase(key);
}

CFIndex CFDictionaryGetCount(CFDictionaryRef theDict) {
  return static_cast<CFIndex>(entriesOf(theDict, "CFDictionaryGetCount").size());
}

}  // extern "C"
