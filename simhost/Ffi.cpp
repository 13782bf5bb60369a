/*
 * Bridges Values and C functions whose signatures are known only at run time. callFunction goes
 * from host to plugin: it packs the arguments into slots, lets libffi make the call and turns the
 * raw answer into a Value. makeHandlerClosure goes the other way: it makes a C function pointer
 * whose calls land in trampoline, which unpacks the arguments, runs the handler and stores its
 * answer. Both directions map types through ffiType, so the C signature follows from the declared
 * types.
 */
#include "simhost/Ffi.h"

#include <ffi.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "simhost/HostObject.h"
#include "simhost/HostString.h"

namespace simhost {

namespace {

// A Boolean travels as one signed byte, integers and handles as 64 bits, and everything else but
// Double as a pointer. None makes sense for a result only, since C has no void argument.
ffi_type* ffiType(TypeName type) {
  switch (type) {
    case TypeName::None:
      return &ffi_type_void;
    case TypeName::Integer:
    case TypeName::HandleType:
      return &ffi_type_sint64;
    case TypeName::Double:
      return &ffi_type_double;
    case TypeName::Boolean:
      return &ffi_type_sint8;
    case TypeName::String:
    case TypeName::Picture:
    case TypeName::Variant:
    case TypeName::Ptr:
      return &ffi_type_pointer;
  }
  return &ffi_type_void;
}

// Storage for one argument value, whatever its type.
union Slot {
  int64_t integer;
  double real;
  int8_t boolean;
  void* pointer;
};

// Takes no reference: string and object pointers are borrowed from the Argument, which must
// outlive the call.
Slot slotFor(const Argument& a) {
  Slot s{};
  switch (a.type) {
    case TypeName::Integer:
    case TypeName::HandleType:
      s.integer = a.value.integer();
      break;
    case TypeName::Double:
      s.real = a.value.real();
      break;
    case TypeName::Boolean:
      s.boolean = a.value.booleanByte();
      break;
    case TypeName::String:
      s.pointer = a.value.hostString();
      break;
    case TypeName::Picture:
    case TypeName::Variant:
      s.pointer = a.value.object();
      break;
    case TypeName::Ptr:
      s.pointer = reinterpret_cast<void*>(a.value.integer());
      break;
    case TypeName::None:
      break;
  }
  return s;
}

// Unlike valueAt, this adopts strings and objects: the called function has already given the
// receiver a reference, and locking again would leak it.
Value valueFromResult(TypeName type, const void* result) {
  switch (type) {
    case TypeName::None:
      return Value();
    case TypeName::Integer:
    case TypeName::HandleType:
      return Value(*static_cast<const int64_t*>(result));
    case TypeName::Double:
      return Value(*static_cast<const double*>(result));
    case TypeName::Boolean:
      // libffi widens a result smaller than a register to a whole ffi_sarg, so all of it is read
      // and then cut back to the byte.
      return Value::BoolByte(static_cast<int8_t>(*static_cast<const ffi_sarg*>(result)));
    case TypeName::String:
      return Value::adoptString(*static_cast<REALstring const*>(result));
    case TypeName::Picture:
    case TypeName::Variant:
      return Value::adoptObject(*static_cast<REALobject const*>(result));
    case TypeName::Ptr:
      return Value(static_cast<int64_t>(reinterpret_cast<intptr_t>(*static_cast<void* const*>(result))));
  }
  return Value();
}

// The closure keeps pointers to cif and to this record, and cif keeps one to the buffer of types.
// So the record stays at one heap address, and types must not change once ffi_prep_cif has run.
struct ClosureData {
  ffi_cif cif;
  std::vector<ffi_type*> types;
  Declaration declaration;
  REALobject target;
  Handler handler;
  ffi_closure* closure = nullptr;
};

void trampoline(ffi_cif*, void* result, void** arguments, void* userData) {
  auto* data = static_cast<ClosureData*>(userData);
  REALobject target = *static_cast<REALobject*>(arguments[0]);
  // A handler belongs to one object, so a call with another target stops the process before the
  // handler runs.
  if (target != data->target) {
    std::fprintf(stderr, "simhost: handler of %s called with target %p instead of %p\n", data->declaration.name.c_str(),
                 static_cast<void*>(target), static_cast<void*>(data->target));
    std::abort();
  }
  std::vector<Value> values;
  for (size_t i = 0; i < data->declaration.parameters.size(); ++i) {
    // The target takes argument 0, so parameter i sits at i + 1.
    values.push_back(valueAt(data->declaration.parameters[i].type, arguments[i + 1]));
  }
  Value answer = data->handler(values);
  // libffi hands small integer results back in a full register's width.
  if (data->declaration.result == TypeName::Boolean) {
    *static_cast<ffi_sarg*>(result) = answer.boolean() ? 1 : 0;
    return;
  }
  storeValue(data->declaration.result, answer, result);
}

}  // namespace

Value valueAt(TypeName type, const void* memory) {
  switch (type) {
    case TypeName::Integer:
    case TypeName::HandleType:
      return Value(*static_cast<const int64_t*>(memory));
    case TypeName::Double:
      return Value(*static_cast<const double*>(memory));
    case TypeName::Boolean:
      return Value::BoolByte(*static_cast<const int8_t*>(memory));
    case TypeName::String:
      return Value::retainString(*static_cast<REALstring const*>(memory));
    case TypeName::Picture:
    case TypeName::Variant:
      return Value::retainObject(*static_cast<REALobject const*>(memory));
    case TypeName::Ptr:
      return Value(static_cast<int64_t>(reinterpret_cast<intptr_t>(*static_cast<void* const*>(memory))));
    case TypeName::None:
      return Value();
  }
  return Value();
}

void storeValue(TypeName type, const Value& v, void* memory) {
  switch (type) {
    case TypeName::None:
      break;
    case TypeName::Integer:
    case TypeName::HandleType:
      *static_cast<int64_t*>(memory) = v.integer();
      break;
    case TypeName::Double:
      *static_cast<double*>(memory) = v.real();
      break;
    case TypeName::Boolean:
      *static_cast<int8_t*>(memory) = v.booleanByte();
      break;
    case TypeName::String:
      *static_cast<REALstring*>(memory) = v.hostString();
      // The memory's reference is separate from the one v holds and releases later; a null string
      // has nothing to lock.
      if (v.hostString()) lockString(v.hostString());
      break;
    case TypeName::Picture:
    case TypeName::Variant:
      *static_cast<REALobject*>(memory) = v.object();
      if (v.object()) lockObject(v.object());
      break;
    case TypeName::Ptr:
      *static_cast<void**>(memory) = reinterpret_cast<void*>(v.integer());
      break;
  }
}

Value callFunction(void* function, TypeName result, const std::vector<Argument>& arguments) {
  if (!function) throw std::logic_error("simhost: call of a null function");
  std::vector<ffi_type*> types;
  std::vector<Slot> slots;
  slots.reserve(arguments.size());
  for (const Argument& a : arguments) {
    types.push_back(ffiType(a.type));
    slots.push_back(slotFor(a));
  }
  std::vector<void*> pointers;
  // Addresses are taken only after the last push_back, when slots can no longer move.
  for (Slot& s : slots) pointers.push_back(&s);
  ffi_cif cif;
  if (ffi_prep_cif(&cif, FFI_DEFAULT_ABI, static_cast<unsigned>(types.size()), ffiType(result), types.data()) !=
      FFI_OK) {
    throw std::logic_error("simhost: ffi_prep_cif failed");
  }
  // Sixteen aligned bytes leave room for a full register even when the result is a single byte.
  alignas(16) unsigned char answer[16] = {};
  ffi_call(&cif, FFI_FN(function), answer, pointers.data());
  return valueFromResult(result, answer);
}

HandlerClosure makeHandlerClosure(const Declaration& declaration, REALobject target, Handler handler) {
  auto* data = new ClosureData();
  data->declaration = declaration;
  data->target = target;
  data->handler = std::move(handler);
  data->types.push_back(&ffi_type_pointer);
  for (const Parameter& p : declaration.parameters) data->types.push_back(ffiType(p.type));
  void* code = nullptr;
  // The writable address and the executable one may differ: code is what callers get,
  // data->closure is what ffi_closure_free needs.
  data->closure = static_cast<ffi_closure*>(ffi_closure_alloc(sizeof(ffi_closure), &code));
  if (!data->closure ||
      ffi_prep_cif(&data->cif, FFI_DEFAULT_ABI, static_cast<unsigned>(data->types.size()), ffiType(declaration.result),
                   data->types.data()) != FFI_OK ||
      ffi_prep_closure_loc(data->closure, &data->cif, trampoline, data, code) != FFI_OK) {
    throw std::runtime_error("simhost: cannot make a handler closure");
  }
  HandlerClosure made;
  made.code = code;
  made.free = [data]() {
    // The closure goes first because it refers to data. This must run only once, and only when
    // nothing will call code any more.
    ffi_closure_free(data->closure);
    delete data;
  };
  return made;
}

}  // namespace simhost
