// A user types on the overlay once the program has given it the focus: KeyDown and KeyUp reach
// the program with the typed characters, the key code and the modifier flags, and a key the
// program does not take goes on up the responder chain.
#include <cstdint>
#include <string>
#include <vector>

#include "simhost/HostString.h"
#include "tests/keys/OverlayInputTest.h"

namespace {

using simhost::Value;

// What a key handler saw.
struct KeySeen {
  bool called = false;
  Value key;  // kept past the handler, so the view's own reference can be counted
  int64_t keyCode = -1;
  int64_t modifiers = -1;
};

class Keys : public OverlayInputTest {
 protected:
  // Installs a handler for KeyDown or KeyUp that records what it saw and answers `answer`, or
  // raises a Cocoa exception when `raises` is set.
  void handle(const char* event, KeySeen& seen, bool answer, bool raises = false) {
    host().setHandler(overlay(), event, [&seen, answer, raises](const std::vector<Value>& args) {
      seen.called = true;
      seen.key = args.at(0);
      seen.keyCode = args.at(1).integer();
      seen.modifiers = args.at(2).integer();
      if (raises) NSException::raise("NSGenericException", "the key handler failed");
      return Value::Bool(answer);
    });
  }

  // The key string the program got, as UTF-8, or "(nil)".
  static std::string text(const KeySeen& seen) {
    REALstring s = seen.key.hostString();
    return s ? simhost::stringToUtf8(s) : "(nil)";
  }
};

// Down and up, each with the answer of the handler: the key is swallowed only when the handler
// answers true; false and a Cocoa exception in the handler pass it on to the inherited method,
// which hands it up the chain to the window, where nobody takes it (a key-down beeps). The
// view drops its reference to the key string after the handler in every case.
TEST_F(Keys, TheHandlersAnswerDecidesWhetherTheKeyTravelsOn) {
  focus();
  ASSERT_TRUE(window()->isKeyWindow()) << "SetFocus makes the overlay key";

  enum class Outcome { kTakes, kDeclines, kRaises };
  struct Case {
    const char* event;
    const char* selector;
    Outcome outcome;
  };
  const Case cases[] = {
      {"KeyDown", "keyDown:", Outcome::kTakes},  {"KeyDown", "keyDown:", Outcome::kDeclines},
      {"KeyDown", "keyDown:", Outcome::kRaises}, {"KeyUp", "keyUp:", Outcome::kTakes},
      {"KeyUp", "keyUp:", Outcome::kDeclines},   {"KeyUp", "keyUp:", Outcome::kRaises},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.event) + " outcome " + std::to_string(static_cast<int>(c.outcome)));
    server().clearRecords();
    log().clear();
    KeySeen seen;
    handle(c.event, seen, c.outcome == Outcome::kTakes, c.outcome == Outcome::kRaises);
    bool down = std::string(c.event) == "KeyDown";
    if (down) {
      server().pressKey("q", 12);
    } else {
      server().releaseKey("q", 12);
    }

    ASSERT_TRUE(seen.called);
    EXPECT_EQ(text(seen), "q");
    ASSERT_NE(seen.key.hostString(), nullptr);
    EXPECT_EQ(simhost::stringRefCount(seen.key.hostString()), 1) << "only the program's copy is left";
    bool passedOn = c.outcome != Outcome::kTakes;
    EXPECT_EQ(unhandled(c.selector), passedOn ? 1u : 0u);
    EXPECT_EQ(server().beepCount(), passedOn && down ? 1u : 0u);
    if (!server().unhandledEvents().empty()) {
      EXPECT_EQ(server().unhandledEvents().front().lastResponderClass, "OverlayNSWindow");
    }
    bool logged = false;
    for (const std::string& line : log()) logged |= line == "the key handler failed";
    EXPECT_EQ(logged, c.outcome == Outcome::kRaises) << "the exception is written with its description";
    host().removeHandler(overlay(), c.event);
  }
}

// What the program receives for a key: the characters as a UTF-8 host string (none for a dead
// key or an event without characters), the key code widened without sign, and the modifier
// flags unmasked.
TEST_F(Keys, TheProgramGetsTheCharactersTheKeyCodeAndTheFlags) {
  focus();
  const NSEventModifierFlags deviceBits = 0x100 | 0x2;  // device-dependent bits below the mask
  struct Case {
    const char* label;
    const char* characters;
    uint16_t keyCode;
    NSEventModifierFlags flags;
    const char* expected;  // UTF-8, or nullptr for no string
  };
  const Case cases[] = {
      {"plain letter", "a", 0, 0, "a"},
      {"dead key", "", 33, NSEventModifierFlagOption, nullptr},
      {"no characters", nullptr, 122, NSEventModifierFlagFunction, nullptr},
      {"outside the Basic Multilingual Plane", "\xF0\x9F\x98\x80", 7, 0, "\xF0\x9F\x98\x80"},
      {"accented letter with shift and device bits", "\xC3\x89", 14, NSEventModifierFlagShift | deviceBits, "\xC3\x89"},
      {"the highest key code", "x", 65535, NSEventModifierFlagCommand, "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    for (const char* event : {"KeyDown", "KeyUp"}) {
      SCOPED_TRACE(event);
      KeySeen seen;
      handle(event, seen, true);
      if (std::string(event) == "KeyDown") {
        server().pressKey(c.characters, c.keyCode, c.flags);
      } else {
        server().releaseKey(c.characters, c.keyCode, c.flags);
      }
      ASSERT_TRUE(seen.called);
      if (c.expected) {
        ASSERT_NE(seen.key.hostString(), nullptr);
        EXPECT_EQ(simhost::stringBytes(seen.key.hostString()), c.expected);
        EXPECT_EQ(simhost::stringEncoding(seen.key.hostString()), uint32_t(kREALTextEncodingUTF8));
        EXPECT_EQ(simhost::stringRefCount(seen.key.hostString()), 1);
      } else {
        EXPECT_EQ(seen.key.hostString(), nullptr) << "no string at all, not an empty one";
      }
      EXPECT_EQ(seen.keyCode, int64_t(c.keyCode));
      EXPECT_EQ(seen.modifiers, int64_t(c.flags));
      host().removeHandler(overlay(), event);
    }
  }
  EXPECT_TRUE(server().unhandledEvents().empty());
}

// Without a handler the key goes to the inherited method and up the chain.
TEST_F(Keys, WithoutAHandlerTheKeyGoesUpTheChain) {
  focus();
  server().pressKey("z", 6);
  server().releaseKey("z", 6);
  EXPECT_EQ(unhandled("keyDown:"), 1u);
  EXPECT_EQ(unhandled("keyUp:"), 1u);
  EXPECT_EQ(server().beepCount(), 1u);
}

// Once the host object has closed the view has no target: the key goes to the inherited method.
TEST_F(Keys, WithoutATargetTheKeyGoesToTheInheritedMethod) {
  KeySeen seen;
  handle("KeyDown", seen, true);
  handle("KeyUp", seen, true);
  NSView* kept = closeKeepingView();
  server().clearRecords();
  for (NSEventType type : {NSEventTypeKeyDown, NSEventTypeKeyUp}) {
    NSEvent* event =
        NSEvent::keyEventWithType(type, NSMakePoint(10, 10), 0, 0, 0, nil, NSString::stringWithUTF8String("z"),
                                  NSString::stringWithUTF8String("z"), NO, 6);
    if (type == NSEventTypeKeyDown) {
      kept->keyDown(event);
    } else {
      kept->keyUp(event);
    }
  }
  kept->release();
  EXPECT_FALSE(seen.called);
  // The detached view is the end of its own chain now.
  ASSERT_EQ(server().unhandledEvents().size(), 2u);
  EXPECT_EQ(server().unhandledEvents()[0].selector, "keyDown:");
  EXPECT_EQ(server().unhandledEvents()[1].selector, "keyUp:");
  EXPECT_EQ(server().unhandledEvents()[0].lastResponderClass, "OverlayNSView");
}

// Before SetFocus the overlay is not key, so typing does not reach it.
TEST_F(Keys, KeysReachTheOverlayOnlyAfterSetFocus) {
  KeySeen seen;
  handle("KeyDown", seen, true);
  server().pressKey("a", 0);
  EXPECT_FALSE(seen.called);
  focus();
  server().pressKey("a", 0);
  EXPECT_TRUE(seen.called);
}

TEST_F(Keys, DebugLinesNameTheMethodAndTheHandler) {
  focus();
  KeySeen seen;
  handle("KeyUp", seen, false);
  setDebugging(true);
  server().pressKey("a", 0);
  server().releaseKey("a", 0);
  EXPECT_EQ(debugLabels({"-[OverlayNSView keyDown:]", "Event KeyDown", "-[OverlayNSView keyUp:]", "Event KeyUp"}),
            (std::vector<std::string>{"-[OverlayNSView keyDown:]", "Event KeyDown", "-[OverlayNSView keyUp:]",
                                      "Event KeyUp"}));
  // The program implements KeyUp only: the KeyDown line shows a null handler.
  bool nullHandlerShown = false;
  for (const std::string& line : debugLines())
    nullHandlerShown |= line.rfind("QLX Debug: Event KeyDown ", 0) == 0 && line.find("0x") == std::string::npos;
  EXPECT_TRUE(nullHandlerShown);
}

}  // namespace
