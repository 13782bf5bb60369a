// "Show", "Hide" and "Visible" with their events WindowShown and WindowHidden.
#include "tests/overlay/OverlayTest.h"
#include "tests/support/RuntimeSubclass.h"

namespace {

using simhost::Value;

class Visibility : public OverlayTest {
 protected:
  // The four ways of changing visibility, as the program writes them.
  enum class Way { Show, Hide, VisibleTrue, VisibleFalse };
  void change(const Value& overlay, Way way) {
    switch (way) {
      case Way::Show:
        host().call(overlay, "Show");
        break;
      case Way::Hide:
        host().call(overlay, "Hide");
        break;
      case Way::VisibleTrue:
        host().set(overlay, "Visible", Value::Bool(true));
        break;
      case Way::VisibleFalse:
        host().set(overlay, "Visible", Value::Bool(false));
        break;
    }
  }
};

TEST_F(Visibility, EveryChangeOrdersTheWindowAndRaisesItsEventEveryTime) {
  struct Case {
    Way way;
    bool visibleAfter;
    const char* event;
  };
  // Repeats are deliberate: step 1 shows a window that is already on screen, and step 4 hides a
  // hidden one. Both still raise their event, so the event follows the request and not a change of
  // state.
  const Case cases[] = {
      {Way::Show, true, "WindowShown"},        {Way::Show, true, "WindowShown"},
      {Way::VisibleTrue, true, "WindowShown"}, {Way::Hide, false, "WindowHidden"},
      {Way::Hide, false, "WindowHidden"},      {Way::VisibleFalse, false, "WindowHidden"},
      {Way::VisibleTrue, true, "WindowShown"}, {Way::VisibleFalse, false, "WindowHidden"},
  };
  Value overlay = newOverlay();
  recordEvents(overlay, {"WindowShown", "WindowHidden"});
  construct(overlay, 100, 50, 300, 200);
  for (size_t i = 0; i < std::size(cases); ++i) {
    received().clear();
    change(overlay, cases[i].way);
    // Comparing the whole list also rules out a second event or one of the other kind.
    EXPECT_EQ(receivedNames(), std::vector<std::string>{cases[i].event}) << "step " << i;
    EXPECT_EQ(windowOf(overlay)->isVisible(), cases[i].visibleAfter) << "step " << i;
    EXPECT_EQ(host().get(overlay, "Visible").boolean(), cases[i].visibleAfter) << "step " << i;
  }
  EXPECT_TRUE(host().takeExceptions().empty());
}

TEST_F(Visibility, ShowBringsAVisibleWindowToTheFrontAgain) {
  Value first = openOverlay(100, 50, 300, 200);
  Value second = openOverlay(150, 80, 300, 200);
  host().call(first, "Show");
  host().call(second, "Show");
  // The second window has to be in front before the call under test; if the first were there
  // already, the last check would prove nothing.
  ASSERT_EQ(server().orderedWindows().front(), windowOf(second));
  // The window is visible already, so the setter has to order it again and not stop at an
  // unchanged value.
  host().set(first, "Visible", Value::Bool(true));
  EXPECT_EQ(server().orderedWindows().front(), windowOf(first));
}

TEST_F(Visibility, WithoutAWindowTheEventsAreStillRaised) {
  Value overlay = newOverlay();
  recordEvents(overlay, {"WindowShown", "WindowHidden"});
  for (Way way : {Way::Show, Way::VisibleTrue, Way::Hide, Way::VisibleFalse}) change(overlay, way);
  EXPECT_EQ(receivedNames(), (std::vector<std::string>{"WindowShown", "WindowShown", "WindowHidden", "WindowHidden"}));
  EXPECT_FALSE(host().get(overlay, "Visible").boolean());
  // Gives the overlay a window and takes it away again with Close. Events raised on the way are
  // cleared, so the list shows what Show does afterwards.
  construct(overlay, 1, 2, 3, 4);
  host().call(overlay, "Close");
  received().clear();
  change(overlay, Way::Show);
  EXPECT_EQ(receivedNames(), std::vector<std::string>{"WindowShown"}) << "also after Close";
  // The event came without a window: Show after Close does not make a new one.
  EXPECT_TRUE(server().orderedWindows().empty());
  EXPECT_TRUE(host().takeExceptions().empty());
}

// A window of the program whose key-window answer throws: when the key overlay is ordered out,
// the window server asks it whether it can take over.
class RefusingWindow : public RuntimeSubclass<RefusingWindow, NSWindow> {
 public:
  static constexpr const char* kClassName = "RefusingWindow";
  static std::vector<runtime_class::Method> methods() {
    return {answer<&RefusingWindow::canBecomeKeyWindowImp>("canBecomeKeyWindow")};
  }

 private:
  // The text arrives as "no key for you", which the test searches for.
  BOOL canBecomeKeyWindowImp() { NSException::raise("NSInternalInconsistencyException", "no key for %s", "you"); }
};

TEST_F(Visibility, ACocoaExceptionWhileOrderingRaisesNoEventButAHostException) {
  Value overlay = openOverlay(100, 50, 300, 200);
  recordEvents(overlay, {"WindowHidden"});
  // The overlay has to be key, since ordering out a window without that status would not make the
  // server look for a successor. The other window is then ordered in to be the one it asks.
  host().call(overlay, "SetFocus");
  RefusingWindow* other = static_cast<RefusingWindow*>(RefusingWindow::alloc()->initWithContentRect(
      NSMakeRect(600, 100, 100, 100), NSWindowStyleMaskTitled, NSBackingStoreBuffered, NO));
  other->setReleasedWhenClosed(NO);
  other->orderFront(nil);
  for (Way way : {Way::Hide, Way::VisibleFalse}) {
    // The first round has already tried to hide the overlay, which can upset the key status, so
    // the exceptions are emptied and the focus is set anew for each way of hiding.
    host().takeExceptions();
    windowOf(overlay)->setFocus();
    change(overlay, way);
    EXPECT_TRUE(received().empty());
    auto raised = host().takeExceptions();
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_NE(raised[0].message.find("no key for you"), std::string::npos) << raised[0].message;
  }
  other->orderOut(nil);
  other->release();
}

TEST_F(Visibility, ACocoaExceptionFromTheEventHandlerBecomesAHostException) {
  Value overlay = openOverlay(100, 50, 300, 200);
  host().setHandler(overlay, "WindowShown", [](const std::vector<Value>&) -> Value {
    NSException::raise("NSGenericException", "shown handler failed");
  });
  host().call(overlay, "Show");
  // The window is ordered in before the event is raised, so a failing handler leaves it on screen.
  EXPECT_TRUE(windowOf(overlay)->isVisible());
  auto raised = host().takeExceptions();
  ASSERT_EQ(raised.size(), 1u);
  EXPECT_NE(raised[0].message.find("shown handler failed"), std::string::npos) << raised[0].message;
}

}  // namespace
