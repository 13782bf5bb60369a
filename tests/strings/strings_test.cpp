// Text between host strings and Cocoa strings: rbData, NewNSString, CFString2RBString and
// REALBuildUnicodeString, on current and older hosts, with the host's entries present, missing
// or failing.
#include "hostapi/Strings.h"

#include <cstring>
#include <new>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/corefoundation/CFString.h"
#include "simhost/strings/HostStrings.h"
#include "tests/strings/FrameFixture.h"

namespace {

using simhost::Value;

constexpr uint32_t kUTF8 = kREALTextEncodingUTF8;

// Gives nil a printable form, so a failed conversion shows up as a mismatch instead of a null
// dereference.
std::string utf8Of(const NSString* s) { return s ? s->utf8() : std::string("(nil)"); }

// Takes over the one reference a build function returns without adding another, so the string is
// dropped when the Value goes.
Value adopt(REALstring s) { return Value::adoptString(s); }

// --- Text in every host encoding, to Cocoa and back ---------------------------------------

struct CrossingCase {
  const char* name;
  uint32_t encoding;
  std::string bytes;
  std::string text;  // UTF-8
};
// Found by GoogleTest when it prints a parameter; failures then show the case name instead of the
// raw struct.
void PrintTo(const CrossingCase& c, std::ostream* os) { *os << c.name; }

// Strings with zero bytes need an explicit length, or they would end at the first zero. The
// reversed mark shows that the order never switches: FE FF is read as U+FFFE, and the next pairs
// as U+4100 and U+AC20. UTF-32 differs, as its big-endian mark does set the order and is removed.
// An odd last byte of UTF-16 is dropped: five bytes give two characters. One literal is split
// after \xFE because the A that follows would be read as another hex digit.
const CrossingCase kCrossingCases[] = {
    {"MacRoman", kREALTextEncodingMacRoman, "caf\x8E", "caf\xC3\xA9"},
    {"ISOLatin1", kREALTextEncodingISOLatin1, "caf\xE9 \xBD", "caf\xC3\xA9 \xC2\xBD"},
    {"WindowsLatin1Euro", kREALTextEncodingWindowsLatin1, "\x80 5", "\xE2\x82\xAC 5"},
    {"ASCII", kREALTextEncodingASCII, "plain", "plain"},
    {"UTF8FourByte", kUTF8, "a\xF0\x9F\x98\x80z", "a\xF0\x9F\x98\x80z"},
    {"UTF16", kREALTextEncodingUTF16, std::string("A\0\xAC\x20", 4), "A\xE2\x82\xAC"},
    // UTF-16 in the machine's order is no external representation: a leading mark, either way
    // round, is a character of the text and stays.
    {"UTF16KeepsALeadingMark", kREALTextEncodingUTF16,
     std::string("\xFF\xFE"
                 "A\0\xAC\x20",
                 6),
     "\xEF\xBB\xBF"
     "A\xE2\x82\xAC"},
    {"UTF16KeepsAReversedMarkAndTheOrder", kREALTextEncodingUTF16, std::string("\xFE\xFF\0A\x20\xAC", 6),
     "\xEF\xBF\xBE\xE4\x84\x80\xEA\xB0\xA0"},
    {"UTF16OddByteCount", kREALTextEncodingUTF16, std::string("A\0B\0C", 5), "AB"},
    {"UTF32", kREALTextEncodingUTF32, std::string("A\0\0\0\0\xF6\x01\0", 8), "A\xF0\x9F\x98\x80"},
    {"UTF32WithBigEndianMark", kREALTextEncodingUTF32, std::string("\0\0\xFE\xFF\0\0\0A", 8), "A"},
    {"UnknownReadAsMacRoman", kREALTextEncodingUnknown, "caf\x8E", "caf\xC3\xA9"},
};

class TextCrossing : public FrameTest, public ::testing::WithParamInterface<CrossingCase> {};

// The host offers no ready strings here, so the plugin converts the bytes itself.
TEST_P(TextCrossing, ReachesCocoaAndComesBackAsUTF8) {
  const CrossingCase& c = GetParam();
  simhost::answerReadyStringsWith([](REALstring) -> CFStringRef { return nullptr; });
  Value original = hostString(c.bytes, c.encoding);
  NSString* cocoa = NewNSString(original.hostString());
  // Stops here on nil, since the next line reads through the pointer.
  ASSERT_NE(cocoa, nullptr);
  EXPECT_EQ(cocoa->utf8(), c.text);
  // NSString and CFStringRef are toll-free bridged, so the cast is enough to send the same object
  // back.
  Value back = adopt(CFString2RBString((CFStringRef)cocoa));
  ASSERT_FALSE(back.isNil());
  EXPECT_EQ(bytesOf(back.hostString()), c.text);
  EXPECT_EQ(encodingOf(back.hostString()), kUTF8) << "CFString2RBString always builds UTF-8";
  EXPECT_EQ(simhost::stringRefCount(original.hostString()), 1) << "the argument is borrowed";
}

// The case name becomes part of the test name, so it must be unique within the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Encodings, TextCrossing, ::testing::ValuesIn(kCrossingCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- NewNSString --------------------------------------------------------------------------

using NewNSStringTest = FrameTest;

TEST_F(NewNSStringTest, NilGivesNilAndInvalidBytesGiveNil) {
  EXPECT_EQ(NewNSString(nullptr), nullptr);
  simhost::answerReadyStringsWith([](REALstring) -> CFStringRef { return nullptr; });
  // C3 opens a two-byte sequence whose second byte never comes. The string is refused whole; the
  // valid "a" before it is not returned.
  Value broken = hostString("a\xC3", kUTF8);
  EXPECT_EQ(NewNSString(broken.hostString()), nullptr);
  // ASCII ends at 7F, so 80 is refused and not read as some other Latin encoding.
  Value ascii = hostString("a\x80", kREALTextEncodingASCII);
  EXPECT_EQ(NewNSString(ascii.hostString()), nullptr);
}

TEST_F(NewNSStringTest, TakesTheHostsReadyStringThroughTheFirstWrapper) {
  // The ready text differs from the string's bytes, so the result tells which of the two sources
  // was used.
  simhost::answerReadyStringsWith(
      [](REALstring) -> CFStringRef { return CFStringCreateWithCString(nullptr, "ready", kCFStringEncodingASCII); });
  Value s = hostString("bytes", kUTF8);
  EXPECT_EQ(utf8Of(NewNSString(s.hostString())), "ready");
  EXPECT_EQ(simhost::readyStringRequests(), 1);
  EXPECT_EQ(entries().lookups("REALGetStringCFString"), 1) << "the second wrapper was not needed";
}

TEST_F(NewNSStringTest, AsksTheSecondWrapperWhenTheFirstAnswersNil) {
  int calls = 0;
  simhost::answerReadyStringsWith([&calls](REALstring) -> CFStringRef {
    // Odd calls answer nil and even calls answer a string. Each NewNSString therefore makes two
    // requests, nil from the first wrapper and "second" from the other, which makes four calls for
    // two conversions. A nil answer does not stop the first wrapper from being asked again the
    // next time.
    return ++calls % 2 == 1 ? nullptr : CFStringCreateWithCString(nullptr, "second", kCFStringEncodingASCII);
  });
  Value s = hostString("bytes", kUTF8);
  EXPECT_EQ(utf8Of(NewNSString(s.hostString())), "second");
  EXPECT_EQ(utf8Of(NewNSString(s.hostString())), "second");
  EXPECT_EQ(calls, 4);
  EXPECT_EQ(entries().lookups("REALGetStringCFString"), 2) << "two wrappers, two caches, each filled once";
}

TEST_F(NewNSStringTest, UnknownEncodingNeverAsksForAReadyString) {
  // With no declared encoding the byte 8E is read as MacRoman, which makes it U+00E9. No answer is
  // set up for ready strings because none may be requested.
  Value s = hostString("\x8E", kREALTextEncodingUnknown);
  EXPECT_EQ(utf8Of(NewNSString(s.hostString())), "\xC3\xA9");
  EXPECT_EQ(simhost::readyStringRequests(), 0);
}

TEST_F(NewNSStringTest, WithoutTheReadyStringEntryTheBytesAreConverted) {
  // A missing entry is treated like a nil answer: the conversion falls back to the bytes.
  entries().leaveOut("REALGetStringCFString");
  Value s = hostString("\x8E", kREALTextEncodingMacRoman);
  EXPECT_EQ(utf8Of(NewNSString(s.hostString())), "\xC3\xA9");
}

TEST_F(NewNSStringTest, OtherEncodingsGoToCoreFoundationUnchangedWithADebugLine) {
  simhost::answerReadyStringsWith([](REALstring) -> CFStringRef { return nullptr; });
  startDebugLog();
  // The encoding number goes to Core Foundation as it is, so big-endian UTF-16 works although it
  // is not among the encodings handled by name.
  Value big = hostString(std::string("\0A\0B", 4), kCFStringEncodingUTF16BE);
  EXPECT_EQ(utf8Of(NewNSString(big.hostString())), "AB");
  Value unknown = hostString("x", 0x1234);
  EXPECT_EQ(NewNSString(unknown.hostString()), nullptr) << "Core Foundation knows no encoding 0x1234";
  // The log writes the number in decimal: 0x10000100 is 268435712 and 0x1234 is 4660. Each string
  // gives one line, whether or not its conversion succeeds.
  EXPECT_EQ(debugLines(),
            (std::vector<std::string>{"QLX Debug: other encoding 268435712", "QLX Debug: other encoding 4660"}));
}

TEST_F(NewNSStringTest, AnEmptyHostStringGivesAnEmptyCocoaString) {
  simhost::answerReadyStringsWith([](REALstring) -> CFStringRef { return nullptr; });
  for (uint32_t encoding : {uint32_t(kREALTextEncodingUTF16), uint32_t(kUTF8), uint32_t(kREALTextEncodingUnknown)}) {
    Value empty = hostString("", encoding);
    NSString* s = NewNSString(empty.hostString());
    // Nil is kept for null or unconvertible input, so callers can tell an empty text from a
    // failure.
    ASSERT_NE(s, nullptr) << encoding;
    EXPECT_EQ(s->length(), 0u);
  }
}

class NewNSStringOnOlderHost : public OlderHostFrameTest {};

TEST_F(NewNSStringOnOlderHost, AsksOnlyTheSecondWrapper) {
  simhost::answerReadyStringsWith([](REALstring) -> CFStringRef { return nullptr; });
  Value s = hostString("\x8E", kREALTextEncodingMacRoman);
  EXPECT_EQ(utf8Of(NewNSString(s.hostString())), "\xC3\xA9");
  // One request where a newer host would get two: the first wrapper is skipped here, and after the
  // nil answer the bytes are converted.
  EXPECT_EQ(simhost::readyStringRequests(), 1);
  EXPECT_EQ(entries().lookups("REALGetStringCFString"), 1);
}

// --- rbData -------------------------------------------------------------------------------

using RbDataTest = FrameTest;

TEST_F(RbDataTest, HoldsAReferenceForItsScope) {
  Value s = hostString("bytes", kUTF8);
  {
    // The constructor locks the string and the destructor unlocks it, so the count is 2 inside the
    // braces and 1 after them. The inner scope is there to make the destructor run before the last
    // check.
    rbData bytes(s.hostString());
    // Text is taken by pointer and length together, without relying on a closing zero.
    EXPECT_EQ(std::string(bytes.data, static_cast<size_t>(bytes.length)), "bytes");
    EXPECT_EQ(simhost::stringRefCount(s.hostString()), 2);
  }
  EXPECT_EQ(simhost::stringRefCount(s.hostString()), 1);
}

TEST_F(RbDataTest, NilGivesNothingAndAsksTheHostForNothing) {
  rbData none(nullptr);
  EXPECT_EQ(none.string, nullptr);
  EXPECT_EQ(none.data, nullptr);
  EXPECT_EQ(none.length, 0);
  // None of the names is even looked up, so a nil string is settled before the host is involved.
  for (const char* entry : {"REALLockString", "StringGetCString", "REALLoadGlobalMethod"}) {
    EXPECT_EQ(entries().lookups(entry), 0) << entry;
  }
}

TEST_F(RbDataTest, NoBytesMeansNoLength) {
  // The string has five bytes, but without a pointer to them the length must be zero as well, or a
  // caller would read five bytes from null.
  entries().leaveOut("StringGetCString");
  startDebugLog();
  Value s = hostString("bytes", kUTF8);
  rbData bytes(s.hostString());
  EXPECT_EQ(bytes.data, nullptr);
  EXPECT_EQ(bytes.length, 0);
  EXPECT_EQ(debugLines(), std::vector<std::string>{"QLX Debug: data is NULL, so size fixed to zero."});
}

TEST_F(RbDataTest, WithoutLenBTheLengthIsZeroAndLookedUpAgain) {
  entries().leaveOut("REALLoadGlobalMethod");
  Value s = hostString("bytes", kUTF8);
  // A failed lookup is not remembered. The two passes each look the entry up and fail, and the
  // third lookup, after it is put back, succeeds, which gives the count of 3. Remembering the
  // failure would leave the length at zero for good.
  for (int i = 0; i < 2; ++i) {
    rbData bytes(s.hostString());
    EXPECT_NE(bytes.data, nullptr);
    EXPECT_EQ(bytes.length, 0);
  }
  entries().putBack("REALLoadGlobalMethod");
  rbData bytes(s.hostString());
  EXPECT_EQ(bytes.length, 5);
  EXPECT_EQ(entries().lookups("REALLoadGlobalMethod"), 3);
}

// Without the lock entry no reference is taken, so none may be dropped: the program's string
// must survive.
TEST_F(RbDataTest, WithoutTheLockEntryNothingIsDropped) {
  entries().leaveOut("REALLockString");
  Value s = hostString("bytes", kUTF8);
  {
    rbData bytes(s.hostString());
    EXPECT_EQ(bytes.length, 5);
    // Data and length are filled in, but string stays null, since it stands for a reference that
    // is held. The destructor then has nothing to unlock, and the count stays at 1.
    EXPECT_EQ(bytes.string, nullptr);
  }
  EXPECT_EQ(simhost::stringRefCount(s.hostString()), 1);
  simhost::answerReadyStringsWith([](REALstring) -> CFStringRef { return nullptr; });
  // The same holds one level up: NewNSString reads the bytes without a lock and leaves the count
  // alone.
  EXPECT_EQ(utf8Of(NewNSString(s.hostString())), "bytes");
  EXPECT_EQ(simhost::stringRefCount(s.hostString()), 1);
}

// --- CFString2RBString --------------------------------------------------------------------

using CFString2RBStringTest = FrameTest;

// Takes raw UTF-16 units, so a test can build text with zeros or unpaired surrogates that a C
// string could not carry. The caller owns the result and must CFRelease it. The cast is needed
// because char16_t and UniChar are distinct types of the same size.
CFStringRef makeUnits(const std::u16string& units) {
  return CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar*>(units.data()),
                                      static_cast<CFIndex>(units.size()));
}

std::string repeat(const std::string& piece, size_t times) {
  std::string out;
  for (size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// Three UTF-8 bytes per unit on both sides of the switch from the stack buffer to the heap
// buffer, and far beyond it; a buffer sized per byte instead of per unit would fail here.
TEST_F(CFString2RBStringTest, ConvertsAcrossTheBufferSizes) {
  // Each euro sign is one unit but three bytes, so 99, 100 and 101 units need 297, 300 and 303
  // bytes, and 5000 units need 15000.
  for (size_t units : {1u, 99u, 100u, 101u, 5000u}) {
    SCOPED_TRACE(units);
    CFStringRef cf = makeUnits(std::u16string(units, u'\u20AC'));
    Value s = adopt(CFString2RBString(cf));
    // Released before the host string is read, so the result must hold its own copy of the bytes.
    CFRelease(cf);
    ASSERT_FALSE(s.isNil());
    EXPECT_EQ(bytesOf(s.hostString()), repeat("\xE2\x82\xAC", units));
    EXPECT_EQ(encodingOf(s.hostString()), kUTF8);
  }
  // Surrogate pairs: four bytes per two units.
  std::u16string emoji;
  // Each emoji adds two units, so 60 of them make 120 units and 240 bytes of UTF-8.
  for (int i = 0; i < 60; ++i) emoji += u"\U0001F600";
  CFStringRef cf = makeUnits(emoji);
  Value s = adopt(CFString2RBString(cf));
  CFRelease(cf);
  EXPECT_EQ(bytesOf(s.hostString()), repeat("\xF0\x9F\x98\x80", 60));
}

TEST_F(CFString2RBStringTest, EmptyNilAndUnconvertibleGiveNoHostString) {
  // Compared again at the end: a nil result must not leave behind a host string that was built and
  // then forgotten.
  const int64_t stringsBefore = simhost::liveStringCount();
  CFStringRef empty = makeUnits(u"");
  EXPECT_EQ(CFString2RBString(empty), nullptr);
  CFRelease(empty);
  EXPECT_EQ(CFString2RBString(nullptr), nullptr);
  // A short and a long text, so the failure is met with the small buffer as well as the large one.
  // The surrogate is followed by a plain letter and so has no partner.
  for (size_t units : {3u, 150u}) {
    std::u16string lone(units, u'a');
    lone[1] = 0xD800;  // an unpaired surrogate has no UTF-8 form
    CFStringRef cf = makeUnits(lone);
    EXPECT_EQ(CFString2RBString(cf), nullptr) << units;
    CFRelease(cf);
  }
  EXPECT_EQ(simhost::liveStringCount(), stringsBefore);
}

TEST_F(CFString2RBStringTest, AZeroCharacterEndsTheText) {
  for (size_t units : {5u, 200u}) {
    std::u16string text(units, u'x');
    // Everything from the zero on is lost: 5 and 200 units both come back as the two letters
    // before it.
    text[2] = u'\0';
    CFStringRef cf = makeUnits(text);
    Value s = adopt(CFString2RBString(cf));
    CFRelease(cf);
    EXPECT_EQ(bytesOf(s.hostString()), "xx") << units;
  }
  // Core Foundation counts one character here, so this differs from the empty string above, yet
  // the outcome is the same nil.
  CFStringRef onlyZero = makeUnits(std::u16string(1, u'\0'));
  EXPECT_EQ(CFString2RBString(onlyZero), nullptr) << "no bytes before the zero: no host string";
  CFRelease(onlyZero);
}

// --- REALBuildUnicodeString ---------------------------------------------------------------

struct BuildCase {
  const char* name;
  std::string bytes;
  uint32_t encoding;
  // The encoding the finished string must carry, which can differ from the one passed in.
  uint32_t builtAs;
};
void PrintTo(const BuildCase& c, std::ostream* os) { *os << c.name; }

// MacRoman, ISO Latin 1, Windows Latin 1 and unknown text is labelled ASCII when every byte is
// below 80; a single higher byte keeps the given label, so "caf" with 8E stays MacRoman. UTF-8
// keeps its label even for plain letters. UTF-16 is the only input whose bytes change, as it is
// converted to UTF-8.
const BuildCase kBuildCases[] = {
    {"MacRomanPlainLettersAsASCII", "Hello", kREALTextEncodingMacRoman, kREALTextEncodingASCII},
    {"MacRomanWith8E", "caf\x8E", kREALTextEncodingMacRoman, kREALTextEncodingMacRoman},
    {"ISOLatin1PlainAsASCII", "abc", kREALTextEncodingISOLatin1, kREALTextEncodingASCII},
    {"ISOLatin1WithHighByte", "\xE9", kREALTextEncodingISOLatin1, kREALTextEncodingISOLatin1},
    {"WindowsLatin1PlainAsASCII", "abc", kREALTextEncodingWindowsLatin1, kREALTextEncodingASCII},
    {"WindowsLatin1Euro", "\x80", kREALTextEncodingWindowsLatin1, kREALTextEncodingWindowsLatin1},
    {"UnknownPlainAsASCII", "abc", kREALTextEncodingUnknown, kREALTextEncodingASCII},
    {"UnknownWithHighByte", "\xFF", kREALTextEncodingUnknown, kREALTextEncodingUnknown},
    {"ASCII", "abc", kREALTextEncodingASCII, kREALTextEncodingASCII},
    {"UTF8KeptEvenWhenPlain", "abc", kUTF8, kUTF8},
    {"UTF8", "\xC3\xA9", kUTF8, kUTF8},
    {"UTF16ConvertedToUTF8", std::string("A\0\xAC\x20", 4), kREALTextEncodingUTF16, kUTF8},
};

class BuildUnicodeString : public FrameTest, public ::testing::WithParamInterface<BuildCase> {};

TEST_P(BuildUnicodeString, BuildsWithTheChosenEncoding) {
  const BuildCase& c = GetParam();
  const int64_t stringsBefore = simhost::liveStringCount();
  Value s = adopt(REALBuildUnicodeString(c.bytes.data(), static_cast<int64_t>(c.bytes.size()), c.encoding));
  ASSERT_FALSE(s.isNil());
  EXPECT_EQ(encodingOf(s.hostString()), c.builtAs);
  EXPECT_EQ(simhost::stringRefCount(s.hostString()), 1) << "one reference, the caller's";
  // UTF-16 first becomes a host string of its own and is then converted. A rise of exactly one
  // shows that this first string was dropped.
  EXPECT_EQ(simhost::liveStringCount(), stringsBefore + 1) << "an intermediate string was left alive";
  // The byte count cannot tell the two forms apart: the four UTF-16 bytes become one byte for the
  // A and three for the euro sign.
  if (c.encoding == kREALTextEncodingUTF16) {
    EXPECT_EQ(bytesOf(s.hostString()), "A\xE2\x82\xAC");
  } else {
    EXPECT_EQ(bytesOf(s.hostString()), c.bytes);
  }
}

INSTANTIATE_TEST_SUITE_P(Encodings, BuildUnicodeString, ::testing::ValuesIn(kBuildCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Runs the same table as the newer host, so both routes must end with the same labels.
class BuildUnicodeStringOnOlderHost : public OlderHostFrameTest, public ::testing::WithParamInterface<BuildCase> {};

TEST_P(BuildUnicodeStringOnOlderHost, BuildsThenSetsTheEncoding) {
  const BuildCase& c = GetParam();
  Value s = adopt(REALBuildUnicodeString(c.bytes.data(), static_cast<int64_t>(c.bytes.size()), c.encoding));
  ASSERT_FALSE(s.isNil());
  EXPECT_EQ(encodingOf(s.hostString()), c.builtAs);
  // The newer entry is not even looked up; the label is set in a second step, also for UTF-16.
  EXPECT_EQ(entries().lookups("REALBuildStringWithEncoding"), 0);
  EXPECT_GE(entries().lookups("REALBuildString"), 1);
  EXPECT_EQ(entries().lookups("REALSetStringEncoding"), 1);
}

INSTANTIATE_TEST_SUITE_P(Encodings, BuildUnicodeStringOnOlderHost, ::testing::ValuesIn(kBuildCases),
                         [](const auto& info) { return std::string(info.param.name); });

using BuildUnicodeStringTest = FrameTest;

TEST_F(BuildUnicodeStringTest, NoBytesOrNoCountGiveNil) {
  const int64_t stringsBefore = simhost::liveStringCount();
  // A null pointer is refused even with a positive count, and a zero or negative count even with a
  // valid pointer.
  EXPECT_EQ(REALBuildUnicodeString(nullptr, 5, kUTF8), nullptr);
  EXPECT_EQ(REALBuildUnicodeString("abc", 0, kUTF8), nullptr);
  EXPECT_EQ(REALBuildUnicodeString("abc", -1, kUTF8), nullptr);
  EXPECT_EQ(simhost::liveStringCount(), stringsBefore) << "no empty host string is made";
}

// The count is refused before a byte is read, so a huge count over a short buffer is safe.
TEST_F(BuildUnicodeStringTest, CountsFrom2To31AreRefused) {
  startDebugLog();
  const char text[] = "abc";
  // The build entry takes its count as int32_t, whose largest value is 2^31-1. 2^31 is therefore
  // the first count that would no longer fit and could turn negative when narrowed.
  EXPECT_EQ(REALBuildUnicodeString(text, int64_t(1) << 31, kUTF8), nullptr);
  EXPECT_EQ(REALBuildUnicodeString(text, INT64_MAX, kREALTextEncodingMacRoman), nullptr);
  EXPECT_EQ(debugLines(), (std::vector<std::string>(2, "QLX Debug: Count too big for REALBuildUnicodeString.")));
  // No lookup of the build entry shows that the refusal comes before any attempt to build.
  EXPECT_EQ(entries().lookups("REALBuildStringWithEncoding"), 0);
}

TEST_F(BuildUnicodeStringTest, UTF32IsBuiltWithItsNumberAndADebugLine) {
  startDebugLog();
  const std::string bytes("A\0\0\0", 4);
  Value s = adopt(REALBuildUnicodeString(bytes.data(), 4, kREALTextEncodingUTF32));
  // Unlike UTF-16, this text is not converted: the bytes and the label go through as given, and
  // the log names the encoding in decimal, 201326848 being 0x0C000100.
  EXPECT_EQ(encodingOf(s.hostString()), uint32_t(kREALTextEncodingUTF32));
  EXPECT_EQ(bytesOf(s.hostString()), bytes);
  EXPECT_EQ(debugLines(), std::vector<std::string>{"QLX Debug: Unknown encoding in REALBuildUnicodeString 201326848"});
}

TEST_F(BuildUnicodeStringTest, MissingEntriesGiveNil) {
  entries().leaveOut("REALBuildStringWithEncoding");
  EXPECT_EQ(REALBuildUnicodeString("abc", 3, kUTF8), nullptr);
  EXPECT_EQ(REALBuildUnicodeString("A\0", 2, kREALTextEncodingUTF16), nullptr);
  // The build entry is put back first, so the second half can get past building the UTF-16 string
  // and fail only at its conversion.
  entries().putBack("REALBuildStringWithEncoding");
  entries().leaveOut("REALConvertString");
  const int64_t stringsBefore = simhost::liveStringCount();
  EXPECT_EQ(REALBuildUnicodeString("A\0", 2, kREALTextEncodingUTF16), nullptr);
  EXPECT_EQ(simhost::liveStringCount(), stringsBefore) << "the UTF-16 string is dropped without a conversion";
}

class BuildUnicodeStringOlderHostTest : public OlderHostFrameTest {};

TEST_F(BuildUnicodeStringOlderHostTest, WithoutSetStringEncodingTheStringKeepsTheHostsLabel) {
  // A missing label entry is no reason to give up the text: the string is still returned, with the
  // label the host gave it when it was built.
  entries().leaveOut("REALSetStringEncoding");
  Value s = adopt(REALBuildUnicodeString("abc", 3, kUTF8));
  EXPECT_EQ(bytesOf(s.hostString()), "abc");
  EXPECT_EQ(encodingOf(s.hostString()), simhost::kBuildStringEncoding);
}

TEST_F(BuildUnicodeStringOlderHostTest, UTF16WithoutBuildStringLogsOutOfMemory) {
  entries().leaveOut("REALBuildString");
  startDebugLog();
  EXPECT_EQ(REALBuildUnicodeString("A\0", 2, kREALTextEncodingUTF16), nullptr);
  EXPECT_EQ(REALBuildUnicodeString("abc", 3, kUTF8), nullptr);
  // Both builds fail, but only the UTF-16 route logs it, so there is one line for two calls.
  EXPECT_EQ(debugLines(), std::vector<std::string>{"QLX Debug: Out of memory in REALBuildUnicodeStringUTF16."});
}

// --- The host version that brings encoded strings and ready Cocoa strings ----------------

struct StringVersionCase {
  double version;
  bool encoded;  // strings built with their encoding, ready strings asked for through both wrappers
};
void PrintTo(const StringVersionCase& c, std::ostream* os) { *os << c.version; }

class StringsByVersion : public FrameTest, public ::testing::WithParamInterface<StringVersionCase> {
 protected:
  // The version comes from the test parameter, so the fixture starts a different host for each
  // case.
  simhost::HostConfig hostConfig() const override {
    simhost::HostConfig config;
    config.version = GetParam().version;
    return config;
  }
};

TEST_P(StringsByVersion, EncodedStringsAndReadyStringsFrom2012On) {
  const bool encoded = GetParam().encoded;
  simhost::answerReadyStringsWith([](REALstring) -> CFStringRef { return nullptr; });
  Value s = hostString("caf\x8E", kREALTextEncodingMacRoman);
  EXPECT_EQ(utf8Of(NewNSString(s.hostString())), "caf\xC3\xA9");
  // All answers are nil, so each wrapper in use makes one request: two from 2012.0 on, one before.
  EXPECT_EQ(simhost::readyStringRequests(), encoded ? 2 : 1);

  Value built = adopt(REALBuildUnicodeString("caf\x8E", 4, kREALTextEncodingMacRoman));
  // The label is the same on both hosts; the lookups below show which way it got there.
  EXPECT_EQ(encodingOf(built.hostString()), uint32_t(kREALTextEncodingMacRoman));
  EXPECT_EQ(entries().lookups("REALBuildStringWithEncoding"), encoded ? 1 : 0);
  EXPECT_EQ(entries().lookups("REALSetStringEncoding"), encoded ? 0 : 1);
}

// The two values sit on either side of the switch, and 2012.0 itself counts as new. The names are
// spelled out because a version number's decimal point is not allowed in a test name.
INSTANTIATE_TEST_SUITE_P(Thresholds, StringsByVersion,
                         ::testing::Values(StringVersionCase{2012.0, true}, StringVersionCase{2011.99, false}),
                         [](const auto& info) { return info.param.encoded ? "Host2012" : "Host201199"; });

// --- Exceptions while building ------------------------------------------------------------

// A build entry that throws what the test chooses for the next `throws` calls, then builds.
struct FailingBuild {
  // The state is static because the host calls entry through a plain function pointer, which has
  // no room for an object. It outlasts a test, so install sets every field again.
  static inline int throws = 0;
  static inline int kind = 0;  // 0: out_of_range("vector"), 1: a non-standard exception, 2: bad_alloc
  static inline REALBuildStringWithEncodingProc real = nullptr;
  static REALstring entry(const char* bytes, int32_t count, uint32_t encoding) {
    if (throws > 0) {
      // Counted down before throwing, so a call that fails still uses up one of the planned
      // failures.
      --throws;
      if (kind == 0) throw std::out_of_range("vector");
      // An int does not derive from std::exception, so only a catch-all handler can stop it.
      if (kind == 1) throw 42;
      throw std::bad_alloc();
    }
    return real(bytes, count, encoding);
  }
  static void install(simhost::Entries& entries, int kindToThrow, int count) {
    // The real entry must be resolved before the replacement is added. The other way round, real
    // would point at entry itself, and the first build that should succeed would call itself
    // without end.
    real = reinterpret_cast<REALBuildStringWithEncodingProc>(entries.resolve("REALBuildStringWithEncoding"));
    entries.add("REALBuildStringWithEncoding", reinterpret_cast<void*>(entry));
    kind = kindToThrow;
    throws = count;
  }
};

TEST_F(BuildUnicodeStringTest, AStandardExceptionBecomesTheMatchingHostException) {
  // Only one call fails. The message of the host exception is a host string too, and building it
  // needs the entry to work again.
  FailingBuild::install(entries(), 0, 1);
  EXPECT_EQ(REALBuildUnicodeString("abc", 3, kUTF8), nullptr);
  simhost::RaisedException raised = raisedOnce();
  EXPECT_EQ(raised.className, "OutOfBoundsException");
  EXPECT_EQ(raised.message, "C++ reports range error: vector");
}

TEST_F(BuildUnicodeStringTest, AnyOtherExceptionBecomesARuntimeException) {
  FailingBuild::install(entries(), 1, 1);
  startDebugLog();
  // Goes through the UTF-16 route, so that path must stop exceptions as well and return nil.
  EXPECT_EQ(REALBuildUnicodeString("A\0", 2, kREALTextEncodingUTF16), nullptr);
  simhost::RaisedException raised = raisedOnce();
  EXPECT_EQ(raised.className, "RuntimeException");
  EXPECT_EQ(raised.message, "Sorry, but there was an unnamed C++ Exception.");
  EXPECT_EQ(debugLines(), std::vector<std::string>{"QLX Debug: Unnamed C++ Exception."});
}

// Raising the failure builds its message with the same failing host: the message build fails
// too, and the program still gets exactly one exception, without a message.
TEST_F(BuildUnicodeStringTest, AHostThatKeepsFailingGetsOneExceptionWithoutMessage) {
  FailingBuild::install(entries(), 2, 1000);
  EXPECT_EQ(REALBuildUnicodeString("abc", 3, kUTF8), nullptr);
  simhost::RaisedException raised = raisedOnce();
  EXPECT_EQ(raised.className, "OutOfMemoryException");
  EXPECT_FALSE(raised.hasMessage);
  // Two of the 1000 failures are used, one by the text and one by the message. A smaller number
  // would mean that failing to build the message had started another round of raising.
  EXPECT_EQ(FailingBuild::throws, 998);
  // The failing entry is still installed; with no failures left it passes calls on to the real
  // one.
  FailingBuild::throws = 0;
  Value s = adopt(REALBuildUnicodeString("abc", 3, kUTF8));
  EXPECT_EQ(bytesOf(s.hostString()), "abc") << "later builds work again";
}

}  // namespace
