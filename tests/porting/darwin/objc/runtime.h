// The real OS runtime's public C API as far as the message glue and the plugin use it, declared
// from its documentation: enough for the glue's branch for that OS and the plugin's sources to
// compile here. Nothing links against it.
#pragma once

#include <stddef.h>
#include <stdint.h>

extern "C" {
typedef struct objc_class* Class;
typedef struct objc_object {
  Class isa;
} * id;
typedef struct objc_selector* SEL;
typedef void (*IMP)(void);
typedef struct objc_ivar* Ivar;
#if defined(__aarch64__)
typedef bool BOOL;
#else
typedef signed char BOOL;
#endif
#define YES ((BOOL)1)
#define NO ((BOOL)0)
#define nil nullptr
#define Nil nullptr

SEL sel_registerName(const char* name);
const char* sel_getName(SEL selector);
Class objc_getClass(const char* name);
Class object_getClass(id object);
const char* object_getClassName(id object);
Class class_getSuperclass(Class cls);
const char* class_getName(Class cls);
BOOL class_addMethod(Class cls, SEL name, IMP imp, const char* types);
IMP class_replaceMethod(Class cls, SEL name, IMP imp, const char* types);
BOOL class_respondsToSelector(Class cls, SEL selector);
Class objc_allocateClassPair(Class superclass, const char* name, size_t extraBytes);
void objc_registerClassPair(Class cls);
void objc_disposeClassPair(Class cls);
BOOL class_addIvar(Class cls, const char* name, size_t size, uint8_t alignment, const char* types);
Ivar class_getInstanceVariable(Class cls, const char* name);
ptrdiff_t ivar_getOffset(Ivar v);
}
