/*
 * Builds, copies and reads tagged values, where the tag decides which field a reader looks at. The
 * makers set the tag and one field; the retaining ones lock first and then go through the adopting
 * ones, so both end with one owned reference. Copies lock again, while a move or release nulls the
 * source pointer so that the later drop does not unlock a reference that has moved on. Numeric
 * readers convert where a case exists and otherwise throw std::logic_error.
 */
#include "simhost/Value.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "simhost/HostObject.h"
#include "simhost/HostString.h"

namespace simhost {

namespace {

// A Double read as an Integer truncates toward zero; NaN gives 0 and values beyond the range
// its nearest end, where a plain conversion would be undefined.
int64_t truncateToInteger(double v) {
  if (std::isnan(v)) return 0;
  constexpr double kLimit = 9223372036854775808.0;  // 2^63
  // The test is >= because 2^63 itself is one past the largest int64_t, which a double cannot hold
  // exactly.
  if (v >= kLimit) return std::numeric_limits<int64_t>::max();
  // -2^63 is a valid int64_t, so only values below it are clamped.
  if (v < -kLimit) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(v);
}

}  // namespace

Value Value::Bool(bool v) {
  Value out;
  out.type_ = Type::Boolean;
  out.boolean_ = v ? 1 : 0;
  return out;
}

Value Value::BoolByte(int8_t byte) {
  Value out;
  out.type_ = Type::Boolean;
  out.boolean_ = byte;
  return out;
}

Value Value::adoptString(REALstring s) {
  Value out;
  out.type_ = Type::String;
  out.string_ = s;
  return out;
}

Value Value::adoptObject(REALobject o) {
  Value out;
  out.type_ = Type::Object;
  out.object_ = o;
  return out;
}

Value Value::retainString(REALstring s) {
  if (s) lockString(s);
  return adoptString(s);
}

Value Value::retainObject(REALobject o) {
  if (o) lockObject(o);
  return adoptObject(o);
}

Value Value::string(const std::string& utf8) {
  return adoptString(newHostString(utf8.data(), utf8.size(), kREALTextEncodingUTF8));
}

Value::Value(const Value& other)
    : type_(other.type_),
      integer_(other.integer_),
      real_(other.real_),
      boolean_(other.boolean_),
      string_(other.string_),
      object_(other.object_) {
  if (string_) lockString(string_);
  if (object_) lockObject(object_);
}

Value::Value(Value&& other) noexcept
    : type_(other.type_),
      integer_(other.integer_),
      real_(other.real_),
      boolean_(other.boolean_),
      string_(other.string_),
      object_(other.object_) {
  other.string_ = nullptr;
  other.object_ = nullptr;
  other.type_ = Type::Empty;
}

// The parameter is already a copy or a moved value with its own reference, so assigning a value to
// itself cannot free the string or object in drop().
Value& Value::operator=(Value other) noexcept {
  drop();
  type_ = other.type_;
  integer_ = other.integer_;
  real_ = other.real_;
  boolean_ = other.boolean_;
  string_ = other.string_;
  object_ = other.object_;
  // The references now belong to this value; left in place, the parameter's destructor would
  // unlock them a second time.
  other.string_ = nullptr;
  other.object_ = nullptr;
  return *this;
}

Value::~Value() { drop(); }

void Value::drop() {
  if (string_) unlockString(string_);
  if (object_) unlockObject(object_);
  string_ = nullptr;
  object_ = nullptr;
}

int64_t Value::integer() const {
  switch (type_) {
    case Type::Integer:
      return integer_;
    case Type::Boolean:
      return boolean_ != 0 ? 1 : 0;
    case Type::Double:
      return truncateToInteger(real_);
    case Type::Empty:
      return 0;
    default:
      throw std::logic_error("simhost: value is not a number");
  }
}

// Unlike integer(), this has no Boolean case, so a Boolean throws here.
double Value::real() const {
  switch (type_) {
    case Type::Double:
      return real_;
    case Type::Integer:
      return static_cast<double>(integer_);
    case Type::Empty:
      return 0;
    default:
      throw std::logic_error("simhost: value is not a number");
  }
}

bool Value::boolean() const {
  switch (type_) {
    case Type::Boolean:
      return boolean_ != 0;
    case Type::Integer:
      return integer_ != 0;
    case Type::Empty:
      return false;
    default:
      throw std::logic_error("simhost: value is not a Boolean");
  }
}

// A Boolean keeps its raw byte: BoolByte(2) gives 2 here but 1 from integer().
int8_t Value::booleanByte() const { return type_ == Type::Boolean ? boolean_ : (boolean() ? 1 : 0); }

std::string Value::text() const { return string_ ? stringToUtf8(string_) : std::string(); }

// The type stays Object, so isNil() is true afterwards and the destructor has nothing to unlock.
REALobject Value::releaseObject() {
  REALobject o = object_;
  object_ = nullptr;
  return o;
}

REALstring Value::releaseString() {
  REALstring s = string_;
  string_ = nullptr;
  return s;
}

}  // namespace simhost
