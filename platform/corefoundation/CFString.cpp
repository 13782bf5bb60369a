/*
 * Turns bytes into UTF-16 string objects and back, for the encodings in one table. The byte-based
 * creation functions look up a row, decode into a std::u16string and pass it to
 * qlx_newStringWithUnits; the functions that give bytes back take the units from qlx_stringUnits
 * and encode them. An unknown encoding or input that cannot be converted shows in the return
 * value, while a NULL string, an index or range out of bounds, or NULL data with a positive count
 * stops the process. Literals take a separate path: a locked table with one lasting string per
 * text.
 */
#include "platform/corefoundation/CFString.h"

#include <unicode/ucnv.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "platform/corefoundation/CFPrivate.h"
#include "platform/foundation/NSStringPrivate.h"

namespace {

// How the bytes of an encoding are laid out. Byte-oriented encodings go through an ICU
// converter; UTF-16 bytes are code units already and are copied as they are, unpaired
// surrogates included, as Core Foundation keeps them; UTF-32 goes through ICU once its byte
// order is known, so that values outside Unicode are refused.
enum class Form { kConverter, kUtf16, kUtf32 };
// kMachine is resolved by isBigEndian at conversion time. Converter rows carry it as well, but
// their result does not depend on it.
enum class Order { kMachine, kBig, kLittle };

struct EncodingRow {
  CFStringEncoding number;
  Form form;
  const char* converter;  // ICU converter name, for Form::kConverter
  Order order;
  bool honoursMark;  // an external representation may start with a byte-order mark
};

// Rows with a null converter name must not reach ICU through that field: decode and encode branch
// on the form first. kCFStringEncodingUTF16 has the same number as kCFStringEncodingUnicode, so
// one row serves both.
constexpr EncodingRow kEncodings[] = {
    {kCFStringEncodingMacRoman, Form::kConverter, "macintosh", Order::kMachine, false},
    {kCFStringEncodingISOLatin1, Form::kConverter, "ISO-8859-1", Order::kMachine, false},
    {kCFStringEncodingWindowsLatin1, Form::kConverter, "windows-1252", Order::kMachine, false},
    {kCFStringEncodingASCII, Form::kConverter, "US-ASCII", Order::kMachine, false},
    {kCFStringEncodingUTF8, Form::kConverter, "UTF-8", Order::kMachine, false},
    {kCFStringEncodingUnicode, Form::kUtf16, nullptr, Order::kMachine, true},
    {kCFStringEncodingUTF16BE, Form::kUtf16, nullptr, Order::kBig, false},
    {kCFStringEncodingUTF16LE, Form::kUtf16, nullptr, Order::kLittle, false},
    {kCFStringEncodingUTF32, Form::kUtf32, nullptr, Order::kMachine, true},
    {kCFStringEncodingUTF32BE, Form::kUtf32, nullptr, Order::kBig, false},
    {kCFStringEncodingUTF32LE, Form::kUtf32, nullptr, Order::kLittle, false},
};

const EncodingRow* findEncoding(CFStringEncoding number) {
  for (const EncodingRow& row : kEncodings) {
    if (row.number == number) return &row;
  }
  return nullptr;
}

bool isBigEndian(Order order) {
  if (order == Order::kMachine) return std::endian::native == std::endian::big;
  return order == Order::kBig;
}

const char* utf32Converter(bool big) { return big ? "UTF-32BE" : "UTF-32LE"; }

// The caller owns the converter and must close it; nullptr means ICU could not open or configure
// it.
UConverter* openStrictConverter(const char* name) {
  UErrorCode status = U_ZERO_ERROR;
  UConverter* converter = ucnv_open(name, &status);
  if (U_FAILURE(status)) return nullptr;
  // Stop at the first byte or character that the encoding does not have, instead of putting
  // in a substitute: invalid input gives no string, unencodable text no bytes.
  ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  ucnv_setFromUCallBack(converter, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  // ICU functions do nothing when status already holds a failure, so this one check covers both
  // callback calls.
  if (U_FAILURE(status)) {
    ucnv_close(converter);
    return nullptr;
  }
  return converter;
}

// Runs an ICU conversion (ucnv_toUnicode or ucnv_fromUnicode) over the whole source, growing
// the output until everything fits.
template <class Out, class Source, class Convert>
bool convertStrictly(const char* name, const Source* source, size_t count, size_t sizeGuess, Out& out,
                     Convert convert) {
  out.clear();
  // Empty input succeeds before the source pointer is used, so it may be null here.
  if (count == 0) return true;
  UConverter* converter = openStrictConverter(name);
  if (!converter) return false;
  const Source* sourceEnd = source + count;
  size_t used = 0;
  out.resize(sizeGuess);
  UErrorCode status = U_ZERO_ERROR;
  for (;;) {
    // Recomputed on each pass because resize may move the storage; the count in used stays valid
    // where a pointer would not.
    auto* target = out.data() + used;
    // ICU advances source itself, so the next pass goes on where this one stopped. The flush
    // argument true says no more input follows, which makes a sequence cut off at the end an
    // error.
    convert(converter, &target, out.data() + out.size(), &source, sourceEnd, nullptr, true, &status);
    used = static_cast<size_t>(target - out.data());
    if (status != U_BUFFER_OVERFLOW_ERROR) break;
    status = U_ZERO_ERROR;
    // Doubling only grows a non-zero size, so callers must give a guess above zero; both wrappers
    // add a constant for that.
    out.resize(out.size() * 2);
  }
  ucnv_close(converter);
  // On failure out still has its enlarged size and partial content, so callers must not use it
  // after false.
  if (U_FAILURE(status)) return false;
  out.resize(used);
  return true;
}

bool convertToUnits(const char* name, const UInt8* bytes, size_t count, std::u16string& out) {
  // One unit per byte is enough for these encodings: the 3 UTF-8 bytes of U+20AC give a guess of 4
  // and a result of 1 unit.
  return convertStrictly(name, reinterpret_cast<const char*>(bytes), count, count + 1, out, ucnv_toUnicode);
}

bool convertToBytes(const char* name, const std::u16string& units, std::string& out) {
  // Four bytes per unit covers the widest case, UTF-32, where a single unit such as 'A' takes 4
  // bytes.
  return convertStrictly(name, units.data(), units.size(), units.size() * 4 + 4, out, ucnv_fromUnicode);
}

// Whether the bytes start with a byte-order mark of the unit size in the given order.
bool startsWithMark(const UInt8* bytes, size_t count, size_t unit, bool big) {
  // Indexed by unit size, then by order: unit 2 with big true picks FE FF.
  static const UInt8 kMarks[2][2][4] = {{{0xFF, 0xFE}, {0xFE, 0xFF}},
                                        {{0xFF, 0xFE, 0x00, 0x00}, {0x00, 0x00, 0xFE, 0xFF}}};
  // The count is tested first, so null bytes with a zero count never reach memcmp.
  return count >= unit && std::memcmp(bytes, kMarks[unit == 4][big], unit) == 0;
}

bool decode(const EncodingRow& row, const UInt8* bytes, size_t count, bool external, std::u16string& out) {
  if (row.form == Form::kConverter) return convertToUnits(row.converter, bytes, count, out);
  const size_t unit = row.form == Form::kUtf16 ? 2 : 4;
  // Drops a trailing partial unit: 5 bytes of UTF-16 become 4.
  count -= count % unit;
  bool big = isBigEndian(row.order);
  if (row.honoursMark && external) {
    for (bool markBig : {true, false}) {
      if (startsWithMark(bytes, count, unit, markBig)) {
        // The mark overrides the row's order and is skipped: FF FE 41 00 becomes the single unit
        // 0x0041 on either kind of machine.
        big = markBig;
        bytes += unit;
        count -= unit;
        break;
      }
    }
  }
  if (row.form == Form::kUtf32) return convertToUnits(utf32Converter(big), bytes, count, out);
  out.resize(count / 2);
  for (size_t i = 0; i < out.size(); ++i) {
    const UInt8 first = bytes[2 * i];
    const UInt8 second = bytes[2 * i + 1];
    out[i] = static_cast<char16_t>(big ? (first << 8) | second : (second << 8) | first);
  }
  return true;
}

// Replaces the content of out and adds no byte-order mark; CFStringGetBytes does that itself. The
// UTF-16 path cannot refuse a character, while the ICU paths return false for one the encoding
// lacks.
bool encode(const EncodingRow& row, const std::u16string& units, std::string& out) {
  const bool big = isBigEndian(row.order);
  if (row.form == Form::kConverter) return convertToBytes(row.converter, units, out);
  if (row.form == Form::kUtf32) return convertToBytes(utf32Converter(big), units, out);
  out.resize(units.size() * 2);
  for (size_t i = 0; i < units.size(); ++i) {
    const char high = static_cast<char>(units[i] >> 8);
    const char low = static_cast<char>(units[i] & 0xFF);
    out[2 * i] = big ? high : low;
    out[2 * i + 1] = big ? low : high;
  }
  return true;
}

const NSString* stringArgument(CFStringRef string, const char* function) {
  // Called only for its stop on NULL; the cast below works because a CFString is the same object
  // as an NSString.
  qlx_cfObject(string, function);
  return (const NSString*)string;
}

[[noreturn]] void stopOnBadArgument(const char* function, const char* what) {
  std::fprintf(stderr, "*** %s(): %s ***\n", function, what);
  std::abort();
}

}  // namespace

extern "C" {

CFStringRef CFStringCreateWithBytes(CFAllocatorRef, const UInt8* bytes, CFIndex numBytes, CFStringEncoding encoding,
                                    Boolean isExternalRepresentation) {
  // Must come before the cast to size_t, which would turn -1 into a huge count.
  if (numBytes < 0) return nullptr;
  if (!bytes && numBytes > 0) stopOnBadArgument("CFStringCreateWithBytes", "NULL bytes with a non-zero count");
  const EncodingRow* row = findEncoding(encoding);
  if (!row) return nullptr;
  std::u16string units;
  if (!decode(*row, bytes, static_cast<size_t>(numBytes), isExternalRepresentation != 0, units)) return nullptr;
  return (CFStringRef)qlx_newStringWithUnits(std::move(units));
}

CFStringRef CFStringCreateWithCharacters(CFAllocatorRef, const UniChar* chars, CFIndex numChars) {
  if (numChars < 0) return nullptr;
  if (!chars && numChars > 0)
    stopOnBadArgument("CFStringCreateWithCharacters", "NULL characters with a non-zero count");
  std::u16string units(static_cast<size_t>(numChars), u'\0');
  for (size_t i = 0; i < units.size(); ++i) units[i] = static_cast<char16_t>(chars[i]);
  return (CFStringRef)qlx_newStringWithUnits(std::move(units));
}

CFStringRef CFStringCreateWithCString(CFAllocatorRef alloc, const char* cStr, CFStringEncoding encoding) {
  if (!cStr) stopOnBadArgument("CFStringCreateWithCString", "NULL string");
  return CFStringCreateWithBytes(alloc, reinterpret_cast<const UInt8*>(cStr), static_cast<CFIndex>(std::strlen(cStr)),
                                 encoding, false);
}

CFIndex CFStringGetLength(CFStringRef theString) {
  return static_cast<CFIndex>(stringArgument(theString, "CFStringGetLength")->length());
}

UniChar CFStringGetCharacterAtIndex(CFStringRef theString, CFIndex idx) {
  const NSString* string = stringArgument(theString, "CFStringGetCharacterAtIndex");
  if (idx < 0 || static_cast<NSUInteger>(idx) >= string->length()) {
    stopOnBadArgument("CFStringGetCharacterAtIndex", "index out of bounds");
  }
  return string->characterAtIndex(static_cast<NSUInteger>(idx));
}

Boolean CFStringGetCString(CFStringRef theString, char* buffer, CFIndex bufferSize, CFStringEncoding encoding) {
  const NSString* string = stringArgument(theString, "CFStringGetCString");
  if (!buffer || bufferSize <= 0) return false;
  const EncodingRow* row = findEncoding(encoding);
  if (!row) return false;
  std::string bytes;
  // Encoding into a local string first is what leaves buffer untouched on every failure.
  if (!encode(*row, qlx_stringUnits(string), bytes)) return false;
  // Equality fails too, since the terminator needs a byte: 5 bytes of text need a bufferSize of 6.
  if (bytes.size() >= static_cast<size_t>(bufferSize)) return false;
  std::memcpy(buffer, bytes.data(), bytes.size());
  buffer[bytes.size()] = '\0';
  return true;
}

CFIndex CFStringGetBytes(CFStringRef theString, CFRange range, CFStringEncoding encoding, UInt8 lossByte,
                         Boolean isExternalRepresentation, UInt8* buffer, CFIndex maxBufLen, CFIndex* usedBufLen) {
  const NSString* string = stringArgument(theString, "CFStringGetBytes");
  const std::u16string& all = qlx_stringUnits(string);
  // Subtracting instead of adding location and length avoids overflow. With 5 units, location 3
  // and length 3 stop (3 > 2), while location 5 with length 0 is allowed.
  if (range.location < 0 || range.length < 0 || static_cast<size_t>(range.location) > all.size() ||
      static_cast<size_t>(range.length) > all.size() - static_cast<size_t>(range.location)) {
    stopOnBadArgument("CFStringGetBytes", "range out of bounds");
  }
  // Set before the early returns below, so they report zero bytes.
  if (usedBufLen) *usedBufLen = 0;
  const EncodingRow* row = findEncoding(encoding);
  if (!row) return 0;
  // A NULL buffer lifts the limit for measuring; a negative maxBufLen counts as no room.
  const size_t capacity = buffer ? static_cast<size_t>(maxBufLen < 0 ? 0 : maxBufLen) : SIZE_MAX;
  std::string out;
  if (isExternalRepresentation && row->honoursMark) {
    // The mark goes through the same row and so gets its byte order. It counts in usedBufLen but
    // not in the returned number of characters.
    const std::u16string mark(1, u'\uFEFF');
    encode(*row, mark, out);
  }
  if (out.size() > capacity) return 0;
  const size_t begin = static_cast<size_t>(range.location);
  const size_t end = begin + static_cast<size_t>(range.length);
  // The whole range at once when it converts and fits; else character by character, to find
  // where the conversion stops.
  std::string piece;
  if (encode(*row, all.substr(begin, end - begin), piece) && out.size() + piece.size() <= capacity) {
    out += piece;
    if (buffer) std::memcpy(buffer, out.data(), out.size());
    if (usedBufLen) *usedBufLen = static_cast<CFIndex>(out.size());
    return range.length;
  }
  // With "aéb" in ASCII the attempt above fails at é. A lossByte of '?' then gives 3 characters in
  // 3 bytes; a lossByte of 0 stops after 'a' and gives 1 and 1.
  size_t converted = 0;
  for (size_t i = begin; i < end;) {
    size_t units = 1;
    // A pair cut by the end of the range counts as a lone surrogate, which ICU refuses but the
    // UTF-16 forms write as it is.
    if (all[i] >= 0xD800 && all[i] <= 0xDBFF && i + 1 < end && all[i + 1] >= 0xDC00 && all[i + 1] <= 0xDFFF) units = 2;
    if (!encode(*row, all.substr(i, units), piece)) {
      if (lossByte == 0) break;
      // One lossByte stands for the whole piece, so a replaced surrogate pair adds one byte but
      // two to converted.
      piece.assign(1, static_cast<char>(lossByte));
    }
    // Stops rather than trying a shorter later character, so the output always matches a prefix of
    // the range.
    if (out.size() + piece.size() > capacity) break;
    out += piece;
    i += units;
    converted += units;
  }
  if (buffer) std::memcpy(buffer, out.data(), out.size());
  if (usedBufLen) *usedBufLen = static_cast<CFIndex>(out.size());
  return static_cast<CFIndex>(converted);
}

Boolean CFStringIsEncodingAvailable(CFStringEncoding encoding) { return findEncoding(encoding) != nullptr; }

}  // extern "C"

CFStringRef __CFStringMakeConstantString(const char* text) {
  static std::mutex lock;
  // Allocated with new and never deleted, so literals stay usable while static destructors run at
  // exit.
  static auto* strings = new std::map<std::string, NSString*>();
  std::lock_guard<std::mutex> guard(lock);
  // A new text gets a null entry here, filled below through the reference. Keys compare by
  // content, so equal literals at different addresses share one string, and the lock held
  // throughout keeps two threads from both making it.
  NSString*& string = (*strings)[text];
  if (!string) {
    string = qlx_newStringWithUnits(qlx_textToUtf16(text));
    string->makeImmortal();
  }
  return (CFStringRef)string;
}
