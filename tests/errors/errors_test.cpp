// Host exceptions as the program catches them: raised by class name, from standard exceptions
// and from Cocoa exceptions (with and without the sibling plugins), the catch-and-translate
// guard, and the one-time Cocoa set-up.
#include "hostapi/Errors.h"

#include <cstdio>
#include <new>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "hostapi/Globals.h"
#include "hostapi/Wrappers.h"
#include "simhost/HostObject.h"
#include "simhost/siblings/Siblings.h"
#include "tests/strings/FrameFixture.h"

namespace {

using simhost::RaisedException;
using simhost::SiblingPlugins;
using simhost::Value;

// Formats a pointer with %p, so the expected debug lines can name the exception object whose
// address is known only at run time.
std::string pointerText(const void* p) {
  char text[32];
  std::snprintf(text, sizeof text, "%p", p);
  return text;
}

using RaiseExceptionTest = FrameTest;

TEST_F(RaiseExceptionTest, CarriesClassMessageAndErrorNumberZero) {
  RaiseException("NilObjectException", "image is nil");
  RaisedException e = raisedOnce();
  EXPECT_EQ(e.className, "NilObjectException");
  EXPECT_TRUE(e.hasMessage);
  EXPECT_EQ(e.message, "image is nil");
  EXPECT_EQ(e.errorNumber, 0);
  // The one reference left is the one held by the record taken from the host.
  EXPECT_EQ(simhost::objectRefCount(e.object.object()), 1) << "the plugin dropped its own reference";
}

TEST_F(RaiseExceptionTest, TheMessageIsReadAsUTF8) {
  RaiseException("RuntimeException", "caf\xC3\xA9");
  RaisedException e = raisedOnce();
  EXPECT_EQ(e.message, "caf\xC3\xA9");
  // Equal bytes alone wouldn't show how the host will read them, so the encoding stored with the
  // string is checked too.
  const Value& message = simhost::sideOf(e.object.object()).propertyStore["Message"];
  EXPECT_EQ(simhost::stringEncoding(message.hostString()), uint32_t(kREALTextEncodingUTF8));
}

TEST_F(RaiseExceptionTest, AnUnknownClassFallsBackToRuntimeException) {
  RaiseException("NoSuchException", "text");
  RaisedException e = raisedOnce();
  EXPECT_EQ(e.className, "RuntimeException");
  EXPECT_EQ(e.message, "text");
  // The second way into the fallback: creating an instance of the named class fails, and
  // RuntimeException must take its place.
  host().setInstanceCreationFails("OutOfBoundsException", true);
  RaiseException("OutOfBoundsException", "again");
  EXPECT_EQ(raisedOnce().className, "RuntimeException");
}

TEST_F(RaiseExceptionTest, ANullMessageStaysNull) {
  RaiseException("IllegalCastException", nullptr);
  RaisedException e = raisedOnce();
  EXPECT_EQ(e.className, "IllegalCastException");
  // A null message leaves the property without a string, which is not the same as an empty one.
  EXPECT_FALSE(e.hasMessage);
}

// Each missing entry only shortens the steps; nothing leaks and nothing fails.
TEST_F(RaiseExceptionTest, MissingEntriesShortenTheSteps) {
  // With both entries gone nothing can reach the host. Below, only the raising entry comes back,
  // so the exception arrives but its message can't be set.
  entries().leaveOut("RuntimeRaiseException");
  entries().leaveOut("REALSetPropValueString");
  RaiseException("RuntimeException", "not raised");
  EXPECT_TRUE(host().takeExceptions().empty());
  entries().putBack("RuntimeRaiseException");
  RaiseException("RuntimeException", "unset");
  RaisedException e = raisedOnce();
  EXPECT_FALSE(e.hasMessage);
  EXPECT_EQ(e.errorNumber, 0);
}

TEST_F(RaiseExceptionTest, WithoutNewInstanceNothingIsRaised) {
  // Without this entry no exception object can be made, not even one of the fallback class, so the
  // call must end quietly.
  entries().leaveOut("PluginNewInstance");
  RaiseException("RuntimeException", "message string made and dropped");
  EXPECT_TRUE(host().takeExceptions().empty());
}

// --- Standard exceptions ------------------------------------------------------------------

struct EmptyBadAlloc : std::bad_alloc {
  // An empty text selects the wording that ends in a full stop, where std::bad_alloc's own text is
  // appended after a colon.
  const char* what() const noexcept override { return ""; }
};

// One row of the table: a function that raises the exception, and the host class and message it
// must turn into. A plain function pointer is enough because the lambdas capture nothing.
struct StandardCase {
  const char* name;
  void (*raise)();
  const char* hostClass;
  const char* message;
};
// GoogleTest finds this by argument-dependent lookup and prints the row's name in place of its raw
// bytes.
void PrintTo(const StandardCase& c, std::ostream* os) { *os << c.name; }

// Passes a temporary of exactly type E. It suits the exceptions built from a text; the bad_alloc
// rows take none and make theirs directly.
template <class E>
void raiseWith(const char* what) {
  RaiseRuntimeException(E(what));
}

// The range, overflow and underflow errors derive from std::runtime_error and std::out_of_range
// from std::logic_error. The last two rows raise those base classes themselves, so they check that
// only the derived kinds become OutOfBoundsException.
const StandardCase kStandardCases[] = {
    {"EmptyBadAlloc", [] { RaiseRuntimeException(EmptyBadAlloc()); }, "OutOfMemoryException",
     "Failed to allocate memory."},
    {"BadAlloc", [] { RaiseRuntimeException(std::bad_alloc()); }, "OutOfMemoryException",
     "Failed to allocate memory: std::bad_alloc"},
    {"RangeError", [] { raiseWith<std::range_error>("r"); }, "OutOfBoundsException", "C++ reports range error: r"},
    {"OutOfRange", [] { raiseWith<std::out_of_range>("vector"); }, "OutOfBoundsException",
     "C++ reports range error: vector"},
    {"Overflow", [] { raiseWith<std::overflow_error>("o"); }, "OutOfBoundsException", "C++ reports overflow error: o"},
    {"Underflow", [] { raiseWith<std::underflow_error>("u"); }, "OutOfBoundsException",
     "C++ reports underflow error: u"},
    {"Other", [] { raiseWith<std::runtime_error>("x"); }, "RuntimeException", "C++ Exception: x"},
    {"OtherWithoutText", [] { raiseWith<std::logic_error>(""); }, "RuntimeException", "C++ Exception."},
};

// Joins the host set-up of FrameTest with the table row as parameter, so each row runs as a test
// with its own fixture.
class StandardExceptions : public FrameTest, public ::testing::WithParamInterface<StandardCase> {};

TEST_P(StandardExceptions, MapToTheirHostClassAndText) {
  GetParam().raise();
  RaisedException e = raisedOnce();
  EXPECT_EQ(e.className, GetParam().hostClass);
  EXPECT_EQ(e.message, GetParam().message);
  EXPECT_EQ(e.errorNumber, 0);
}

// Test names may hold only letters, digits and underscores and must be unique, which the name of a
// new row has to respect.
INSTANTIATE_TEST_SUITE_P(Kinds, StandardExceptions, ::testing::ValuesIn(kStandardCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Cocoa exceptions ---------------------------------------------------------------------

NSException* rangeException() {
  // Returned autoreleased, as Cocoa's convenience constructors do, so the tests don't release it.
  return NSException::exceptionWithName(NSString::stringWithUTF8String("NSRangeException"),
                                        NSString::stringWithUTF8String("index 5 beyond bounds [0 .. 2]"), nil);
}

// The message the host exception carries when the plugin words it itself. The log line below is
// worded differently and ends in "(null)" because the exception has no user info.
const char* const kPluginWording = "A Cocoa NSRangeException was not handled: index 5 beyond bounds [0 .. 2]";
const char* const kSystemLogLine = "A NSRangeException: index 5 beyond bounds [0 .. 2], Info: (null)";

using CocoaExceptionWithoutSiblings = FrameTest;

TEST_F(CocoaExceptionWithoutSiblings, BecomesARuntimeExceptionWithTheSystemLogLine) {
  startDebugLog();
  NSException* e = rangeException();
  // The last line comes after the plugin has let go of the exception object: only the host's
  // record of the raise holds it then.
  std::vector<RaisedException> raisedByTheLastLine;
  // Stays -1 unless the last line arrives with exactly one exception raised, so a missing line
  // can't pass as a count.
  int64_t referencesAtTheLastLine = -1;
  // This capture replaces the fixture's, so it has to store each line itself for the comparison at
  // the end. At the closing line it also takes the exceptions from the host, which fixes what had
  // been raised by that moment.
  platform_testing::setLogCapture([&](const std::string& line) {
    log().push_back(line);
    if (line.find("RaiseNSExceptions ends") == std::string::npos) return;
    raisedByTheLastLine = host().takeExceptions();
    if (raisedByTheLastLine.size() == 1) {
      referencesAtTheLastLine = simhost::objectRefCount(raisedByTheLastLine[0].object.object());
    }
  });
  RaiseNSExceptionQLX(e);
  // An empty list here would mean that the closing line came before the raise, or never.
  ASSERT_EQ(raisedByTheLastLine.size(), 1u);
  EXPECT_EQ(referencesAtTheLastLine, 1);
  const RaisedException& raised = raisedByTheLastLine[0];
  EXPECT_EQ(raised.className, "RuntimeException");
  EXPECT_EQ(raised.message, kPluginWording);
  EXPECT_EQ(raised.errorNumber, 0);
  // Comparing the whole log also fixes the order: opening line, system log line, closing line.
  EXPECT_EQ(log(), (std::vector<std::string>{"QLX Debug: RaiseNSExceptions " + pointerText(e), kSystemLogLine,
                                             "QLX Debug: RaiseNSExceptions ends " + pointerText(e)}));
}

TEST_F(CocoaExceptionWithoutSiblings, TheSystemLogLineShowsTheUserInfo) {
  // The user info is a plain string here, so its text appears unchanged after "Info:". The host
  // message leaves it out.
  NSException* e =
      NSException::exceptionWithName(NSString::stringWithUTF8String("NSGenericException"),
                                     NSString::stringWithUTF8String("why"), NSString::stringWithUTF8String("details"));
  RaiseNSExceptionQLX(e);
  EXPECT_EQ(log(), std::vector<std::string>{"A NSGenericException: why, Info: details"});
  EXPECT_EQ(raisedOnce().message, "A Cocoa NSGenericException was not handled: why");
}

TEST_F(CocoaExceptionWithoutSiblings, WithoutAnyExceptionClassOnlyTheLogLineRemains) {
  entries().leaveOut("PluginNewInstance");
  RaiseNSExceptionQLX(rangeException());
  EXPECT_TRUE(host().takeExceptions().empty());
  // The system log line doesn't depend on the raise, so it remains when no host exception can be
  // made.
  EXPECT_EQ(log(), std::vector<std::string>{kSystemLogLine});
}

class CocoaExceptionWithTheClassOnly : public FrameTest {
 protected:
  // Loads a sibling that brings the NSExceptionQLX class before the plugin itself is loaded, since
  // the plugin must find it in place.
  simhost::HostConfig hostConfig() const override {
    simhost::HostConfig config;
    config.beforeLoad = [] {
      SiblingPlugins s;
      s.classes = {"NSExceptionQLX"};
      simhost::loadSiblings(s);
    };
    return config;
  }
};

// The case between the other two: the class exists and is preferred to RuntimeException, but the
// object is made without the sibling's function, so the call count stays 0 and the wording is the
// plugin's own.
TEST_F(CocoaExceptionWithTheClassOnly, BecomesAnNSExceptionQLXInThePluginsWords) {
  RaiseNSExceptionQLX(rangeException());
  RaisedException raised = raisedOnce();
  EXPECT_EQ(raised.className, "NSExceptionQLX");
  EXPECT_EQ(raised.message, kPluginWording);
  EXPECT_EQ(simhost::newNSExceptionCalls(), 0);
}

using CocoaExceptionWithSiblings = SiblingsLoadedFrameTest;

TEST_F(CocoaExceptionWithSiblings, BecomesTheSiblingsObject) {
  NSException* e = rangeException();
  RaiseNSExceptionQLX(e);
  RaisedException raised = raisedOnce();
  // Here the sibling builds the exception: its function runs once, the message is in its words and
  // the object wraps the very NSException passed in. The system log line is still written.
  EXPECT_EQ(simhost::newNSExceptionCalls(), 1);
  EXPECT_EQ(raised.className, "NSExceptionQLX");
  EXPECT_EQ(raised.message, simhost::siblingExceptionMessage(e));
  EXPECT_EQ(simhost::wrappedObject(raised.object.object()), e);
  EXPECT_EQ(simhost::objectRefCount(raised.object.object()), 1) << "the creation reference was dropped";
  EXPECT_EQ(log(), std::vector<std::string>{kSystemLogLine});
}

// --- The catch-and-translate guard --------------------------------------------------------

using TranslateTest = FrameTest;

TEST_F(TranslateTest, CocoaExceptionsBecomeHostExceptionsAndOthersPass) {
  // The fallback of -1 differs from the 7 the block returns, so a normal result is seen to pass
  // through untouched.
  EXPECT_EQ(TranslateCocoaExceptions(int64_t(-1), [] { return int64_t(7); }), 7);
  EXPECT_TRUE(host().takeExceptions().empty());

  // The block never returns normally, so the 0 is the fallback, given back after the Cocoa
  // exception has been turned into a host exception.
  EXPECT_EQ(TranslateCocoaExceptions(int64_t(0), []() -> int64_t { rangeException()->raise(); }), 0);
  EXPECT_EQ(raisedOnce().message, kPluginWording);

  bool ranOn = false;
  // The form without a result takes no fallback. The raise leaves the block at once, so the flag
  // stays false, and "bad %d" is formatted before the message reaches the host.
  TranslateCocoaExceptions([&] {
    NSException::raise("NSInvalidArgumentException", "bad %d", 3);
    ranOn = true;
  });
  EXPECT_FALSE(ranOn);
  EXPECT_EQ(raisedOnce().message, "A Cocoa NSInvalidArgumentException was not handled: bad 3");

  // The guard translates only Cocoa exceptions: a C++ exception keeps its type on the way to the
  // caller, and nothing is raised in the host.
  EXPECT_THROW(TranslateCocoaExceptions(0, []() -> int { throw std::runtime_error("not Cocoa"); }), std::runtime_error);
  EXPECT_TRUE(host().takeExceptions().empty());
}

// --- CocoaInit ----------------------------------------------------------------------------

TEST_F(CocoaExceptionWithSiblings, CocoaInitPreparesTheSiblingsOnce) {
  startDebugLog();
  CocoaInit();
  EXPECT_EQ(debugLines(),
            (std::vector<std::string>{"QLX Debug: CocoaInit Overlay", "QLX Debug: GetInstancesDictionaryQLX found.",
                                      "QLX Debug: Initialize Exceptions..."}));
  EXPECT_TRUE(CocoaInited);
  EXPECT_TRUE(ExceptionsInitialized);
  // The plugin uses the sibling's own dictionary rather than a second one.
  EXPECT_EQ(instances, simhost::siblingInstancesDictionary());
  EXPECT_EQ(simhost::prepareNSExceptionCalls(), 1);
  // Emptied so that the second call is judged alone: it must log nothing and must not prepare the
  // exceptions again.
  log().clear();
  CocoaInit();
  EXPECT_TRUE(log().empty());
  EXPECT_EQ(simhost::prepareNSExceptionCalls(), 1);
}

TEST_F(CocoaExceptionWithoutSiblings, CocoaInitWithoutSiblingsRunsOnceAndFindsNothing) {
  startDebugLog();
  CocoaInit();
  EXPECT_EQ(debugLines(), (std::vector<std::string>{
                              "QLX Debug: CocoaInit Overlay", "QLX Debug: GetInstancesDictionaryQLX is missing!",
                              "QLX Debug: Initialize Exceptions...", "QLX Debug: PrepareNSExceptionQLX not found"}));
  // The set-up counts as done even though both lookups failed, so the next call doesn't search
  // again. The other flag stays false and the dictionary null, which tells the two outcomes apart.
  EXPECT_TRUE(CocoaInited);
  EXPECT_FALSE(ExceptionsInitialized);
  EXPECT_EQ(instances, nullptr);
  log().clear();
  CocoaInit();
  EXPECT_TRUE(log().empty());
}

}  // namespace
