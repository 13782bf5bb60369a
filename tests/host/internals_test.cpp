// The plugin's frame seen from inside: the entry-point cache, the event lookup, the scope guard
// for host references, flag normalisation and the debug log's buffer. The plugin's objects are
// linked into this test.
#include <string>

#include "hostapi/DebugLog.h"
#include "hostapi/EntryPoints.h"
#include "hostapi/EventLookup.h"
#include "hostapi/FreeLater.h"
#include "hostapi/Globals.h"
#include "platform/appkit/AppKitTypes.h"
#include "platform/corefoundation/CFBase.h"
#include "plugin/PluginMain.h"
#include "simhost/Declaration.h"
#include "simhost/HostString.h"
#include "tests/support/HostTest.h"

namespace {

using simhost::HostConfig;
using simhost::Value;

// Tests here call the plugin's own functions directly, and those functions go back to the host
// through entries that a resolver hands out. entries() counts the lookups and can withhold,
// restore or replace an entry, so a test observes the plugin by changing what it finds. Such a
// change has to come before the wrapper concerned first succeeds, because a found entry is kept.
class Internals : public HostTest {
 protected:
  // Gives the host the entry point linked into this binary, so the caches and globals that the
  // tests touch directly are the ones the host's load has set up.
  REALPluginMainProc linkedPlugin() const override { return REALPluginMain; }
};

TEST_F(Internals, AWrapperAsksTheResolverOnceAndKeepsTheAnswer) {
  Value s = Value::string("x");
  REALLockString(s.hostString());
  REALLockString(s.hostString());
  EXPECT_EQ(entries().lookups("REALLockString"), 1);
  // The value holds one reference and the two locks add two. The unlocks below return the count to
  // the value's own.
  EXPECT_EQ(simhost::stringRefCount(s.hostString()), 3);
  REALUnlockString(s.hostString());
  REALUnlockString(s.hostString());
}

TEST_F(Internals, AMissingEntryAnswersEmptyAndIsAskedForAgain) {
  entries().leaveOut("REALGetStringEncoding");
  Value s = Value::string("x");
  EXPECT_EQ(REALGetStringEncoding(s.hostString()), 0u);
  EXPECT_EQ(REALGetStringEncoding(s.hostString()), 0u);
  // A failed lookup is not cached: two calls while the entry is missing make two lookups.
  EXPECT_EQ(entries().lookups("REALGetStringEncoding"), 2);
  entries().leaveOut("REALLockString");
  REALLockString(s.hostString());
  EXPECT_EQ(simhost::stringRefCount(s.hostString()), 1) << "a missing lock entry does nothing";
  entries().putBack("REALLockString");
  REALLockString(s.hostString());
  // Of the three lock calls the first finds nothing, the second finds the entry and this third one
  // uses the cache, hence two lookups.
  REALLockString(s.hostString());
  EXPECT_EQ(entries().lookups("REALLockString"), 2) << "found on the second ask, then kept";
  REALUnlockString(s.hostString());
  REALUnlockString(s.hostString());
}

// Both wrappers resolve the same entry name, each into a cache of its own: once the entry is
// there, each asks for it once more and then never again (a shared cache would ask once).
TEST_F(Internals, TheTwoCFStringWrappersKeepSeparateCaches) {
  entries().leaveOut("REALGetStringCFString");
  Value s = Value::string("x");
  EXPECT_EQ(REALCopyStringCFString(s.hostString()), nullptr);
  EXPECT_EQ(REALGetStringCFString(s.hostString()), nullptr);
  EXPECT_EQ(entries().lookups("REALGetStringCFString"), 2);
  entries().putBack("REALGetStringCFString");
  // The two failed calls above account for 2 lookups. Round 0 adds one for each wrapper, making 4,
  // and round 1 must add none.
  for (int round = 0; round < 2; ++round) {
    for (auto wrapper : {REALCopyStringCFString, REALGetStringCFString}) {
      CFStringRef text = wrapper(s.hostString());
      ASSERT_NE(text, nullptr);
      CFRelease(text);
    }
    EXPECT_EQ(entries().lookups("REALGetStringCFString"), 4) << "round " << round;
  }
}

TEST_F(Internals, FreeLaterDropsTheObjectThenTheStringAndSkipsClearedVariables) {
  static std::vector<std::string> order;
  // A lambda that becomes a plain function pointer cannot capture, so the real entries and the
  // order list are static. The real entries are resolved before add() replaces them; otherwise the
  // recorders would call themselves.
  static REALUnlockObjectProc realUnlockObject =
      reinterpret_cast<REALUnlockObjectProc>(entries().resolve("REALUnlockObject"));
  static REALUnlockStringProc realUnlockString =
      reinterpret_cast<REALUnlockStringProc>(entries().resolve("REALUnlockString"));
  entries().add("REALUnlockObject", reinterpret_cast<void*>(+[](REALobject o) {
                  order.push_back("object");
                  realUnlockObject(o);
                }));
  entries().add("REALUnlockString", reinterpret_cast<void*>(+[](REALstring s) {
                  order.push_back("string");
                  realUnlockString(s);
                }));
  {
    REALobject object = host().newInstance("Object").releaseObject();
    REALstring string = Value::string("text").releaseString();
    // The guard gets the addresses of the variables, not their values, and is declared after them
    // so that it ends first, while both still exist.
    rbFreeLater guard(&object, &string);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"object", "string"}));
  order.clear();
  {
    REALobject object = host().newInstance("Object").releaseObject();
    rbFreeLater guard(&object);
    REALUnlockObject(object);
    // The unlock by hand has just recorded an "object" of its own. Clearing the list leaves only
    // what the guard does at the end of the scope.
    order.clear();
    object = nullptr;
  }
  EXPECT_TRUE(order.empty()) << "a variable cleared before the scope ends is not unlocked";
}

TEST_F(Internals, EventLookupFindsTheProgramsHandlerThroughTheIdentity) {
  Value overlay = host().newInstance("OverlayQLX");
  REALobject o = overlay.object();
  EXPECT_EQ(FindEventHandler(o, kEventMouseDown), nullptr) << "the program implements no handler";
  std::vector<int64_t> received;
  host().setHandler(overlay, "MouseDown", [&](const std::vector<Value>& args) {
    for (const Value& a : args) received.push_back(a.integer());
    return Value::Bool(true);
  });
  void* handler = FindEventHandler(o, kEventMouseDown);
  ASSERT_NE(handler, nullptr);
  EXPECT_EQ(FindEventHandler(o, kEventMouseUp), nullptr) << "each event has its own identity";
  // The first template argument is the handler's result, the rest are its parameters. The values
  // would show a narrowed or unsigned argument: -79 needs its sign and 131072 (2 to the 17th) does
  // not fit in 16 bits. The extra parentheses keep the template's commas from splitting the
  // macro's arguments.
  EXPECT_EQ((CallEventHandler<RBBoolean, int64_t, int64_t, int64_t>(handler, o, 10, -79, 131072)), 1);
  EXPECT_EQ(received, (std::vector<int64_t>{10, -79, 131072}));
}

// What the host handed out for a handler is a handler only until the program removes it: a
// plugin that kept the pointer and calls it later ends the process, where a real host may have
// freed the code. A handler set again is handed out anew.
TEST_F(Internals, AHandlerPointerKeptPastTheHandlersRemovalEndsTheProcess) {
  Value overlay = host().newInstance("OverlayQLX");
  REALobject o = overlay.object();
  int calls = 0;
  auto count = [&calls](const std::vector<Value>&) {
    ++calls;
    return Value();
  };
  host().setHandler(overlay, "GotFocus", count);
  void* kept = FindEventHandler(o, kEventGotFocus);
  ASSERT_NE(kept, nullptr);
  host().removeHandler(overlay, "GotFocus");
  EXPECT_EQ(FindEventHandler(o, kEventGotFocus), nullptr);
  host().setHandler(overlay, "GotFocus", count);
  void* fresh = FindEventHandler(o, kEventGotFocus);
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh, kept);
  CallEventHandler<void>(fresh, o);
  EXPECT_EQ(calls, 1);
  EXPECT_DEATH(CallEventHandler<void>(kept, o), "GotFocus handler of .* kept after the program removed the handler");
  // EXPECT_DEATH runs its statement in a child process, so this count holds only the call through
  // the fresh pointer.
  EXPECT_EQ(calls, 1);
}

// The plugin calls each handler through the type of its declaration; whether that type has a
// result is what the host reads from the same declaration.
TEST_F(Internals, EveryEventIsCalledWithTheResultItsDeclarationGives) {
  for (int n = 0; n < 17; ++n) {
    // The same number serves as enum value and as row index, so OverlayEvent and OverlayEvents
    // must stay in the same order.
    auto event = static_cast<OverlayEvent>(n);
    simhost::Declaration declared = simhost::parseDeclaration(OverlayEvents[n].declaration);
    EXPECT_EQ(EventHasResult(event), declared.result != simhost::TypeName::None) << OverlayEvents[n].declaration;
  }
}

// The host reads the whole identity the plugin passes: one that differs from the event's only
// above its low 32 bits names no event.
TEST_F(Internals, TheHostReadsTheEventIdentityWhole) {
  Value overlay = host().newInstance("OverlayQLX");
  host().setHandler(overlay, "MouseDown", [](const std::vector<Value>&) { return Value::Bool(false); });
  // Asks the host's entry directly, so that the test chooses the identity passed instead of
  // FindEventHandler.
  auto lookup = reinterpret_cast<GetEventInstanceProc>(entries().resolve("GetEventInstance"));
  const intptr_t identity = OverlayEvents[kEventMouseDown].forSystemUse;
  EXPECT_NE(lookup(overlay.object(), identity), nullptr);
  // Flips bit 32 alone. A host that cut the identity to 32 bits would still find MouseDown here.
  EXPECT_EQ(lookup(overlay.object(), identity ^ (intptr_t{1} << 32)), nullptr);
}

TEST_F(Internals, EventLookupFindsNothingWithoutTheHostEntry) {
  entries().leaveOut("GetEventInstance");
  Value overlay = host().newInstance("OverlayQLX");
  // With a handler set, the null answer below can only come from the missing entry.
  host().setHandler(overlay, "MouseDown", [](const std::vector<Value>&) { return Value::Bool(false); });
  EXPECT_EQ(FindEventHandler(overlay.object(), kEventMouseDown), nullptr);
}

class InternalsVersion9 : public Internals {
 protected:
  HostConfig hostConfig() const override {
    HostConfig c;
    // Any version below 2012 gives class-definition version 9, in which an event's row holds a
    // pointer to a record containing the identity rather than the identity itself.
    c.version = 2011.04;
    return c;
  }
};

TEST_F(InternalsVersion9, EventLookupReadsTheIdentityFromTheEventRecord) {
  // Without version 9 the lookups below would take the other path and prove nothing about the
  // record.
  ASSERT_EQ(CurrentREALControlVersion, 9u);
  Value overlay = host().newInstance("OverlayQLX");
  host().setHandler(overlay, "GotFocus", [](const std::vector<Value>&) { return Value(); });
  EXPECT_NE(FindEventHandler(overlay.object(), kEventGotFocus), nullptr);
  EXPECT_EQ(FindEventHandler(overlay.object(), kEventLostFocus), nullptr);
}

TEST(FlagNormalization, FollowsBothRulesAndLeavesOtherWordsAlone) {
  struct Case {
    uint32_t flags;
    double version;
    uint32_t expected;
  };
  // One rule turns 0x308 into 0x4 on hosts before 2020.02 and keeps the low bits: 0x30B becomes
  // 0x7. With 0x400 also set, as in 0x708, the word stays as it is. The other rule removes 0x40000
  // and puts 0x4 in its place at 2010.029, but not at 2010.0, where the result is 0. 0x40308 at
  // 2019.0 meets both and still ends as 0x4.
  const Case cases[] = {
      {2, 2021.0, 2},          {0x200, 2001.0, 0x200}, {0x26, 2013.04, 0x26},  {0x308, 2020.01, 0x4},
      {0x308, 2020.02, 0x308}, {0x30B, 2019.0, 0x7},   {0x708, 2019.0, 0x708}, {0x40000, 2010.029, 0x4},
      {0x40000, 2010.0, 0},    {0x40002, 2013.0, 0x6}, {0x40308, 2019.0, 0x4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NormalizeFlags(c.flags, c.version), c.expected) << std::hex << c.flags << " at " << c.version;
  }
}

TEST(ControlVersion, FollowsTheHostVersionThresholds) {
  // The pairs sit on both sides of each step: 2012.0, 2013.0, 2013.03 and 2013.04 are the first
  // versions of their forms. A version of 0.0 falls into the oldest form.
  const std::pair<double, uint32_t> cases[] = {{0.0, 9},     {2011.04, 9},  {2011.99, 9},  {2012.0, 10},  {2012.99, 10},
                                               {2013.0, 11}, {2013.02, 11}, {2013.03, 12}, {2013.04, 13}, {2024.1, 13}};
  for (auto [host, expected] : cases) EXPECT_EQ(ControlVersionForHost(host), expected) << host;
}

TEST(RecordSize, RoundsUpToAMultipleOf16AndKeepsOne) {
  // Adding 15 and dropping the remainder gives the results: 104 + 15 = 119, which holds 7 whole
  // sixteens, so 112. An exact multiple such as 112 stays unchanged.
  const std::pair<uint64_t, uint64_t> cases[] = {{104, 112}, {112, 112}, {200, 208}, {1, 16}};
  for (auto [size, expected] : cases) EXPECT_EQ(RoundedRecordSize(size), expected) << size;
}

class DebugLogBuffer : public Internals {};

TEST_F(DebugLogBuffer, CutsLongLinesAfter4095Bytes) {
  std::string longText(5000, 'x');
  LogMessageX("%s", longText.c_str());
  // The 905 bytes past the limit are dropped, not carried over into a second line.
  ASSERT_EQ(log().size(), 1u);
  EXPECT_EQ(log()[0], std::string(4095, 'x'));
}

TEST_F(DebugLogBuffer, RendersANullAddressAsThePlatformDoes) {
  DebuggingEnabled = 1;
  QLX_DEBUG("Event Draw", static_cast<void*>(nullptr));
  // The switch is a global of the plugin, so it is turned off again here, which also lets the next
  // line show that nothing is logged without it.
  DebuggingEnabled = 0;
  QLX_DEBUG("not written");
  char expected[64];
  // The C library decides how %p prints null, so the expected text is made with the same call
  // instead of being spelled out.
  std::snprintf(expected, sizeof expected, "QLX Debug: Event Draw %p", static_cast<void*>(nullptr));
  EXPECT_EQ(log(), std::vector<std::string>{expected});
}

}  // namespace
