// Foundation: autorelease pools per thread, exceptions, NSLog, and the OS calls beside it: the
// main-thread test and sysctl by name.
#include <sys/sysctl.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <optional>
#include <regex>
#include <thread>

#include "platform/foundation/NSArray.h"
#include "platform/testing/Counters.h"
#include "platform/testing/LogCapture.h"
#include "tests/support/PlatformTest.h"

namespace {

// Checks the platform's Foundation layer and two OS calls by their visible results: retain counts,
// exception names and reasons, log lines, and errno with the bytes left in a buffer. Tests that
// need a second thread join it before they read what it left, so their shared locals need no lock.
// The sysctl test compares the answers askSysctl collects with the cache size kernelL3Bytes reads
// from the kernel's own files.
class Foundation : public PlatformTest {};

TEST_F(Foundation, ExceptionsAreThrownAndCaughtAsPointers) {
  try {
    NSException::raise("NSRangeException", "index %d beyond bounds [0 .. %d]", 5, 2);
    // FAIL records the failure and returns instead of throwing, so the clause below sees only what
    // raise threw.
    FAIL() << "no exception";
  } catch (NSException* e) {
    EXPECT_EQ(e->name()->utf8(), "NSRangeException");
    EXPECT_EQ(e->reason()->utf8(), "index 5 beyond bounds [0 .. 2]");
    EXPECT_EQ(e->description()->utf8(), e->reason()->utf8());
    EXPECT_EQ(e->userInfo(), nullptr);
  }
}

TEST_F(Foundation, ArraysHoldTheirObjectsAndRaiseOutsideTheirRange) {
  // Both strings are created outside the pool and owned by the test with a count of 1, so the
  // counts below show the array's share alone.
  NSString* first = NSString::alloc()->initWithUTF8String("first");
  NSString* second = NSString::alloc()->initWithUTF8String("second");
  const id objects[] = {first, second};
  {
    // The array is autoreleased into this pool. The end of the block therefore destroys it, which
    // brings the count of first from 2 back to 1.
    NSAutoreleasePoolScope pool;
    NSArray* array = NSArray::arrayWithObjects(objects, 2);
    EXPECT_EQ(array->count(), 2u);
    EXPECT_EQ(array->objectAtIndex(1), second);
    EXPECT_EQ(array->firstObject(), first);
    EXPECT_EQ(first->retainCount(), 2u) << "the array retains what it holds";
    try {
      // With two objects, index 2 is the first one out of range.
      array->objectAtIndex(2);
      FAIL() << "no exception";
    } catch (NSException* e) {
      EXPECT_EQ(e->name()->utf8(), "NSRangeException");
    }
    EXPECT_EQ(NSArray::arrayWithObjects(objects, 0)->firstObject(), nil);
  }
  EXPECT_EQ(first->retainCount(), 1u) << "the array let its objects go when it went";
  first->release();
  second->release();
}

TEST_F(Foundation, OtherExceptionsPassACocoaCatchClause) {
  auto body = []() {
    try {
      throw std::out_of_range("vector");
    } catch (NSException*) {
      // Reached only if the pointer clause wrongly took the C++ exception; the lambda would then
      // return and EXPECT_THROW would fail.
      return false;
    }
  };
  EXPECT_THROW(body(), std::out_of_range);
}

TEST_F(Foundation, FormatsObjectsWithTheirDescription) {
  NSString* name = NSString::stringWithUTF8String("NSRangeException");
  // The nil argument must print as (null). 1LL << 40 does not fit in 32 bits, so it shows that
  // %lld reads the full width, and %5.2f pads 2.50 to five characters, hence the two spaces before
  // it in the result.
  NSString* text =
      NSString::stringWithFormat("A %@: %@, Info: %@ %s %lld %5.2f %%", name, name, nil, "x", 1LL << 40, 2.5);
  EXPECT_EQ(text->utf8(), "A NSRangeException: NSRangeException, Info: (null) x 1099511627776  2.50 %");
}

TEST_F(Foundation, FormattedBytesThatAreNotUtf8AreKeptOneCharacterEach) {
  // A %s argument in a legacy encoding ("caf" and e acute in ISO Latin 1) must not cost the
  // whole text, neither in a string nor in an exception's reason.
  const std::u16string expected = u"name: caf\u00E9";
  // In UTF-8 the byte E9 opens a three-byte sequence, but the string ends there. The fallback maps
  // the byte to the character of the same value, U+00E9.
  EXPECT_EQ(NSString::stringWithFormat("name: %s", "caf\xE9")->units(), expected);
  try {
    NSException::raise("NSInvalidArgumentException", "name: %s", "caf\xE9");
    FAIL() << "no exception";
  } catch (NSException* e) {
    ASSERT_NE(e->reason(), nullptr);
    EXPECT_EQ(e->reason()->units(), expected);
  }
}

TEST_F(Foundation, NSLogWritesOneLineWithDateProcessAndThread) {
  testing::internal::CaptureStderr();
  // The format already ends in a newline, and the pattern below accepts exactly one at the end of
  // the output.
  NSLog((NSString*)CFSTR("%@ then %d\n"), NSString::stringWithUTF8String("text"), 7);
  std::string out = testing::internal::GetCapturedStderr();
  std::regex shape(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} [^\[]+\[\d+:\d+\] text then 7\n$)");
  EXPECT_TRUE(std::regex_match(out, shape)) << out;
}

TEST_F(Foundation, NSLogCaptureTakesTheLinesInstead) {
  std::vector<std::string> lines;
  platform_testing::setLogCapture([&](const std::string& line) { lines.push_back(line); });
  testing::internal::CaptureStderr();
  NSLog((NSString*)CFSTR("%s%s %p"), "QLX Debug: ", "handle", static_cast<void*>(nullptr));
  std::string out = testing::internal::GetCapturedStderr();
  // The callback refers to the local lines, so it is removed before an assertion can leave the
  // test early.
  platform_testing::setLogCapture(nullptr);
  EXPECT_EQ(out, "");
  ASSERT_EQ(lines.size(), 1u);
  // Only the start is compared, because the text %p gives for a null pointer depends on the C
  // library.
  EXPECT_EQ(lines[0].rfind("QLX Debug: handle ", 0), 0u);
}

TEST_F(Foundation, AnObjectAutoreleasedWithoutAPoolIsReportedNotLost) {
  std::vector<std::string> lines;
  platform_testing::setLogCapture([&](const std::string& line) { lines.push_back(line); });
  NSUInteger before = platform_testing::autoreleasedWithoutPoolCount();
  // The worker opens no pool, so the string it makes has nowhere to go and must be counted and
  // logged.
  std::thread worker([] { NSString::stringWithUTF8String("no pool on this thread"); });
  worker.join();
  platform_testing::setLogCapture(nullptr);
  EXPECT_EQ(platform_testing::autoreleasedWithoutPoolCount(), before + 1);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("autoreleased with no pool in place"), std::string::npos);
  platform_testing::releaseAutoreleasedWithoutPool();
  EXPECT_EQ(platform_testing::autoreleasedWithoutPoolCount(), 0u);
}

TEST_F(Foundation, PoolsArePerThread) {
  // Starts at -1, so that the expected 0 can only come from the worker.
  int collected = -1;
  std::thread worker([&] {
    NSAutoreleasePoolScope pool;
    NSString::stringWithUTF8String("worker");
    collected = static_cast<int>(platform_testing::autoreleasedWithoutPoolCount());
  });
  worker.join();
  EXPECT_EQ(collected, 0) << "the worker's own pool took the object";
}

TEST_F(Foundation, MainThreadIsTheProcesssFirstThread) {
  EXPECT_EQ(pthread_main_np(), 1);
  int onWorker = -1;
  std::thread worker([&] { onWorker = pthread_main_np(); });
  worker.join();
  EXPECT_EQ(onWorker, 0);
}

// The L3 of the first processor as the kernel describes it, read here on its own.
std::optional<int64_t> kernelL3Bytes() {
  std::ifstream in("/sys/devices/system/cpu/cpu0/cache/index3/size");
  int64_t kilobytes = 0;
  char unit = 0;
  // The file holds text such as 32768K, read as 32768 and K, which gives 33554432 bytes. A missing
  // file or another unit gives no value, and the test then expects the name to be unknown.
  if (!(in >> kilobytes >> unit) || unit != 'K') return std::nullopt;
  return kilobytes * 1024;
}

struct SysctlAnswer {
  int result;
  int error;  // errno when result is -1
  size_t size;
  unsigned char bytes[8];
};
// room is the size passed to the call and must not exceed the 8 bytes of the answer's buffer. A
// non-null newValue turns the question into an attempt to write an int.
SysctlAnswer askSysctl(const char* name, size_t room, void* newValue = nullptr) {
  SysctlAnswer a{};
  // The fill pattern shows afterwards which bytes the call left alone.
  std::memset(a.bytes, 0xAB, sizeof a.bytes);
  a.size = room;
  // A successful call need not reset errno, so an older error is cleared first.
  errno = 0;
  a.result = sysctlbyname(name, a.bytes, &a.size, newValue, newValue ? sizeof(int) : 0);
  a.error = errno;
  return a;
}

// The names the plugin and the frameworks ask, as the real call answers them: the value with its
// size, ENOENT for a name it does not know (the buffer untouched), ENOMEM with as much as fits.
TEST_F(Foundation, SysctlByNameAnswersTheNamesItKnowsAsTheOsDoes) {
  const std::optional<int64_t> l3 = kernelL3Bytes();
  const SysctlAnswer cache = askSysctl("hw.l3cachesize", 8);
  if (l3) {
    ASSERT_EQ(cache.result, 0) << std::strerror(cache.error);
    EXPECT_EQ(cache.size, 8u);
    int64_t value;
    std::memcpy(&value, cache.bytes, sizeof value);
    EXPECT_EQ(value, *l3);
    size_t size = 0;
    EXPECT_EQ(sysctlbyname("hw.l3cachesize", nullptr, &size, nullptr, 0), 0);
    EXPECT_EQ(size, 8u) << "a null buffer asks the size";
    // With room for 3 of the 8 bytes, the first three are copied and the fourth keeps its fill.
    const SysctlAnswer small = askSysctl("hw.l3cachesize", 3);
    EXPECT_EQ(small.result, -1);
    EXPECT_EQ(small.error, ENOMEM);
    EXPECT_EQ(std::memcmp(small.bytes, cache.bytes, 3), 0) << "as much as fits is copied";
    EXPECT_EQ(small.bytes[3], 0xAB);
  } else {
    EXPECT_EQ(cache.result, -1) << "no L3 described: the name is unknown";
    EXPECT_EQ(cache.error, ENOENT);
  }
  int one = 1;
  const SysctlAnswer written = askSysctl("hw.l3cachesize", 8, &one);
  EXPECT_EQ(written.result, -1);
  // An unknown name is reported as such even for a write; only a known one is refused with EPERM.
  EXPECT_EQ(written.error, l3 ? EPERM : ENOENT);

  const SysctlAnswer avx2 = askSysctl("hw.optional.avx2_0", 8);
#if defined(__x86_64__)
  ASSERT_EQ(avx2.result, 0);
  // The call was offered 8 bytes and sets the size to the 4 it used.
  EXPECT_EQ(avx2.size, 4u);
  int32_t flag;
  std::memcpy(&flag, avx2.bytes, sizeof flag);
  EXPECT_EQ(flag, __builtin_cpu_supports("avx2") ? 1 : 0);
#else
  EXPECT_EQ(avx2.result, -1);
  EXPECT_EQ(avx2.error, ENOENT);
#endif

  // Near misses count as unknown: the trailing dot and the bare prefix show that the whole name
  // must match.
  for (const char* unknown : {"hw.l2cachesize", "hw.perflevel0.l2cachesize", "hw.l3cachesize.", "hw", ""}) {
    const SysctlAnswer a = askSysctl(unknown, 8);
    EXPECT_EQ(a.result, -1) << unknown;
    EXPECT_EQ(a.error, ENOENT) << unknown;
    EXPECT_EQ(a.bytes[0], 0xAB) << unknown;
  }
}

TEST_F(Foundation, StringsConvertBetweenUtf8AndUtf16) {
  NSString* s = NSString::stringWithUTF8String("a\xC3\xA9\xF0\x9F\x98\x80");
  ASSERT_NE(s, nullptr);
  // One unit for a, one for the two-byte character and two for the four-byte one: 1 + 1 + 2 = 4.
  EXPECT_EQ(s->length(), 4u) << "a, e acute, and a surrogate pair";
  EXPECT_EQ(s->utf8(), "a\xC3\xA9\xF0\x9F\x98\x80");
  // In order: a sequence cut short, an overlong three-byte form, an encoded surrogate, a five-byte
  // form and an overlong slash.
  for (const char* bad : {"\xC3", "\xE0\x80\x80", "\xED\xA0\x80", "\xF8\x88\x80\x80\x80", "\xC0\xAF"}) {
    EXPECT_EQ(NSString::stringWithUTF8String(bad), nullptr) << "invalid UTF-8 gives nil";
  }
}

}  // namespace
