#include "platform/corefoundation/CFDictionary.h"

#include "platform/foundation/NSException.h"

OBJC_FRAMEWORK_CLASS_IMPLEMENTATION(NSCFDictionary, NSObject)

const void* NSCFDictionary::valueForKey(const void* key, bool* found) const {
  auto entry = entries_.find(key);
  *found = entry != entries_.end();
  return *found ? entry->second : nullptr;
}

namespace {

NSCFDictionary* dictionaryArgument(CFDictionaryRef dictionary, const char* function) {
  return static_cast<NSCFDictionary*>(qlx_cfObject(dictionary, function));
}

}  // namespace

extern "C" {

CFMutableDictionaryRef CFDictionaryCreateMutable(CFAllocatorRef, CFIndex, const CFDictionaryKeyCallBacks* keyCallBacks,
                                                 const CFDictionaryValueCallBacks* valueCallBacks) {
  if (keyCallBacks || valueCallBacks) {
    NSException::raise("NSInvalidArgumentException",
                       "CFDictionaryCreateMutable: only dictionaries without callbacks are available");
  }
  return NSCFDictionary::alloc()->init();
}

const void* CFDictionaryGetValue(CFDictionaryRef theDict, const void* key) {
  bool found = false;
  return dictionaryArgument(theDict, "CFDictionaryGetValue")->valueForKey(key, &found);
}

Boolean CFDictionaryContainsKey(CFDictionaryRef theDict, const void* key) {
  bool found = false;
  dictionaryArgument(theDict, "CFDictionaryContainsKey")->valueForKey(key, &found);
  return found;
}

void CFDictionarySetValue(CFMutableDictionaryRef theDict, const void* key, const void* value) {
  dictionaryArgument(theDict, "CFDictionarySetValue")->setValue(key, value);
}

void CFDictionaryRemoveValue(CFMutableDictionaryRef theDict, const void* key) {
  dictionaryArgument(theDict, "CFDictionaryRemoveValue")->removeValue(key);
}

CFIndex CFDictionaryGetCount(CFDictionaryRef theDict) {
  return static_cast<CFIndex>(dictionaryArgument(theDict, "CFDictionaryGetCount")->count());
}

}  // extern "C"
