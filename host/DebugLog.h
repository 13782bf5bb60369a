// The debug log: a process-wide switch, off at load, flipped by the hidden shared property
// "Debugging". While it is on, members write one line per step through LogMessageX.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "host/Globals.h"
#include "sdk/REALplugin.h"

extern const char* const kDebugPrefix;

// Writes unconditionally (callers test the switch): formats into a 4096-byte stack buffer,
// cutting longer text to 4095 bytes, and hands it to NSLog.
void LogMessageX(const char* format, ...) __attribute__((format(printf, 1, 2)));

RBBoolean getDebugging(void);
void setDebugging(RBBoolean value);

namespace debuglog {

// The conversion a debug line uses for a value of type T: Booleans and ints as %d, unsigned
// ints as %u, unsigned longs as %lu, 64-bit integers as %lld, doubles as %f, byte strings as
// %s and every other pointer as an address.
template <class T>
constexpr std::string_view Conversion() {
  using V = std::remove_cv_t<T>;
  if constexpr (std::is_enum_v<V>)
    return Conversion<std::underlying_type_t<V>>();
  else if constexpr (std::is_same_v<V, bool> || std::is_same_v<V, int> || std::is_same_v<V, signed char> ||
                     std::is_same_v<V, unsigned char> || std::is_same_v<V, short> || std::is_same_v<V, unsigned short>)
    return "%d";
  else if constexpr (std::is_same_v<V, unsigned int>)
    return "%u";
  else if constexpr (std::is_same_v<V, unsigned long>)
    return "%lu";
  else if constexpr (std::is_same_v<V, long long>)
    return "%lld";
  else if constexpr (std::is_same_v<V, double>)
    return "%f";
  else if constexpr (std::is_same_v<V, const char*> || std::is_same_v<V, char*>)
    return "%s";
  else if constexpr (std::is_pointer_v<V>)
    return "%p";
  else
    static_assert(sizeof(T) == 0,
                  "a debug line logs ints, unsigned ints and longs, long longs, doubles, "
                  "byte strings and addresses");
}

// "%s%s" for the prefix and the label, then the values' conversions: the first after a blank,
// the others after ", ".
template <class... Values>
constexpr auto MakeFormat() {
  constexpr std::string_view conversions[] = {"%s%s", Conversion<Values>()...};
  constexpr size_t size = [&] {
    size_t n = 0;
    for (size_t i = 0; i < std::size(conversions); ++i) n += conversions[i].size() + (i == 0 ? 0 : i == 1 ? 1 : 2);
    return n + 1;
  }();
  std::array<char, size> text{};
  size_t at = 0;
  for (size_t i = 0; i < std::size(conversions); ++i) {
    std::string_view separator = i == 0 ? "" : i == 1 ? " " : ", ";
    for (char c : separator) text[at++] = c;
    for (char c : conversions[i]) text[at++] = c;
  }
  return text;
}

template <class... Values>
constexpr auto kFormat = MakeFormat<Values...>();

}  // namespace debuglog

// Writes one debug line, the prefix, the label and the values, whatever the switch says.
template <class... Values>
void LogDebugLine(const char* label, Values... values) {
  LogMessageX(debuglog::kFormat<Values...>.data(), kDebugPrefix, label, values...);
}

// One debug line "prefix label values..." when the switch is on, its format chosen by the
// values' types. The switch is tested before any value is computed.
#define QLX_DEBUG(label, ...)                                      \
  do {                                                             \
    if (DebuggingEnabled == 1) LogDebugLine(label, ##__VA_ARGS__); \
  } while (0)
