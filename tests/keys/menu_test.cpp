// A user right-clicks the overlay: MouseDown, then menuForEvent with the event wrapped as an
// NSEventQLX; the menu the program answers in an NSMenuQLX pops up, anything else shows no menu,
// and the view's own (inherited) menu is never used.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "hostapi/Globals.h"
#include "platform/objc/runtime.h"
#include "tests/keys/OverlayInputTest.h"

namespace {

using simhost::Value;

// What a host Variant holding a String or a Number is: an object of a class of the host's own.
void installVariantClasses() {
  simhost::addBuiltinClass("StringVariant", "Object");
  simhost::addBuiltinClass("IntegerVariant", "Object");
}
QLX_HOST_CLASSES(installVariantClasses);

NSMenu* newMenu(const std::vector<const char*>& titles) {
  NSMenu* menu = NSMenu::alloc()->initWithTitle(NSString::stringWithUTF8String("Context"));
  for (const char* title : titles)
    menu->addItemWithTitle(NSString::stringWithUTF8String(title), nullptr, NSString::stringWithUTF8String(""));
  return menu;
}

// Every sibling plugin but the one wrapper class.
simhost::SiblingPlugins SiblingsWithout(const std::string& className) {
  simhost::SiblingPlugins s = simhost::SiblingPlugins::everything();
  std::erase(s.classes, className);
  return s;
}

class ContextMenu : public OverlayInputTest {
 protected:
  void SetUp() override {
    OverlayInputTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // A menu of the view's own: the inherited menuForEvent: would answer it, so it pops up
    // only if the overlay ever asks the inherited method.
    NSMenu* own = newMenu({"Inherited"});
    view()->setMenu(own);
    own->release();
  }

  // Installs a menuForEvent handler that records the wrapper it got, and its references on
  // arrival, and answers what answer makes of it.
  void handle(std::function<Value(const Value& wrapper)> answer) {
    host().setHandler(overlay(), "menuForEvent", [this, answer](const std::vector<Value>& args) {
      order_.push_back("menuForEvent");
      REALobject wrapper = args.at(0).object();
      receivedRefs_ = wrapper ? simhost::objectRefCount(wrapper) : 0;
      received_ = args.at(0);
      return answer(args.at(0));
    });
  }
  void recordMouseDown() {
    host().setHandler(overlay(), "MouseDown", [this](const std::vector<Value>&) {
      order_.push_back("MouseDown");
      return Value::Bool(false);
    });
  }
  void rightClick(double x = 30, double y = 40) { server().click(onScreen(x, y), MouseButton::Right); }

  // A wrapper of the class holding a new menu with the titles; the wrapper is its only owner.
  Value wrappedMenu(const char* className, const std::vector<const char*>& titles, NSMenu** menu = nullptr) {
    NSMenu* made = newMenu(titles);
    Value wrapper = wrap(className, made);
    if (menu) *menu = made;
    made->release();
    return wrapper;
  }

  void TearDown() override {
    received_ = Value();
    OverlayInputTest::TearDown();
  }

  std::vector<std::string> order_;
  Value received_;            // the event wrapper the handler got, kept past the handler
  int64_t receivedRefs_ = 0;  // its references when the handler was called
};

TEST_F(ContextMenu, ARightClickRaisesMouseDownThenMenuForEventWithTheWrappedEvent) {
  recordMouseDown();
  NSEvent* wrapped = nil;
  bool registeredDuringHandler = false;
  handle([&](const Value& wrapper) {
    if (wrapper.object()) {
      wrapped = static_cast<NSEvent*>(simhost::wrappedObject(wrapper.object()));
      registeredDuringHandler = CFDictionaryGetValue(simhost::siblingInstancesDictionary(), wrapped) ==
                                static_cast<const void*>(wrapper.object());
    }
    return Value();
  });
  rightClick(30.5, 40.25);

  ASSERT_EQ(order_, (std::vector<std::string>{"MouseDown", "menuForEvent"}));
  ASSERT_NE(received_.object(), nullptr);
  EXPECT_EQ(simhost::classOf(received_.object())->name, "NSEventQLX");
  ASSERT_NE(wrapped, nullptr);
  EXPECT_EQ(wrapped->type(), NSEventTypeRightMouseDown);
  EXPECT_EQ(wrapped->locationInWindow().x, 30.5);
  EXPECT_EQ(wrapped->locationInWindow().y, 40.25);
  EXPECT_TRUE(registeredDuringHandler) << "the new wrapper is entered into the instances dictionary";
  // The view's creation reference and the handler argument's own.
  EXPECT_EQ(receivedRefs_, 2);
  EXPECT_EQ(simhost::objectRefCount(received_.object()), 1) << "the view dropped its reference";
  EXPECT_TRUE(server().menuPopUps().empty()) << "nil answers no menu, and the view's own menu is not asked";
}

// A left click with Control held: the plugin raises MouseDown and hands the mouse-down to the
// inherited method, which asks menuForEvent as for a right click. The menu then has the button:
// no MouseUp, and no window drag even on an overlay movable by its background.
TEST_F(ContextMenu, AControlClickRaisesMouseDownThenMenuForEventAndTheMenuTakesTheRest) {
  recordMouseDown();
  host().setHandler(overlay(), "MouseUp", [this](const std::vector<Value>&) {
    order_.push_back("MouseUp");
    return Value::Bool(false);
  });
  host().set(overlay(), "MovableByWindowBackground", Value::Bool(true));
  Value menuWrapper = wrappedMenu("NSMenuQLX", {"Copy"});
  NSEventType eventType = 0;
  NSEventModifierFlags eventFlags = 0;
  handle([&](const Value& wrapper) {
    auto* event = static_cast<NSEvent*>(simhost::wrappedObject(wrapper.object()));
    eventType = event->type();
    eventFlags = event->modifierFlags();
    return menuWrapper;
  });
  const NSRect frame = window()->frame();
  server().pressMouse(onScreen(30, 40), MouseButton::Left, NSEventModifierFlagControl);
  server().moveMouse(onScreen(60, 70), NSEventModifierFlagControl);
  server().releaseMouse(onScreen(60, 70), MouseButton::Left, NSEventModifierFlagControl);

  EXPECT_EQ(order_, (std::vector<std::string>{"MouseDown", "menuForEvent"}));
  EXPECT_EQ(eventType, NSEventTypeLeftMouseDown);
  EXPECT_TRUE(eventFlags & NSEventModifierFlagControl);
  ASSERT_EQ(server().menuPopUps().size(), 1u);
  EXPECT_EQ(server().menuPopUps()[0].itemTitles, std::vector<std::string>{"Copy"});
  EXPECT_TRUE(NSEqualRects(window()->frame(), frame)) << "the window stayed where it was";
  EXPECT_EQ(unhandled("mouseDown:"), 0u) << "the inherited method took the click";

  // Without Control the same overlay is dragged by its background, and no menu is asked for.
  order_.clear();
  server().clearRecords();
  server().click(onScreen(30, 40));
  EXPECT_EQ(order_, std::vector<std::string>{"MouseDown"});
  EXPECT_TRUE(server().menuPopUps().empty());
}

// A wrapper already registered for the event (one the program kept from an earlier call) is
// handed out again, with one more reference, instead of a new one.
TEST_F(ContextMenu, TheRegisteredWrapperOfTheEventIsReused) {
  handle([](const Value&) { return Value(); });
  NSEvent* event = NSEvent::mouseEventWithType(NSEventTypeRightMouseDown, NSMakePoint(30, 40), 0, 0,
                                               window()->windowNumber(), nil, 1, 1, 1.0f);
  EXPECT_EQ(view()->menuForEvent(event), nil);
  Value first = received_;
  received_ = Value();
  ASSERT_NE(first.object(), nullptr);
  const int64_t kept = simhost::objectRefCount(first.object());
  EXPECT_EQ(kept, 1) << "the program's copy only";

  EXPECT_EQ(view()->menuForEvent(event), nil);
  EXPECT_EQ(received_.object(), first.object());
  EXPECT_EQ(receivedRefs_, kept + 2) << "the view's added reference and the handler argument's";
  received_ = Value();
  EXPECT_EQ(simhost::objectRefCount(first.object()), kept);
}

// The menu the program answers pops up at the click; the plugin keeps no reference to it, also
// when the program keeps none itself (the answered wrapper is then freed by the view).
TEST_F(ContextMenu, AnNSMenuQLXAnswerPopsUpThatMenu) {
  NSMenu* menu = newMenu({"Copy", "Paste"});
  Value menuWrapper = wrap("NSMenuQLX", menu);
  ASSERT_NE(menuWrapper.object(), nullptr);
  NSUInteger menuRefs = menu->retainCount();
  handle([&](const Value&) { return menuWrapper; });
  rightClick(30.5, 40.25);

  ASSERT_EQ(server().menuPopUps().size(), 1u);
  const MenuPopUpRecord& shown = server().menuPopUps().front();
  EXPECT_EQ(shown.menu, menu);
  EXPECT_EQ(shown.itemTitles, (std::vector<std::string>{"Copy", "Paste"}));
  EXPECT_EQ(shown.view, view());
  EXPECT_EQ(shown.locationInWindow.x, 30.5);
  EXPECT_EQ(shown.locationInWindow.y, 40.25);
  EXPECT_EQ(menu->retainCount(), menuRefs) << "the plugin keeps no reference to the menu";
  EXPECT_EQ(simhost::objectRefCount(menuWrapper.object()), 1) << "nor to the wrapper";
  menuWrapper = Value();
  menu->release();

  server().clearRecords();
  handle([this](const Value&) {
    Value fresh = host().newInstance("NSMenuQLX");
    *simhost::firstDataWord(fresh.object()) = newMenu({"Only"});  // the wrapper takes the creation reference
    return fresh;
  });
  rightClick();
  ASSERT_EQ(server().menuPopUps().size(), 1u);
  EXPECT_EQ(server().menuPopUps().front().itemTitles, std::vector<std::string>{"Only"});
}

// Anything but an NSMenuQLX shows no menu, and the view's own menu is never used instead.
TEST_F(ContextMenu, AnyOtherAnswerShowsNoMenu) {
  NSMenu* menu = newMenu({"Copy"});
  struct Case {
    const char* label;
    std::function<Value(const Value& wrapper)> answer;
  };
  const std::vector<Case> cases = {
      {"nil", [](const Value&) { return Value(); }},
      {"a string", [this](const Value&) { return host().newInstance("StringVariant"); }},
      {"a number", [this](const Value&) { return host().newInstance("IntegerVariant"); }},
      {"an exception object", [this](const Value&) { return host().newInstance("RuntimeException"); }},
      {"the event wrapper it got", [](const Value& wrapper) { return wrapper; }},
      {"a menu in a wrapper of another class", [this, menu](const Value&) { return wrap("NSObjectQLX", menu); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    handle(c.answer);
    rightClick();
    EXPECT_TRUE(server().menuPopUps().empty());
  }
  menu->release();
}

TEST_F(ContextMenu, WithoutAHandlerOrATargetThereIsNoMenu) {
  recordMouseDown();
  rightClick();
  EXPECT_EQ(order_, std::vector<std::string>{"MouseDown"});
  EXPECT_TRUE(server().menuPopUps().empty()) << "the view's own menu is not asked";

  handle([](const Value&) { return Value(); });
  NSView* kept = closeKeepingView();
  NSEvent* event =
      NSEvent::mouseEventWithType(NSEventTypeRightMouseDown, NSMakePoint(30, 40), 0, 0, 0, nil, 1, 1, 1.0f);
  EXPECT_EQ(kept->menuForEvent(event), nil);
  kept->release();
  EXPECT_EQ(order_, std::vector<std::string>{"MouseDown"}) << "no handler is called without a target";
}

// A Cocoa exception in the handler: logged, no menu, and the wrapper the view made is dropped.
TEST_F(ContextMenu, ACocoaExceptionInTheHandlerShowsNoMenu) {
  handle([](const Value&) -> Value { NSException::raise("NSGenericException", "the menu handler failed"); });
  log().clear();
  rightClick();
  EXPECT_TRUE(server().menuPopUps().empty());
  EXPECT_EQ(log(), std::vector<std::string>{"the menu handler failed"});
  ASSERT_NE(received_.object(), nullptr);
  EXPECT_EQ(simhost::objectRefCount(received_.object()), 1) << "only the test's copy is left";
}

TEST_F(ContextMenu, DebugLinesFollowTheSteps) {
  NSMenu* menu = nil;
  Value menuWrapper = wrappedMenu("NSMenuQLX", {"Copy"}, &menu);
  handle([&](const Value&) { return menuWrapper; });
  setDebugging(true);
  rightClick();
  EXPECT_EQ(debugLabels({"-[OverlayNSView menuForEvent:]", "Event menuForEvent", "menu", "return"}),
            (std::vector<std::string>{"-[OverlayNSView menuForEvent:]", "Event menuForEvent", "menu", "return"}));
  bool returnShowsTheMenu = false;
  char expected[64];
  std::snprintf(expected, sizeof expected, "QLX Debug: return %p", static_cast<const void*>(menu));
  for (const std::string& line : debugLines()) returnShowsTheMenu |= line == expected;
  EXPECT_TRUE(returnShowsTheMenu);
}

// Without the NSMenuQLX class nothing the program answers can be a menu.
class ContextMenuWithoutMenuClass : public ContextMenu {
 protected:
  simhost::SiblingPlugins siblings() const override { return SiblingsWithout("NSMenuQLX"); }
};

TEST_F(ContextMenuWithoutMenuClass, NoAnswerShowsAMenu) {
  ASSERT_EQ(simhost::ClassRegistry::shared().find("NSMenuQLX"), nullptr);
  Value inBaseWrapper = wrappedMenu("NSObjectQLX", {"Copy"});
  handle([&](const Value&) { return inBaseWrapper; });
  rightClick();
  EXPECT_TRUE(server().menuPopUps().empty());
}

// Without the NSEventQLX class the handler gets nil for the event.
class ContextMenuWithoutEventClass : public ContextMenu {
 protected:
  simhost::SiblingPlugins siblings() const override { return SiblingsWithout("NSEventQLX"); }
};

TEST_F(ContextMenuWithoutEventClass, TheHandlerGetsNil) {
  Value menuWrapper = wrappedMenu("NSMenuQLX", {"Copy"});
  handle([&](const Value&) { return menuWrapper; });
  rightClick();
  EXPECT_EQ(order_, std::vector<std::string>{"menuForEvent"});
  EXPECT_TRUE(received_.isNil());
  EXPECT_EQ(server().menuPopUps().size(), 1u) << "the answered menu still pops up";
}

// Siblings that share no dictionary until asked again, and then fail to give it: the event's new
// wrapper cannot be registered, so the view drops it, logs the exception and shows no menu.
class ContextMenuWhenRegisteringFails : public ContextMenu {
 protected:
  simhost::SiblingPlugins siblings() const override {
    simhost::SiblingPlugins s = simhost::SiblingPlugins::everything();
    s.instancesDictionary = false;
    return s;
  }
  static CFMutableDictionaryRef raisingInstancesDictionary(id, SEL) {
    NSException::raise("NSInternalInconsistencyException", "no instances dictionary");
  }
};

TEST_F(ContextMenuWhenRegisteringFails, TheNewEventWrapperIsDroppedAndNoMenuShows) {
  class_replaceMethod(object_getClass(reinterpret_cast<id>(NSException::class_())),
                      sel_registerName("GetInstancesDictionaryQLX"), objc::imp(&raisingInstancesDictionary), "@@:");
  Value menuWrapper = wrappedMenu("NSMenuQLX", {"Copy"});
  handle([&](const Value&) { return menuWrapper; });
  log().clear();
  rightClick();
  EXPECT_TRUE(order_.empty()) << "the handler is not reached";
  EXPECT_TRUE(server().menuPopUps().empty());
  EXPECT_EQ(log(), std::vector<std::string>{"no instances dictionary"});
}

}  // namespace
