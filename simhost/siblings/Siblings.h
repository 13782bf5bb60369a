// The sibling plugins of the family: the wrapper classes that hold a Cocoa or Core Graphics
// object at byte 48, the instances dictionary they share, and the class methods they add to
// NSException. None is loaded until a test loads it, before the plugin (from
// HostConfig::beforeLoad) or at any later moment; once loaded it stays for the process.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/corefoundation/CFDictionary.h"
#include "sdk/QLXWrappers.h"
#include "sdk/REALplugin.h"

class NSException;

namespace simhost {

struct SiblingPlugins {
  // Wrapper classes the siblings register; a class's superclasses need not be loaded with it.
  std::vector<std::string> classes;
  bool instancesDictionary = false;  // adds GetInstancesDictionaryQLX (and makes the dictionary)
  bool prepareExceptions = false;    // adds PrepareNSExceptionQLX
  bool newExceptions = false;        // adds NewNSExceptionQLX: (and registers NSExceptionQLX)

  // Every wrapper class and all three class methods.
  static SiblingPlugins everything();
};

void loadSiblings(const SiblingPlugins& siblings);

// A further wrapper class of a Cocoa class, for tests that need one the family does not have;
// loaded like the others. Its superclass is a sibling class (whose release it inherits) or
// "Object" (then it releases its Cocoa object itself).
void addSiblingWrapperClass(const std::string& name, const std::string& superclass);

// Every wrapper class the siblings can register, loaded or not.
const std::vector<std::string>& siblingWrapperClasses();

// The shared dictionary (object -> wrapper, nothing retained); null until a sibling that
// shares it is loaded. It lives for the whole process.
CFMutableDictionaryRef siblingInstancesDictionary();
// What the siblings' own methods do when they hand a wrapper out: map the object to it.
void siblingRegisterInstance(const void* object, REALobject wrapper);

// How often the plugin sent the class methods.
int prepareNSExceptionCalls();
int newNSExceptionCalls();

// A field of a wrapper object at a position from the start of the host object.
template <class T>
T wrapperField(REALobject wrapper, size_t offset) {
  T value;
  std::memcpy(&value, reinterpret_cast<const char*>(wrapper) + offset, sizeof value);
  return value;
}
template <class T>
void setWrapperField(REALobject wrapper, size_t offset, T value) {
  std::memcpy(reinterpret_cast<char*>(wrapper) + offset, &value, sizeof value);
}

void* wrappedObject(REALobject wrapper);
uint64_t wrapperKindTag(REALobject wrapper);

// The wrapper the sibling's NewNSExceptionQLX: makes holds the Cocoa exception (retained) at
// byte 48 and carries this text as its "Message": the exception's reason, prefixed so that a
// test can tell it from the plugin's own wording.
std::string siblingExceptionMessage(NSException* e);

}  // namespace simhost
