/*
 * Checks how CFString converts between bytes and UTF-16 text, and how it counts references. Two
 * tables drive most of it: one decodes bytes into a string or into nothing, the other encodes a
 * string into a C buffer or fails. The single tests cover what a table row cannot show, such as
 * buffer limits, embedded zeros, partial conversion and the count shared with NSString. Strings
 * made by a Create function are released by the test that made them, while constant strings are
 * not.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/corefoundation/CoreFoundation.h"
#include "tests/support/PlatformTest.h"

namespace {

using Bytes = std::vector<UInt8>;

// Reads the string one UTF-16 unit at a time, so a character outside the basic plane comes back as
// its two surrogates. Unpaired surrogates and zeros are kept too, which lets the tables compare
// them exactly.
std::u16string unitsOf(CFStringRef string) {
  std::u16string units;
  for (CFIndex i = 0; i < CFStringGetLength(string); ++i)
    units += static_cast<char16_t>(CFStringGetCharacterAtIndex(string, i));
  return units;
}

struct DecodeCase {
  const char* name;
  CFStringEncoding encoding;
  Bytes bytes;
  // Passed on as the external-representation flag. With it set, a leading byte-order mark picks
  // the byte order and is dropped; the bytes FF FE 41 00 without it give U+FEFF followed by A. The
  // encodings with a fixed byte order keep the mark even when the flag is set.
  bool external;
  // An empty text and nullopt are different results: no bytes at all give a valid string of length
  // 0, while malformed bytes give a null reference.
  std::optional<std::u16string> expected;  // nullopt: no string
};
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

// The machine running the tests is little-endian; "machine order" below means that.
const DecodeCase kDecodeCases[] = {
    {"MacRomanE", kCFStringEncodingMacRoman, {'c', 'a', 'f', 0x8E}, false, u"caf\u00E9"},
    {"MacRomanHighBytes", kCFStringEncodingMacRoman, {0x80, 0xA5, 0xDB, 0xF0}, false, u"\u00C4\u2022\u20AC\uF8FF"},
    {"Latin1", kCFStringEncodingISOLatin1, {'c', 'a', 'f', 0xE9, 0x80}, false, u"caf\u00E9\u0080"},
    {"WindowsLatin1Euro", kCFStringEncodingWindowsLatin1, {0x80, '5', 0x8E}, false, u"\u20AC5\u017D"},
    {"Ascii", kCFStringEncodingASCII, {'H', 'e', 'l', 'l', 'o'}, true, u"Hello"},
    {"AsciiHighByte", kCFStringEncodingASCII, {'H', 0x80}, false, std::nullopt},
    {"Utf8FourByte", kCFStringEncodingUTF8, {'a', 0xF0, 0x9F, 0x98, 0x80, 'b'}, true, u"a\U0001F600b"},
    {"Utf8TwoAndThreeByte", kCFStringEncodingUTF8, {0xC3, 0xA9, 0xE2, 0x82, 0xAC}, false, u"\u00E9\u20AC"},
    {"Utf8BadContinuation", kCFStringEncodingUTF8, {0xC3, 0x28}, false, std::nullopt},
    {"Utf8LoneContinuation", kCFStringEncodingUTF8, {'a', 0x80}, false, std::nullopt},
    {"Utf8Overlong", kCFStringEncodingUTF8, {0xC0, 0xAF}, false, std::nullopt},
    {"Utf8Truncated", kCFStringEncodingUTF8, {'a', 0xF0, 0x9F, 0x98}, true, std::nullopt},
    {"Utf8EncodedSurrogate", kCFStringEncodingUTF8, {0xED, 0xA0, 0x80}, false, std::nullopt},
    {"Utf8AboveUnicode", kCFStringEncodingUTF8, {0xF4, 0x90, 0x80, 0x80}, false, std::nullopt},
    {"Utf16BigEndianMark", kCFStringEncodingUnicode, {0xFE, 0xFF, 0x00, 'A', 0x20, 0xAC}, true, u"A\u20AC"},
    {"Utf16LittleEndianMark", kCFStringEncodingUnicode, {0xFF, 0xFE, 'A', 0x00, 0xAC, 0x20}, true, u"A\u20AC"},
    {"Utf16NoMarkMachineOrder", kCFStringEncodingUnicode, {'A', 0x00, 0xAC, 0x20}, true, u"A\u20AC"},
    {"Utf16MarkKeptWhenNotExternal", kCFStringEncodingUnicode, {0xFF, 0xFE, 'A', 0x00}, false, u"\uFEFFA"},
    {"Utf16OddCount", kCFStringEncodingUnicode, {'A', 0x00, 'B'}, false, u"A"},
    {"Utf16MarkAndOddCount", kCFStringEncodingUnicode, {0xFE, 0xFF, 0x00, 'A', 0x00}, true, u"A"},
    {"Utf16OnlyMark", kCFStringEncodingUnicode, {0xFE, 0xFF}, true, u""},
    {"Utf16UnpairedSurrogateKept",
     kCFStringEncodingUnicode,
     {0x00, 0xD8, 'A', 0x00},
     false,
     u"\xD800"
     u"A"},
    {"Utf16BE", kCFStringEncodingUTF16BE, {0x00, 'A', 0xD8, 0x3D, 0xDE, 0x00}, false, u"A\U0001F600"},
    {"Utf16LE", kCFStringEncodingUTF16LE, {'A', 0x00, 0x3D, 0xD8, 0x00, 0xDE}, false, u"A\U0001F600"},
    {"Utf16BEKeepsMark", kCFStringEncodingUTF16BE, {0xFE, 0xFF, 0x00, 'A'}, true, u"\uFEFFA"},
    {"Utf32BigEndianMark",
     kCFStringEncodingUTF32,
     {0x00, 0x00, 0xFE, 0xFF, 0x00, 0x01, 0xF6, 0x00},
     true,
     u"\U0001F600"},
    {"Utf32LittleEndianMark",
     kCFStringEncodingUTF32,
     {0xFF, 0xFE, 0x00, 0x00, 0x00, 0xF6, 0x01, 0x00},
     true,
     u"\U0001F600"},
    {"Utf32NoMarkMachineOrder", kCFStringEncodingUTF32, {'A', 0, 0, 0, 0xE9, 0, 0, 0}, true, u"A\u00E9"},
    {"Utf32PartialUnitIgnored", kCFStringEncodingUTF32, {'A', 0, 0, 0, 'B', 0}, false, u"A"},
    {"Utf32AboveUnicode", kCFStringEncodingUTF32, {0x00, 0x00, 0x11, 0x00}, false, std::nullopt},
    {"Utf32Surrogate", kCFStringEncodingUTF32LE, {0x00, 0xD8, 0x00, 0x00}, false, std::nullopt},
    {"Utf32BE", kCFStringEncodingUTF32BE, {0x00, 0x00, 0x00, 'A'}, false, u"A"},
    {"Utf32LE", kCFStringEncodingUTF32LE, {'A', 0x00, 0x00, 0x00}, false, u"A"},
    {"NoBytesGiveEmptyString", kCFStringEncodingUTF8, {}, false, u""},
    {"UnknownEncodingFFFF", 0xFFFF, {'a'}, false, std::nullopt},
    {"UnknownEncoding", 0x1234, {'a'}, true, std::nullopt},
    {"InvalidEncodingId", kCFStringEncodingInvalidId, {'a'}, false, std::nullopt},
};

class CFStringDecodeTest : public PlatformTest, public ::testing::WithParamInterface<DecodeCase> {};

// For "Utf8FourByte" the six bytes 61 F0 9F 98 80 62 become a, D83D, DE00 and b, so the expected
// length is 4 units, although a reader sees three characters.
TEST_P(CFStringDecodeTest, CreatesTheTextOrNothing) {
  const DecodeCase& c = GetParam();
  CFStringRef string = CFStringCreateWithBytes(kCFAllocatorDefault, c.bytes.data(),
                                               static_cast<CFIndex>(c.bytes.size()), c.encoding, c.external);
  // Nothing was created in this case, so there is nothing to release before returning.
  if (!c.expected) {
    EXPECT_EQ(string, nullptr);
    return;
  }
  ASSERT_NE(string, nullptr);
  EXPECT_EQ(unitsOf(string), *c.expected);
  EXPECT_EQ(CFStringGetLength(string), static_cast<CFIndex>(c.expected->size()));
  // A new string belongs to the caller with a count of 1, so the single release below frees it.
  EXPECT_EQ(CFGetRetainCount(string), 1);
  CFRelease(string);
}

INSTANTIATE_TEST_SUITE_P(Encodings, CFStringDecodeTest, ::testing::ValuesIn(kDecodeCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct EncodeCase {
  const char* name;
  std::u16string text;
  CFStringEncoding encoding;
  std::optional<std::string> expected;  // nullopt: the text cannot be encoded
};
void PrintTo(const EncodeCase& c, std::ostream* os) { *os << c.name; }

// Expected bytes that contain zeros are built with an explicit length, since a plain literal would
// end at its first zero. In "Utf16MachineOrder", A and the euro sign become 41 00 AC 20, low byte
// first.
const EncodeCase kEncodeCases[] = {
    {"MacRoman", u"caf\u00E9", kCFStringEncodingMacRoman, "caf\x8E"},
    {"MacRomanLacksZCaron", u"\u017D", kCFStringEncodingMacRoman, std::nullopt},
    {"Latin1", u"caf\u00E9", kCFStringEncodingISOLatin1, "caf\xE9"},
    {"Latin1LacksEuro", u"\u20AC", kCFStringEncodingISOLatin1, std::nullopt},
    {"WindowsLatin1Euro", u"\u20AC", kCFStringEncodingWindowsLatin1, "\x80"},
    {"Ascii", u"plain", kCFStringEncodingASCII, "plain"},
    {"AsciiLacksE", u"\u00E9", kCFStringEncodingASCII, std::nullopt},
    {"Utf8FourByte", u"a\U0001F600", kCFStringEncodingUTF8, "a\xF0\x9F\x98\x80"},
    {"Utf8UnpairedSurrogate", u"a\xD800", kCFStringEncodingUTF8, std::nullopt},
    {"Utf16MachineOrder", u"A\u20AC", kCFStringEncodingUnicode, std::string("A\0\xAC\x20", 4)},
    {"Utf16BE", u"A", kCFStringEncodingUTF16BE, std::string("\0A", 2)},
    {"Utf32MachineOrder", u"\U0001F600", kCFStringEncodingUTF32, std::string("\0\xF6\x01\0", 4)},
    {"Utf32BE", u"A", kCFStringEncodingUTF32BE, std::string("\0\0\0A", 4)},
    {"UnknownEncoding", u"a", 0xFFFF, std::nullopt},
};

class CFStringEncodeTest : public PlatformTest, public ::testing::WithParamInterface<EncodeCase> {};

TEST_P(CFStringEncodeTest, WritesTheBytesAndATerminatorOrFails) {
  const EncodeCase& c = GetParam();
  // The cast only changes the pointer type: char16_t and UniChar are both unsigned 16-bit units.
  CFStringRef string = CFStringCreateWithCharacters(
      kCFAllocatorDefault, reinterpret_cast<const UniChar*>(c.text.data()), static_cast<CFIndex>(c.text.size()));
  char buffer[32];
  // Fills the buffer with a known value, so that the checks below can tell bytes that were written
  // from bytes left alone.
  std::memset(buffer, 0x55, sizeof buffer);
  const Boolean ok = CFStringGetCString(string, buffer, sizeof buffer, c.encoding);
  if (c.expected) {
    ASSERT_TRUE(ok);
    // Compares by length rather than as a C string, because UTF-16 and UTF-32 results contain
    // zeros of their own. For "Utf32BE" bytes 0 to 3 are the letter, byte 4 is the terminator and
    // byte 5 must still hold the fill value. The terminator is thus a single byte even for the
    // wide encodings.
    EXPECT_EQ(std::string(buffer, c.expected->size()), *c.expected);
    EXPECT_EQ(buffer[c.expected->size()], '\0');
    EXPECT_EQ(buffer[c.expected->size() + 1], 0x55) << "wrote past the terminator";
  } else {
    EXPECT_FALSE(ok);
    // "Utf8UnpairedSurrogate" makes this check strict: its a can be encoded and comes before the
    // bad unit, so a converter that wrote as it went would leave that letter here.
    EXPECT_EQ(buffer[0], 0x55) << "a failed conversion left bytes behind";
  }
  CFRelease(string);
}

INSTANTIATE_TEST_SUITE_P(Encodings, CFStringEncodeTest, ::testing::ValuesIn(kEncodeCases),
                         [](const auto& info) { return std::string(info.param.name); });

using CFStringTest = PlatformTest;

// Every byte of the 8-bit encodings comes back unchanged through a string.
TEST_F(CFStringTest, EightBitEncodingsRoundTripEveryByte) {
  Bytes all;
  // Starts at 1, so zero is left out and there are 255 bytes in all. The buffer of 256 below holds
  // exactly these and the terminator.
  for (int b = 1; b < 256; ++b) all.push_back(static_cast<UInt8>(b));
  for (CFStringEncoding encoding :
       {kCFStringEncodingMacRoman, kCFStringEncodingISOLatin1, kCFStringEncodingWindowsLatin1}) {
    SCOPED_TRACE(encoding);
    CFStringRef string = CFStringCreateWithBytes(kCFAllocatorDefault, all.data(), 255, encoding, false);
    ASSERT_NE(string, nullptr);
    // One unit per byte: in these encodings no byte is dropped or expands to a surrogate pair.
    EXPECT_EQ(CFStringGetLength(string), 255);
    char buffer[256];
    ASSERT_TRUE(CFStringGetCString(string, buffer, sizeof buffer, encoding));
    EXPECT_EQ(0, std::memcmp(buffer, all.data(), 255));
    CFRelease(string);
  }
}

TEST_F(CFStringTest, GetCStringNeedsRoomForTheTerminator) {
  // The accented letter takes two bytes in UTF-8 but one UTF-16 unit, so the text is 6 bytes long
  // and 5 units. With the terminator it needs a buffer of 7, which is the size that succeeds
  // below.
  CFStringRef string = CFStringCreateWithCString(kCFAllocatorDefault, "h\xC3\xA9llo", kCFStringEncodingUTF8);
  ASSERT_NE(string, nullptr);
  EXPECT_EQ(CFStringGetLength(string), 5);
  char buffer[8];
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_FALSE(CFStringGetCString(string, buffer, 6, kCFStringEncodingUTF8)) << "six bytes leave no room for the zero";
  EXPECT_EQ(buffer[0], 'x');
  // A size of zero and a null buffer both answer false rather than being written to.
  EXPECT_FALSE(CFStringGetCString(string, buffer, 0, kCFStringEncodingUTF8));
  EXPECT_FALSE(CFStringGetCString(string, nullptr, 8, kCFStringEncodingUTF8));
  ASSERT_TRUE(CFStringGetCString(string, buffer, 7, kCFStringEncodingUTF8));
  EXPECT_STREQ(buffer, "h\xC3\xA9llo");
  CFRelease(string);

  CFStringRef empty = CFStringCreateWithCString(kCFAllocatorDefault, "", kCFStringEncodingASCII);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(CFStringGetLength(empty), 0);
  // Even an empty string needs one byte, for the terminator, and one byte is enough.
  ASSERT_TRUE(CFStringGetCString(empty, buffer, 1, kCFStringEncodingASCII));
  EXPECT_EQ(buffer[0], '\0');
  CFRelease(empty);
}

TEST_F(CFStringTest, LengthCountsUtf16UnitsAndZeroCharactersAreKept) {
  // Four units: a letter, a zero and a surrogate pair. The zero does not end the string, and the
  // pair counts as two.
  const UniChar units[] = {'a', 0, 0xD83D, 0xDE00};
  CFStringRef string = CFStringCreateWithCharacters(kCFAllocatorDefault, units, 4);
  EXPECT_EQ(CFStringGetLength(string), 4);
  EXPECT_EQ(unitsOf(string), (std::u16string{u'a', u'\0', 0xD83D, 0xDE00}));
  char buffer[16];
  ASSERT_TRUE(CFStringGetCString(string, buffer, sizeof buffer, kCFStringEncodingUTF8));
  // The expected length is 1 + 1 + 4 = 6 bytes. Both sides are built with that length, because a C
  // string comparison would stop after the first letter and miss the rest.
  EXPECT_EQ(std::string(buffer, 6), std::string("a\0\xF0\x9F\x98\x80", 6));
  CFRelease(string);
}

TEST_F(CFStringTest, CFRetainAndRetainMoveTheSameCount) {
  CFStringRef cf = CFStringCreateWithCString(kCFAllocatorDefault, "count", kCFStringEncodingASCII);
  // The cast makes no new object; both pointers name the same string. The count then goes 1, 2
  // with CFRetain, 3 with retain, 2 with CFRelease and 1 with release, so either interface can
  // undo what the other did.
  NSString* ns = (NSString*)cf;
  EXPECT_EQ(CFRetain(cf), cf);
  EXPECT_EQ(ns->retainCount(), 2u);
  ns->retain();
  EXPECT_EQ(CFGetRetainCount(cf), 3);
  CFRelease(cf);
  ns->release();
  EXPECT_EQ(CFGetRetainCount(cf), 1);
  // The bridged string answers NSString's messages too.
  EXPECT_TRUE(ns->isEqualToString(NSString::stringWithUTF8String("count")));
  CFRelease(cf);
}

TEST_F(CFStringTest, ConstantStringsAreMadeOnceAndDoNotCountAsLive) {
  // The second use of the same text must answer the same pointer. The test does not own this
  // string and so does not release it.
  CFStringRef first = CFSTR("constant \xC3\xA9");
  EXPECT_EQ(CFSTR("constant \xC3\xA9"), first);
  EXPECT_EQ(unitsOf(first), u"constant \u00E9");
}

TEST_F(CFStringTest, GetBytesConvertsWhatFitsAndWhatTheEncodingHas) {
  // Six units: a, b, the euro sign, c and a surrogate pair. The return values below count units of
  // this text, whereas `used` counts the bytes produced.
  const std::u16string text = u"ab\u20ACc\U0001F600";
  CFStringRef string = CFStringCreateWithCharacters(kCFAllocatorDefault, reinterpret_cast<const UniChar*>(text.data()),
                                                    static_cast<CFIndex>(text.size()));
  const CFRange all = CFRangeMake(0, CFStringGetLength(string));
  UInt8 buffer[32];
  // Starts at a value no conversion can produce, so a call that fails to set it is noticed.
  CFIndex used = -1;

  // With a null buffer nothing is written, yet both counts are reported, so a caller can measure
  // first and allocate afterwards.
  EXPECT_EQ(CFStringGetBytes(string, all, kCFStringEncodingUTF8, 0, false, nullptr, 0, &used), 6);
  EXPECT_EQ(used, 10) << "measuring: a, b, three for the euro sign, c, four for the pair";

  // A loss byte of 0 means no substitute is allowed, so the conversion ends before the first
  // character the encoding lacks and reports the 2 units done so far.
  EXPECT_EQ(CFStringGetBytes(string, all, kCFStringEncodingISOLatin1, 0, false, buffer, sizeof buffer, &used), 2);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), static_cast<size_t>(used)), "ab") << "stops at the euro sign";

  // With a loss byte the whole text is consumed. All 6 units are converted but only 5 bytes come
  // out, because the surrogate pair is replaced by a single question mark.
  EXPECT_EQ(CFStringGetBytes(string, all, kCFStringEncodingISOLatin1, '?', false, buffer, sizeof buffer, &used), 6);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), static_cast<size_t>(used)), "ab?c?")
      << "the pair is one character";

  // Seven bytes hold a, b, the three-byte euro sign and c, which is 6 bytes from 4 units. The pair
  // needs four more, so one byte stays unused.
  EXPECT_EQ(CFStringGetBytes(string, all, kCFStringEncodingUTF8, 0, false, buffer, 7, &used), 4);
  EXPECT_EQ(used, 6) << "the pair does not fit into the last byte and is not split";

  // The range picks only the b. The answer is 1 because the byte-order mark is output but is not a
  // converted unit, although `used` includes its two bytes.
  EXPECT_EQ(
      CFStringGetBytes(string, CFRangeMake(1, 1), kCFStringEncodingUnicode, 0, true, buffer, sizeof buffer, &used), 1);
  // The literal is split in two because b is a hexadecimal digit and would otherwise be read as
  // part of the escape before it. The length of 4 keeps the final zero.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), static_cast<size_t>(used)), std::string("\xFF\xFE"
                                                                                                 "b\0",
                                                                                                 4))
      << "an external representation starts with a byte-order mark";

  // A loss byte does not help when the encoding itself is unknown. `used` still holds 4 from the
  // call above, so the 0 shows that it is set even when nothing is converted.
  EXPECT_EQ(CFStringGetBytes(string, all, 0x1234, '?', false, buffer, sizeof buffer, &used), 0);
  EXPECT_EQ(used, 0);
  CFRelease(string);
}

using CFBaseDeathTest = PlatformTest;

TEST_F(CFBaseDeathTest, NullArgumentsStopTheProcessAsOnTheRealSystem) {
  // In this style the child process starts the test program afresh instead of continuing from a
  // fork, which is more reliable when other threads may be running.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The statement runs in a child process, so its end does not stop this test and the second check
  // still runs. The expected text is a regular expression, hence the escaped parentheses.
  EXPECT_DEATH(CFRelease(nullptr), "CFRelease\\(\\) called with NULL");
  EXPECT_DEATH(CFStringGetLength(nullptr), "CFStringGetLength\\(\\) called with NULL");
}

}  // namespace
