// The object runtime: class objects with a name and a superclass, looked up by name, and class
// methods that other code adds at run time and sends by selector name.
#pragma once

#include <cstddef>
#include <cstdint>

class NSObject;
struct objc_class;
typedef objc_class* Class;
typedef NSObject* id;
typedef const char* SEL;
typedef signed char BOOL;
typedef unsigned long NSUInteger;
typedef long NSInteger;
#define YES ((BOOL)1)
#define NO ((BOOL)0)
#define nil nullptr
#define Nil nullptr

// A class method added at run time: receives the class, the selector and one object argument
// (nil for selectors without an argument) and answers an object or pointer.
typedef void* (*IMP)(Class self, SEL selector, void* argument);

extern "C" {
// Registers a class; a second registration of the same name answers the first class.
Class objc_allocateClassPair(Class superclass, const char* name);
Class objc_getClass(const char* name);
const char* class_getName(Class cls);
Class class_getSuperclass(Class cls);
// Adds or replaces a class method. Answers NO when cls is Nil.
BOOL class_addMethod(Class cls, SEL selector, IMP implementation);
BOOL class_removeMethod(Class cls, SEL selector);
// Whether the class or one of its superclasses answers the class method.
BOOL class_respondsToSelector(Class cls, SEL selector);
// Sends a class method; sending an unknown selector raises NSInvalidArgumentException.
void* objc_msgSendClass(Class cls, SEL selector, void* argument);
const char* object_getClassName(id object);
Class object_getClass(id object);
// Number of objects alive in the process, for reference ledgers.
NSUInteger objc_liveObjectCount(void);
}
