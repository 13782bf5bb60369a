// Calls into the plugin and handler code that the plugin calls, both by parsed declaration,
// through libffi.
#pragma once

#include <functional>
#include <vector>

#include "simhost/Declaration.h"
#include "simhost/Value.h"

namespace simhost {

struct Argument {
  TypeName type;
  Value value;
};

// The value of the type stored at memory; a string or object gets a reference of the Value's
// own (the memory keeps its own).
Value valueAt(TypeName type, const void* memory);
// Writes the value into memory of the type; a string or object is stored with one reference of
// its own. What the memory held before is left alone.
void storeValue(TypeName type, const Value& v, void* memory);

// Calls function with the arguments in order. Strings and objects in the result carry one
// reference for the receiver, which the returned Value takes over.
Value callFunction(void* function, TypeName result, const std::vector<Argument>& arguments);

using Handler = std::function<Value(const std::vector<Value>& arguments)>;

// A C function for the declaration "R (REALobject target, params...)" that checks the target,
// turns the parameters into Values (strings and objects borrowed, so the Values lock their own
// reference) and hands them to handler. A string or object result carries one reference for
// the caller. The closure lives until free is called.
struct HandlerClosure {
  void* code = nullptr;
  std::function<void()> free;
};
HandlerClosure makeHandlerClosure(const Declaration& declaration, REALobject target, Handler handler);

}  // namespace simhost
