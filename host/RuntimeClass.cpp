/*
 * Builds a class in the order the Objective-C runtime requires: the ivar goes in before
 * registration, as none can be added afterwards.
 */
#include "host/RuntimeClass.h"

namespace runtime_class {

Class MakeClass(Class superclass, const char* name, const char* ivarName, size_t ivarSize, size_t ivarAlignment,
                std::initializer_list<Method> methods) {
  Class cls = objc_allocateClassPair(superclass, name, 0);
  if (!cls) return Nil;
  // class_addIvar takes the alignment as an exponent of two: 8 gives 3.
  unsigned char log2Alignment = 0;
  while ((size_t{1} << log2Alignment) < ivarAlignment) ++log2Alignment;
  if (!class_addIvar(cls, ivarName, ivarSize, log2Alignment, "?")) {
    // Frees the unregistered pair.
    objc_disposeClassPair(cls);
    return Nil;
  }
  for (const Method& m : methods) class_addMethod(cls, sel_registerName(m.selector), m.implementation, m.types);
  objc_registerClassPair(cls);
  return cls;
}

}  // namespace runtime_class
