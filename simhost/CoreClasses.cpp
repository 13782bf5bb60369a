/*
 * Creates the built-in classes, superclass first, and keeps the list of installers that other
 * files add during static initialisation.
 */
#include <memory>

#include "simhost/ClassInstallers.h"
#include "simhost/HostObject.h"

namespace simhost {

namespace {

std::vector<std::function<void()>>& installers() {
  // Made on first use and never destroyed, since a registrar in another file may run before this
  // file's own statics are set up.
  static auto* list = new std::vector<std::function<void()>>();
  return *list;
}

// The exception classes a program can catch, each a subclass of RuntimeException.
const char* const kExceptionClasses[] = {
    "NilObjectException",   "ThreadAccessingUIException", "UnsupportedOperationException",
    "IllegalCastException", "OutOfMemoryException",       "OutOfBoundsException",
};

}  // namespace

HostClass* addBuiltinClass(const char* name, const char* superclassName, size_t dataSize) {
  auto cls = std::make_unique<HostClass>();
  cls->name = name;
  // The superclass is looked up at once, so it has to be registered before its subclasses.
  cls->superclass = *superclassName ? ClassRegistry::shared().findEvenIfUnavailable(superclassName) : nullptr;
  cls->dataSize = dataSize;
  return ClassRegistry::shared().add(std::move(cls));
}

void installCoreClasses() {
  addBuiltinClass("Object", "");
  HostClass* runtime = addBuiltinClass("RuntimeException", "Object");
  runtime->properties["Message"] = BuiltinProperty{TypeName::String, {}, {}};
  runtime->properties["ErrorNumber"] = BuiltinProperty{TypeName::Integer, {}, {}};
  for (const char* name : kExceptionClasses) addBuiltinClass(name, "RuntimeException");
}

void addClassInstaller(std::function<void()> installer) { installers().push_back(std::move(installer)); }

void runClassInstallers() {
  // Installers run in the order they were added, which is unspecified across files; one may count
  // on the core classes but not on another file's.
  for (auto& installer : installers()) installer();
}

}  // namespace simhost
