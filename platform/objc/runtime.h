// The object runtime: GCC's Objective-C runtime, reached through its C API, and the Foundation
// integer types that every framework header uses.
#pragma once

#include <objc/message.h>
#include <objc/runtime.h>

typedef unsigned long NSUInteger;
typedef long NSInteger;

// As the real OS's headers have them in C++: nil and Nil are nullptr, so that they convert to
// any object pointer.
#undef nil
#undef Nil
#define nil nullptr
#define Nil nullptr
