// Built-in and sibling classes are installed when the host starts, before the plugin loads.
// The core classes ("Object" and the exception classes) come first; every other file adds its
// installer with QLX_HOST_CLASSES and may look up the core classes by name.
#pragma once

#include <functional>
#include <vector>

namespace simhost {

struct HostClass;

void installCoreClasses();
void addClassInstaller(std::function<void()> installer);
void runClassInstallers();

// Creates and registers a built-in class; the superclass is found by name ("" for none).
HostClass* addBuiltinClass(const char* name, const char* superclassName, size_t dataSize = 64);

struct ClassInstallerRegistrar {
  explicit ClassInstallerRegistrar(std::function<void()> installer) { addClassInstaller(std::move(installer)); }
};

}  // namespace simhost

#define QLX_HOST_CLASSES_CAT2(a, b) a##b
#define QLX_HOST_CLASSES_CAT(a, b) QLX_HOST_CLASSES_CAT2(a, b)
#define QLX_HOST_CLASSES(function) \
  static ::simhost::ClassInstallerRegistrar QLX_HOST_CLASSES_CAT(classInstaller_, __LINE__)(function)
