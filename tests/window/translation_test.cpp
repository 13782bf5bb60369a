// Cocoa exceptions inside window members become host exceptions, and the debug lines of the
// members carry their labels only while debugging is on.
#include "hostapi/Globals.h"
#include "platform/objc/runtime.h"
#include "simhost/siblings/Siblings.h"
#include "tests/overlay/OverlayTest.h"
#include "tests/support/RuntimeSubclass.h"

namespace {

using simhost::Value;

// A view of the program that fails to draw: setting the window's frame with display draws it.
class FailingView : public RuntimeSubclass<FailingView, NSView> {
 public:
  static constexpr const char* kClassName = "FailingView";
  static std::vector<runtime_class::Method> methods() { return {answer<&FailingView::drawRectImp>("drawRect:")}; }

 private:
  // The 3 goes through the format, giving the reason "drawing failed at 3". Since the test
  // searches for that finished text, it also checks that the formatted reason, not the bare
  // format, reaches the host.
  void drawRectImp(NSRect) { NSException::raise("NSRangeException", "drawing failed at %d", 3); }
};

// A key window of the program that fails to give up key status.
class ClingingWindow : public RuntimeSubclass<ClingingWindow, NSWindow> {
 public:
  static constexpr const char* kClassName = "ClingingWindow";
  // The two answers go together: YES lets the window take key status, and only then can the loss
  // of it be made to fail.
  static std::vector<runtime_class::Method> methods() {
    return {answer<&ClingingWindow::canBecomeKeyWindowImp>("canBecomeKeyWindow"),
            answer<&ClingingWindow::resignKeyWindowImp>("resignKeyWindow")};
  }

 private:
  BOOL canBecomeKeyWindowImp() { return YES; }
  void resignKeyWindowImp() { NSException::raise("NSInternalInconsistencyException", "staying key"); }
};

class Translation : public OverlayTest {
 protected:
  // Taking the exceptions also empties the host's list, which is why a loop can call this once per
  // step and find one each time. The context names the member in a failure message.
  void expectOneHostException(const char* reason, const std::string& context) {
    auto raised = host().takeExceptions();
    ASSERT_EQ(raised.size(), 1u) << context;
    EXPECT_FALSE(raised[0].className.empty()) << context;
    EXPECT_NE(raised[0].message.find(reason), std::string::npos) << context << ": " << raised[0].message;
  }
};

// Puts a subview that raises on drawing into the window, then changes the geometry through six
// members in turn. Each change redraws the window, so each has to report one host exception and
// leave the next one able to run.
TEST_F(Translation, ACocoaExceptionWhileApplyingTheGeometryBecomesAHostException) {
  Value overlay = openOverlay(100, 50, 300, 200);
  NSView* failing = FailingView::alloc()->initWithFrame(NSMakeRect(0, 0, 10, 10));
  windowOf(overlay)->contentView()->addSubview(failing);
  failing->release();
  const struct {
    const char* member;
    std::vector<Value> arguments;
    bool isProperty;
  } cases[] = {
      {"Left", {Value(1)}, true},
      {"Top", {Value(2)}, true},
      {"Width", {Value(30)}, true},
      {"Height", {Value(40)}, true},
      {"Move", {Value(5), Value(6)}, false},
      {"Resize", {Value(70), Value(80)}, false},
  };
  for (const auto& c : cases) {
    if (c.isProperty) {
      host().set(overlay, c.member, c.arguments[0]);
    } else {
      host().call(overlay, c.member, c.arguments);
    }
    expectOneHostException("drawing failed at 3", c.member);
  }
  // The fields hold the last Move (5, 6) and the last Resize (70, 80), which replaced 1, 2, 30 and
  // 40. So a new geometry is kept even though the drawing that followed it raised.
  const OverlayClassData& r = record(overlay);
  EXPECT_TRUE(hasGeometry(r, 5, 6, 70, 80));
}

TEST_F(Translation, ACocoaExceptionDuringSetFocusBecomesAHostException) {
  Value overlay = openOverlay(100, 50, 300, 200);
  ClingingWindow* other = static_cast<ClingingWindow*>(ClingingWindow::alloc()->initWithContentRect(
      NSMakeRect(600, 100, 100, 100), NSWindowStyleMaskTitled, NSBackingStoreBuffered, NO));
  other->setReleasedWhenClosed(NO);
  other->makeKeyAndOrderFront(nil);
  // A window that is not key has nothing to resign. Without this check SetFocus could succeed
  // quietly and the failure would show up in the wrong place.
  ASSERT_TRUE(other->isKeyWindow());
  host().call(overlay, "SetFocus");
  expectOneHostException("staying key", "SetFocus");
  other->orderOut(nil);
  other->release();
  host().takeExceptions();
}

// Runs a table of members twice, first with debugging off and then on. Two overlays are used
// because the event line also shows the handler's address: null for the one without handlers, a
// real address for the one that records events.
TEST_F(Translation, MembersWriteTheirLabelsOnlyWhileDebuggingIsOn) {
  Value overlay = openOverlay(100, 50, 300, 200);
  Value handled = openOverlay(100, 50, 300, 200);
  recordEvents(handled, {"WindowShown", "WindowHidden"});
  char none[32];
  // How %p writes a null pointer differs between C libraries, so the expected text is made with
  // the same format here.
  std::snprintf(none, sizeof none, "%p", static_cast<void*>(nullptr));
  const std::string nullHandler = none;
  struct Case {
    std::function<void()> run;
    std::vector<std::string> lines;  // the starts of the member's own lines, in order; {} for none at all
  };
  // A member that works through another writes both labels: setting Visible to false gives
  // SetVisible, then rbHideWindow, then the event. The overlay from newOverlay() has no window,
  // hence result 0 against result 1 for the opened one.
  const std::vector<Case> cases = {
      {[&] { host().get(overlay, "WindowID"); }, {"rbHIWindowGetCGWindowID"}},
      {[&] { host().get(overlay, "Left"); }, {"GetSize"}},
      {[&] { host().get(overlay, "Top"); }, {"GetSize"}},
      {[&] { host().get(overlay, "Visible"); }, {"GetVisible"}},
      {[&] { host().set(overlay, "Alpha", Value(0.5)); }, {"SetAlphaInternal"}},
      {[&] { host().get(overlay, "Alpha"); }, {}},
      {[&] { host().get(overlay, "NSWindow"); }, {"rbGetWindow"}},
      {[&] { host().get(overlay, "NSView"); }, {"rbGetView", "n " + nullHandler}},
      {[&] { host().get(overlay, "hasShadow"); }, {"result 1"}},
      {[&] { host().get(newOverlay(), "hasShadow"); }, {"result 0"}},
      {[&] { host().call(overlay, "Show"); }, {"rbShowWindow", "Event WindowShown " + nullHandler}},
      {[&] { host().call(handled, "Show"); }, {"rbShowWindow", "Event WindowShown 0x"}},
      {[&] { host().call(overlay, "Hide"); }, {"rbHideWindow", "Event WindowHidden " + nullHandler}},
      {[&] { host().set(handled, "Visible", Value::Bool(false)); },
       {"SetVisible", "rbHideWindow", "Event WindowHidden 0x"}},
      {[&] { host().call(overlay, "InvalidateShadow"); }, {}},
  };
  for (const Case& c : cases) c.run();
  EXPECT_TRUE(debugLines().empty());
  setDebugging(true);
  for (size_t i = 0; i < cases.size(); ++i) {
    log().clear();
    cases[i].run();
    if (cases[i].lines.empty()) {
      EXPECT_TRUE(debugLines().empty()) << "case " << i << ": " << debugLines()[0];
    } else {
      EXPECT_TRUE(debugLinesInOrder(cases[i].lines)) << "case " << i;
      // rfind from position 0 can match at the start alone, which makes this a starts-with test.
      EXPECT_EQ(debugLabels()[0].rfind(cases[i].lines[0], 0), 0u) << "case " << i << ": the label comes first";
    }
  }
  log().clear();
  host().call(overlay, "SetFocus");
  EXPECT_TRUE(debugLinesInOrder({"rbSetFocus", "-[OverlayNSWindow canBecomeKeyWindow]", "makeFirstResponder 1"}));
}

}  // namespace

namespace {

using simhost::Value;

// Each member that translates: the window message made to fail, and what the member answers.
class FailingWindowMessage : public OverlayTest {
 protected:
  void SetUp() override {
    OverlayTest::SetUp();
    // A skip or fatal failure in the base SetUp returns from that function only, so it has to be
    // looked at here before the host is used.
    if (IsSkipped() || HasFatalFailure()) return;
    overlay_ = openOverlay(100, 50, 300, 200);
    recordEvents(overlay_, {"WindowShown", "WindowHidden", "GotFocus"});
    // The window is shown and ignores clicks so that the true state differs from an empty answer:
    // a false Visible or a true IgnoreMouseClicks after a failure then tells where the value came
    // from.
    host().call(overlay_, "Show");
    host().set(overlay_, "IgnoreMouseClicks", Value::Bool(true));
    // Show has just raised WindowShown; the list is cleared so that an empty one later proves that
    // no event followed a failure.
    received().clear();
  }
  void TearDown() override {
    // The fixture's members outlive TearDown, so the overlay is let go here, before the base class
    // cleans up.
    overlay_ = Value();
    OverlayTest::TearDown();
  }
  // Arms the failure, runs the member and expects exactly one host exception naming the message.
  Value failing(const char* selector, const std::function<Value()>& member) {
    server().failNextMessages(selector);
    Value answer = member();
    auto raised = host().takeExceptions();
    // EXPECT instead of ASSERT, because ASSERT cannot be used in a function that returns a value;
    // the if below guards raised[0] in its place.
    EXPECT_EQ(raised.size(), 1u) << selector;
    if (!raised.empty()) {
      EXPECT_NE(raised[0].message.find(std::string("-[NSWindow ") + selector + "] failed"), std::string::npos)
          << raised[0].message;
      EXPECT_NE(raised[0].message.find("NSInternalInconsistencyException"), std::string::npos);
    }
    return answer;
  }
  Value get(const char* property) { return host().get(overlay_, property); }
  Value overlay_;
};

TEST_F(FailingWindowMessage, ReadsAnswerTheirEmptyValueOrTheStoredField) {
  EXPECT_EQ(failing("windowNumber", [&] { return get("WindowID"); }).integer(), 0);
  for (const char* geometry : {"Left", "Top", "Width", "Height"}) {
    EXPECT_EQ(failing("frame", [&] { return get(geometry); }).integer(), get(geometry).integer()) << geometry;
  }
  EXPECT_EQ(failing("frame", [&] { return get("Top"); }).integer(), 50) << "the stored field";
  // The window is on screen since SetUp, so false is the empty answer and not the real state.
  EXPECT_FALSE(failing("isVisible", [&] { return get("Visible"); }).boolean());
  EXPECT_TRUE(failing("ignoresMouseEvents", [&] { return get("IgnoreMouseClicks"); }).boolean()) << "the stored field";
  setDebugging(true);
  log().clear();
  EXPECT_FALSE(failing("hasShadow", [&] { return get("hasShadow"); }).boolean());
  EXPECT_TRUE(debugLinesInOrder({"result 0"})) << "the result line comes after a translated exception too";
  setDebugging(false);
  EXPECT_TRUE(failing("title", [&] { return get("Title"); }).isNil());
  EXPECT_TRUE(received().empty());
}

// Makes the window messages fail in turn under the members that send them. The setters have no
// answer, so their lambdas return an empty Value to fit failing().
TEST_F(FailingWindowMessage, WritesAndMethodsRaiseNoEventAfterAFailure) {
  failing("setAlphaValue:", [&] {
    host().set(overlay_, "Alpha", Value(0.5));
    return Value();
  });
  EXPECT_EQ(record(overlay_).Alpha, 0.5) << "stored before the window was asked";
  failing("setIgnoresMouseEvents:", [&] {
    host().set(overlay_, "IgnoreMouseClicks", Value::Bool(false));
    return Value();
  });
  failing("setHasShadow:", [&] {
    host().set(overlay_, "hasShadow", Value::Bool(false));
    return Value();
  });
  failing("setTitle:", [&] {
    host().set(overlay_, "Title", Value::string("never shown"));
    return Value();
  });
  EXPECT_EQ(windowOf(overlay_)->title()->utf8(), "");
  failing("invalidateShadow", [&] { return host().call(overlay_, "InvalidateShadow"); });
  EXPECT_EQ(server().invalidateShadowCount(windowOf(overlay_)), 0u);
  failing("orderFront:", [&] { return host().call(overlay_, "Show"); });
  failing("orderOut:", [&] { return host().call(overlay_, "Hide"); });
  failing("orderFront:", [&] {
    host().set(overlay_, "Visible", Value::Bool(true));
    return Value();
  });
  failing("orderOut:", [&] {
    host().set(overlay_, "Visible", Value::Bool(false));
    return Value();
  });
  failing("orderFront:", [&] { return host().call(overlay_, "SetFocus"); });
  EXPECT_TRUE(received().empty()) << "no WindowShown, WindowHidden or GotFocus after a failed ordering";
  // Shown in SetUp, and both attempts to order it out failed, so it is still on screen.
  EXPECT_TRUE(windowOf(overlay_)->isVisible());
}

}  // namespace

namespace {

using simhost::Value;

// A sibling whose shared dictionary cannot be had: asking NSException for it raises.
CFMutableDictionaryRef RaisingInstancesDictionary(id, SEL) {
  NSException::raise("NSInternalInconsistencyException", "no instances dictionary");
}

class FailingWrapper : public OverlayTest {};

// The wrappers of "NSWindow" and "NSView" are registered in the shared dictionary; a Cocoa
// exception on the way becomes a host exception and the property answers nil.
TEST_F(FailingWrapper, NSWindowAndNSViewAnswerNilAfterACocoaException) {
  simhost::SiblingPlugins siblings;
  siblings.classes = {"NSObjectQLX", "NSResponderQLX", "NSWindowQLX", "NSViewQLX"};
  simhost::loadSiblings(siblings);
  Value overlay = openOverlay(100, 50, 300, 200);
  // Class methods live in the metaclass, which object_getClass gives for a class object. The
  // replacement comes after loadSiblings, which brings the siblings' own method, so that the
  // raising one is in force.
  class_replaceMethod(object_getClass(reinterpret_cast<id>(NSException::class_())),
                      sel_registerName("GetInstancesDictionaryQLX"), objc::imp(&RaisingInstancesDictionary), "@@:");
  const std::pair<const char*, NSObject*> cases[] = {{"NSWindow", windowOf(overlay)}, {"NSView", viewOf(overlay)}};
  for (auto [property, object] : cases) {
    // The count before the call is the measure, as no fixed number is assumed for the window or
    // its view.
    NSUInteger retained = object->retainCount();
    EXPECT_TRUE(host().get(overlay, property).isNil()) << property;
    auto raised = host().takeExceptions();
    ASSERT_EQ(raised.size(), 1u) << property;
    EXPECT_NE(raised[0].message.find("no instances dictionary"), std::string::npos) << raised[0].message;
    EXPECT_EQ(object->retainCount(), retained) << property << ": no wrapper keeps a reference";
  }
}

}  // namespace
