// The debug log: a process-wide switch, off at load, flipped by the hidden shared property
// "Debugging" (members/Debugging.cpp). While it is on, members write one line per step through
// LogMessageX.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <utility>

#include "hostapi/Globals.h"
#include "sdk/REALplugin.h"

extern const char* const kDebugPrefix;

// Writes unconditionally (callers test the switch): formats into a 4096-byte stack buffer,
// cutting longer text to 4095 bytes, and hands it to NSLog.
void LogMessageX(const char* format, ...) __attribute__((format(printf, 1, 2)));

namespace debuglog {

template <class T, class... Set>
constexpr bool kOneOf = (std::is_same_v<T, Set> || ...);

// An enumeration is logged as its underlying type.
template <class T, bool = std::is_enum_v<T>>
struct Logged {
  using type = std::remove_cv_t<T>;
};
template <class T>
struct Logged<T, true> {
  using type = std::underlying_type_t<T>;
};

// The conversion a debug line uses for a value of type T, the first row that matches; empty
// for a type no debug line logs.
template <class T>
constexpr std::string_view Conversion() {
  using V = typename Logged<T>::type;
  constexpr std::pair<bool, std::string_view> rows[] = {
      {kOneOf<V, bool, signed char, unsigned char, short, unsigned short, int>, "%d"},
      {kOneOf<V, unsigned int>, "%u"},
      {kOneOf<V, unsigned long>, "%lu"},
      {kOneOf<V, long long>, "%lld"},
      {kOneOf<V, double>, "%f"},
      {kOneOf<V, const char*, char*>, "%s"},
      {std::is_pointer_v<V>, "%p"},
  };
  for (auto [matches, conversion] : rows)
    if (matches) return conversion;
  return {};
}

// "%s%s" for the prefix and the label, then the values' conversions: the first after a blank,
// the others after ", ".
template <class... Values>
constexpr auto MakeFormat() {
  static_assert((!Conversion<Values>().empty() && ...),
                "a debug line logs ints, unsigned ints and longs, long longs, doubles, byte strings and addresses");
  constexpr std::string_view conversions[] = {"%s%s", Conversion<Values>()...};
  constexpr auto separator = [](size_t i) -> std::string_view { return i == 0 ? "" : i == 1 ? " " : ", "; };
  constexpr size_t size = [&] {
    size_t n = 1;  // the terminating zero
    for (size_t i = 0; i < std::size(conversions); ++i) n += separator(i).size() + conversions[i].size();
    return n;
  }();
  std::array<char, size> text{};
  size_t at = 0;
  for (size_t i = 0; i < std::size(conversions); ++i) {
    for (char c : separator(i)) text[at++] = c;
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
