// Every event a program can handle, with a handler that raises a Cocoa exception, one that throws
// a C++ exception and one that closes the overlay. A Cocoa exception is either logged and
// swallowed where AppKit called in, or becomes a host exception where a member the host called
// raised the event; a C++ exception goes on to whoever called in, the host or AppKit; closing
// from a handler ends the event safely. After each the overlay closes cleanly, and the fixture's
// ledger (and LeakSanitizer at the end of the process) sees nothing left behind.
#include <stdexcept>

#include "platform/foundation/NSException.h"
#include "tests/overlay/OverlayTest.h"

namespace {

using simhost::Value;

class Handlers : public OverlayTest {
 protected:
  // A shown overlay, painted so that it takes clicks, whose handler of the event is the one
  // given. The MouseExit handler gives the view its tracking area, through which enter, exit and
  // moves arrive; it is there from the window's creation, as the view decides then. The pointer
  // waits outside, so that the overlay does not appear under it (which the next pointer event
  // would report as an entry).
  Value overlayHandling(const std::string& event, simhost::Handler handler) {
    server().moveMouse(outside());
    Value overlay = newOverlay();
    host().setHandler(overlay, event, std::move(handler));
    if (event != "MouseExit")
      host().setHandler(overlay, "MouseExit", [](const std::vector<Value>&) { return Value(); });
    construct(overlay, 100, 50, 300, 100);
    paintOpaque(overlay);
    windowOf(overlay)->orderFront(nil);
    return overlay;
  }
  static NSPoint inside(const Value& overlay) { return onScreen(overlay, 150, 50); }
  static NSPoint outside() { return NSMakePoint(1200, 800); }

  // What becomes of a Cocoa exception from the handler: logged and swallowed where AppKit or the
  // window called the handler (and by the closing, which goes on), or the host exception of the
  // member that raised the event.
  enum class Cocoa { Logged, HostException };
  struct EventCase {
    const char* event;
    Cocoa cocoa;
    void (*raise)(Handlers& test, const Value& overlay);
  };
  static const std::vector<EventCase>& events() {
    static const std::vector<EventCase> cases = {
        {"WindowClosed", Cocoa::Logged, [](Handlers& t, const Value& o) { t.host().call(o, "Close"); }},
        {"WindowShown", Cocoa::HostException, [](Handlers& t, const Value& o) { t.host().call(o, "Show"); }},
        {"WindowHidden", Cocoa::HostException, [](Handlers& t, const Value& o) { t.host().call(o, "Hide"); }},
        {"GotFocus", Cocoa::Logged, [](Handlers& t, const Value& o) { t.host().call(o, "SetFocus"); }},
        {"MouseDown", Cocoa::Logged, [](Handlers&, const Value& o) { server().click(inside(o)); }},
        {"MouseUp", Cocoa::Logged, [](Handlers&, const Value& o) { server().click(inside(o)); }},
        {"MouseMoved", Cocoa::Logged,
         [](Handlers&, const Value& o) {
           NSPoint from = inside(o), to = onScreen(o, 160, 55);
           server().moveMouse(from);
           server().moveMouse(to);
         }},
        {"MouseDragged", Cocoa::Logged,
         [](Handlers&, const Value& o) { server().drag(inside(o), onScreen(o, 170, 60), 2); }},
        {"MouseWheel", Cocoa::Logged, [](Handlers&, const Value& o) { server().scrollWheel(inside(o), 0, -3); }},
        {"MouseEnter", Cocoa::Logged,
         [](Handlers&, const Value& o) {
           server().moveMouse(outside());
           server().moveMouse(inside(o));
         }},
        {"MouseExit", Cocoa::Logged,
         [](Handlers&, const Value& o) {
           server().moveMouse(inside(o));
           server().moveMouse(outside());
         }},
        {"KeyDown", Cocoa::Logged, [](Handlers& t, const Value& o) { t.typeInto(o); }},
        {"KeyUp", Cocoa::Logged, [](Handlers& t, const Value& o) { t.typeInto(o); }},
        {"menuForEvent", Cocoa::Logged,
         [](Handlers&, const Value& o) { server().click(inside(o), MouseButton::Right); }},
        {"LostFocus", Cocoa::Logged, [](Handlers& t, const Value& o) { t.focusElsewhere(o); }},
        {"Draw", Cocoa::Logged, [](Handlers&, const Value& o) { windowOf(o)->display(); }},
    };
    return cases;
  }

  // Keys reach the overlay once it has focus; the focus events themselves are not under test.
  void typeInto(const Value& overlay) {
    host().call(overlay, "SetFocus");
    server().typeKey("a", 0);
  }
  void focusElsewhere(const Value& overlay) {
    host().call(overlay, "SetFocus");
    struct Other {
      NSWindow* window = NSWindow::alloc()->initWithContentRect(NSMakeRect(700, 100, 200, 200), NSWindowStyleMaskTitled,
                                                                NSBackingStoreBuffered, NO);
      ~Other() {
        window->close();
        window->release();
      }
    } other;
    other.window->setReleasedWhenClosed(NO);
    other.window->makeKeyAndOrderFront(nil);
  }

  // Closes the overlay with the handler gone (it refers to the test), as the program would
  // after the event, and checks that it closed for good.
  void closeAfter(const Value& overlay, const char* event) {
    host().removeHandler(overlay, event);
    // An exception that left a drag half done leaves the button down; the user lets it go.
    if (server().isButtonDown(MouseButton::Left)) server().releaseMouse(outside());
    host().call(overlay, "Close");
    EXPECT_EQ(windowOf(overlay), nullptr) << event;
    EXPECT_TRUE(server().orderedWindows().empty()) << event;
  }
};

TEST_F(Handlers, ACocoaExceptionIsLoggedWhereAppKitCalledAndRaisedToTheHostWhereTheHostCalled) {
  for (const EventCase& c : events()) {
    const std::string reason = std::string("the ") + c.event + " handler failed";
    Value overlay = overlayHandling(c.event, [reason](const std::vector<Value>&) -> Value {
      NSException::raise("NSGenericException", "%s", reason.c_str());
    });
    log().clear();
    c.raise(*this, overlay);
    std::vector<simhost::RaisedException> raised = host().takeExceptions();
    if (c.cocoa == Cocoa::Logged) {
      EXPECT_TRUE(logContains(reason)) << c.event;
      EXPECT_TRUE(raised.empty()) << c.event;
    } else {
      // Without the sibling plugins the host has no NSExceptionQLX class.
      ASSERT_EQ(raised.size(), 1u) << c.event;
      EXPECT_EQ(raised[0].className, "RuntimeException") << c.event;
      EXPECT_EQ(raised[0].message, "A Cocoa NSGenericException was not handled: " + reason) << c.event;
    }
    closeAfter(overlay, c.event);
  }
}

TEST_F(Handlers, ACppExceptionGoesOnToTheCallerAndTheOverlayStillClosesCleanly) {
  for (const EventCase& c : events()) {
    const std::string what = std::string("the ") + c.event + " handler threw";
    int calls = 0;
    Value overlay = overlayHandling(c.event, [what, &calls](const std::vector<Value>&) -> Value {
      ++calls;
      throw std::runtime_error(what);
    });
    try {
      c.raise(*this, overlay);
      ADD_FAILURE() << c.event << ": the exception did not come through; the handler ran " << calls << " times";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(e.what(), what) << c.event;
    }
    EXPECT_TRUE(host().takeExceptions().empty()) << c.event;
    closeAfter(overlay, c.event);
  }
}

TEST_F(Handlers, AHandlerThatClosesTheOverlayEndsEveryEventSafely) {
  for (const EventCase& c : events()) {
    int closes = 0;
    REALobject object = nullptr;
    Value overlay = overlayHandling(c.event, [&closes, &object, this](const std::vector<Value>&) {
      if (closes++ == 0) host().call(Value::retainObject(object), "Close");
      return Value();
    });
    object = overlay.object();
    c.raise(*this, overlay);
    EXPECT_EQ(closes, 1) << c.event;
    EXPECT_EQ(windowOf(overlay), nullptr) << c.event;
    EXPECT_TRUE(server().orderedWindows().empty()) << c.event;
    EXPECT_FALSE(server().isDraggingWindow()) << c.event;
    EXPECT_TRUE(host().takeExceptions().empty()) << c.event;
    host().removeHandler(overlay, c.event);
  }
}

}  // namespace
