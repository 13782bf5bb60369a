// A value crossing between a test (acting as the host program) and the plugin. Strings and
// objects are held with one host reference that the Value owns: copies lock, destruction unlocks.
#pragma once

#include <cstdint>
#include <string>

#include "sdk/REALplugin.h"

namespace simhost {

class Value {
 public:
  enum class Type { Empty, Integer, Double, Boolean, String, Object };

  Value() = default;
  Value(int64_t v) : type_(Type::Integer), integer_(v) {}
  Value(int v) : type_(Type::Integer), integer_(v) {}
  Value(double v) : type_(Type::Double), real_(v) {}
  static Value Bool(bool v);
  // A Boolean as the byte a host may pass: any non-zero byte is true.
  static Value BoolByte(int8_t byte);
  // Takes over a reference that the caller owns.
  static Value adoptString(REALstring s);
  static Value adoptObject(REALobject o);
  // Adds a reference of its own.
  static Value retainString(REALstring s);
  static Value retainObject(REALobject o);
  // A new host string holding UTF-8 bytes (nil for an empty text is not applied: "" is a string).
  static Value string(const std::string& utf8);

  Value(const Value& other);
  Value(Value&& other) noexcept;
  Value& operator=(Value other) noexcept;
  ~Value();

  Type type() const { return type_; }
  bool isNil() const {
    return type_ == Type::Empty || (type_ == Type::String && !string_) || (type_ == Type::Object && !object_);
  }
  int64_t integer() const;
  double real() const;
  bool boolean() const;
  // The byte a Boolean crosses as: the byte it was made with, else 0 or 1.
  int8_t booleanByte() const;
  REALstring hostString() const { return type_ == Type::String ? string_ : nullptr; }
  REALobject object() const { return type_ == Type::Object ? object_ : nullptr; }
  // The string's text converted to UTF-8 (empty for nil).
  std::string text() const;
  // Gives up the held reference to the caller.
  REALobject releaseObject();
  REALstring releaseString();

 private:
  void drop();
  Type type_ = Type::Empty;
  int64_t integer_ = 0;
  double real_ = 0;
  int8_t boolean_ = 0;
  REALstring string_ = nullptr;
  REALobject object_ = nullptr;
};

}  // namespace simhost
