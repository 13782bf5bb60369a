// How the program names and reaches its overlay's window: "WindowID", "Title", "SetFocus", and
// the wrapped Cocoa window and view "NSWindow" and "NSView".
#include "simhost/HostObject.h"
#include "simhost/HostString.h"
#include "simhost/siblings/Siblings.h"
#include "tests/overlay/OverlayTest.h"

namespace {

using simhost::Value;

class Identity : public OverlayTest {};

// All overlays here share one rectangle, so the number alone tells the two windows apart. An
// object that was never constructed reads 0, and Close brings the first one back to 0.
TEST_F(Identity, WindowIDIsTheWindowNumber) {
  Value first = openOverlay(100, 50, 300, 200);
  Value second = openOverlay(100, 50, 300, 200);
  Value unopened = newOverlay();
  int64_t a = host().get(first, "WindowID").integer();
  int64_t b = host().get(second, "WindowID").integer();
  EXPECT_EQ(a, windowOf(first)->windowNumber());
  EXPECT_EQ(b, windowOf(second)->windowNumber());
  EXPECT_GT(a, 0);
  EXPECT_NE(a, b);
  EXPECT_EQ(host().get(unopened, "WindowID").integer(), 0);
  host().call(first, "Close");
  EXPECT_EQ(host().get(first, "WindowID").integer(), 0);
}

// Window numbers that do not fit in 32 bits: WindowID keeps the low 32 bits as a signed value.
TEST_F(Identity, WindowIDKeepsTheLow32BitsOfTheWindowNumberAsASignedValue) {
  // The low half is reinterpreted, not clamped: 0x80000005 is 2147483653, and minus 4294967296
  // that gives -2147483643. Likewise 0xFFFFFFFF becomes -1.
  const struct {
    NSInteger number;
    int64_t windowID;
  } cases[] = {
      {(NSInteger{1} << 32) + 7, 7},
      {(NSInteger{1} << 32) + 0x80000005, -2147483643},
      {(NSInteger{2} << 32) + 0xFFFFFFFF, -1},
  };
  for (const auto& c : cases) {
    // Must come before openOverlay, because the window takes its number when it is made. The
    // ASSERT below confirms that it did.
    server().setNextWindowNumber(c.number);
    Value overlay = openOverlay(100, 50, 300, 200);
    ASSERT_EQ(windowOf(overlay)->windowNumber(), c.number);
    EXPECT_EQ(host().get(overlay, "WindowID").integer(), c.windowID) << std::hex << c.number;
  }
}

// The getter does not hand back the bytes it was given. The title passes through the window, and
// what returns is UTF-8 marked 0x08000100 whatever the input encoding was. The same letter arrives
// as byte 8E under encoding 0 and as E9 under 0x201, and both must come back as C3 A9.
TEST_F(Identity, TitleRoundTripsFromEveryEncodingToUtf8) {
  struct Case {
    std::string bytes;
    uint32_t encoding;
    std::string utf8;
  };
  // Three UTF-16 units, passed below as 3 * 2 = 6 raw bytes in the machine's own byte order. The
  // length has to be explicit, since the units for "-" and "x" each contain a zero byte that would
  // end a C string.
  const std::u16string omega = u"Ω-x";
  const Case cases[] = {
      {"\xC3\x9C"
       "berlay \xE2\x9C\x93",
       0x08000100,
       "\xC3\x9C"
       "berlay \xE2\x9C\x93"},
      {"caf\x8E", 0, "caf\xC3\xA9"},
      {"caf\xE9", 0x201, "caf\xC3\xA9"},
      {"\x80 5", 0x500, "\xE2\x82\xAC 5"},
      {"plain", 0x600, "plain"},
      {std::string(reinterpret_cast<const char*>(omega.data()), omega.size() * 2), 0x100, "\xCE\xA9-x"},
  };
  Value overlay = openOverlay(100, 50, 300, 200);
  for (const Case& c : cases) {
    Value title = Value::adoptString(simhost::newHostString(c.bytes.data(), c.bytes.size(), c.encoding));
    host().set(overlay, "Title", title);
    EXPECT_EQ(windowOf(overlay)->title()->utf8(), c.utf8) << "encoding " << c.encoding;
    Value back = host().get(overlay, "Title");
    // Fatal, because the two checks after it read through this pointer.
    ASSERT_NE(back.hostString(), nullptr) << "encoding " << c.encoding;
    EXPECT_EQ(simhost::stringBytes(back.hostString()), c.utf8) << "encoding " << c.encoding;
    EXPECT_EQ(simhost::stringEncoding(back.hostString()), 0x08000100u) << "encoding " << c.encoding;
  }
  EXPECT_TRUE(host().takeExceptions().empty());
}

// A null host string makes a nil NSString, which AppKit refuses as a title: the program gets
// the Cocoa exception as a host exception and the title stays as it was.
TEST_F(Identity, ANullTitleIsRefusedWithAHostException) {
  Value overlay = openOverlay(100, 50, 300, 200);
  // A known title set first lets the last check tell a title left alone from one that was emptied.
  host().set(overlay, "Title", Value::string("Overlay"));
  host().set(overlay, "Title", Value());
  auto raised = host().takeExceptions();
  ASSERT_EQ(raised.size(), 1u);
  EXPECT_NE(raised[0].message.find("NSInvalidArgumentException"), std::string::npos) << raised[0].message;
  EXPECT_EQ(windowOf(overlay)->title()->utf8(), "Overlay");
}

// Covers both ways of having no window. A title set before construction is dropped, not kept for
// later, and one set on an open overlay does not outlive Close.
TEST_F(Identity, WithoutAWindowTitleIsNull) {
  Value unopened = newOverlay();
  host().set(unopened, "Title", Value::string("ignored"));
  EXPECT_TRUE(host().get(unopened, "Title").isNil());
  Value overlay = openOverlay(100, 50, 300, 200);
  host().set(overlay, "Title", Value::string("Overlay"));
  host().call(overlay, "Close");
  EXPECT_TRUE(host().get(overlay, "Title").isNil()) << "a closed object reads a null string";
}

TEST_F(Identity, SetFocusMakesTheOverlayKeyAndRaisesGotFocus) {
  Value overlay = newOverlay();
  // Recording starts before the window opens, so a GotFocus raised by construct itself would also
  // show up in the list compared below, which must hold exactly one.
  recordEvents(overlay, {"GotFocus"});
  construct(overlay, 100, 50, 300, 200);
  // Takes the view out of the first responder role, so that finding it there again after SetFocus
  // proves the call put it there.
  windowOf(overlay)->makeFirstResponder(nil);
  offMainThread([&] { host().call(overlay, "SetFocus"); });
  EXPECT_FALSE(windowOf(overlay)->isKeyWindow()) << "not from another thread";
  // Taking the exceptions also empties the list, so the final check covers just the calls made on
  // this thread, including SetFocus on an object without a window.
  EXPECT_EQ(host().takeExceptions().size(), 1u);
  host().call(overlay, "SetFocus");
  EXPECT_TRUE(windowOf(overlay)->isKeyWindow());
  EXPECT_TRUE(windowOf(overlay)->isVisible());
  EXPECT_EQ(windowOf(overlay)->firstResponder(), viewOf(overlay));
  EXPECT_EQ(receivedNames(), std::vector<std::string>{"GotFocus"});
  Value unopened = newOverlay();
  host().call(unopened, "SetFocus");
  EXPECT_TRUE(host().takeExceptions().empty());
}

// No sibling plugin is loaded in this test. The getters must then answer nil quietly, even for an
// overlay whose window and view exist.
TEST_F(Identity, WithoutWrapperClassesNSWindowAndNSViewAreNil) {
  Value overlay = openOverlay(100, 50, 300, 200);
  Value unopened = newOverlay();
  for (const char* property : {"NSWindow", "NSView"}) {
    EXPECT_TRUE(host().get(overlay, property).isNil()) << property;
    EXPECT_TRUE(host().get(unopened, property).isNil()) << property;
  }
  EXPECT_TRUE(host().takeExceptions().empty());
}

TEST_F(Identity, WithTheSiblingsTheWrappersAreSharedThroughTheDictionary) {
  simhost::loadSiblings(simhost::SiblingPlugins::everything());
  Value overlay = openOverlay(100, 50, 300, 200);
  const struct {
    const char* property;
    NSObject* object;
    const char* wrapperClass;
  } cases[] = {
      {"NSWindow", windowOf(overlay), "OverlayNSWindowQLX"},
      {"NSView", viewOf(overlay), "OverlayNSViewQLX"},
  };
  for (const auto& c : cases) {
    // Read before the first get, since making the wrapper is what adds the reference. The second
    // get must find the same wrapper and raise the wrapper's own count to 2, for first and second.
    NSUInteger retained = c.object->retainCount();
    Value first = host().get(overlay, c.property);
    ASSERT_FALSE(first.isNil()) << c.property;
    EXPECT_EQ(simhost::classOf(first.object())->name, c.wrapperClass);
    EXPECT_EQ(simhost::wrappedObject(first.object()), c.object);
    EXPECT_EQ(c.object->retainCount(), retained + 1) << "the wrapper owns a reference";
    Value second = host().get(overlay, c.property);
    EXPECT_EQ(second.object(), first.object()) << c.property;
    EXPECT_EQ(simhost::objectRefCount(first.object()), 2) << "one more reference for the second reader";
  }
  // The wrapper classes are available now, so nil here comes from the missing window.
  Value unopened = newOverlay();
  for (const auto& c : cases) EXPECT_TRUE(host().get(unopened, c.property).isNil()) << c.property;
}

// What the plugin keys the shared dictionary with, wraps for the siblings and hands out as the
// handle is the runtime object itself: messages sent to that pointer reach the window and view.
TEST_F(Identity, ThePointerHandedToTheSiblingsIsTheRuntimeObject) {
  simhost::loadSiblings(simhost::SiblingPlugins::everything());
  Value overlay = openOverlay(100, 50, 300, 200);
  // The shared dictionary is reached by a class message to NSException. It maps the Cocoa object
  // to its host wrapper, as the lookup in the loop shows. A null result has to stop the test,
  // because CFDictionaryGetValue may not be given one.
  auto instances =
      objc::sendClass<CFMutableDictionaryRef>(NSException::class_(), OBJC_SEL("GetInstancesDictionaryQLX"));
  ASSERT_NE(instances, nullptr);
  const struct {
    const char* property;
    const char* runtimeClass;
    const char* frameworkClass;
  } cases[] = {{"NSWindow", "OverlayNSWindow", "NSWindow"}, {"NSView", "OverlayNSView", "NSView"}};
  for (const auto& c : cases) {
    Value wrapper = host().get(overlay, c.property);
    ASSERT_FALSE(wrapper.isNil()) << c.property;
    auto* object = static_cast<id>(simhost::wrappedObject(wrapper.object()));
    EXPECT_EQ(CFDictionaryGetValue(instances, object), wrapper.object()) << c.property;
    // object_getClass gives the exact class, so this pins the overlay's own subclass; the
    // isKindOfClass: check after it accepts any descendant of the framework class.
    EXPECT_EQ(object_getClass(object), objc_getClass(c.runtimeClass)) << c.property;
    EXPECT_TRUE(objc::send<BOOL>(object, OBJC_SEL("isKindOfClass:"), objc_getClass(c.frameworkClass))) << c.property;
  }
  // The handle is an integer that carries the object's address, so it goes through intptr_t back
  // to id before the runtime can use it.
  auto* window = reinterpret_cast<id>(static_cast<intptr_t>(host().get(overlay, "WindowHandle").integer()));
  EXPECT_EQ(object_getClass(window), objc_getClass("OverlayNSWindow"));
  EXPECT_EQ(static_cast<NSObject*>(windowOf(overlay)), window);
}

// The overlay's own wrapper classes are left out of the list, so the getters fall back to
// NSWindowQLX and NSViewQLX. With no dictionary to find an earlier wrapper in, two reads give two
// wrappers around one Cocoa object.
TEST_F(Identity, WithoutTheDictionaryEachReadMakesANewWrapperDownTheClassChain) {
  simhost::SiblingPlugins siblings;
  siblings.classes = {"NSObjectQLX", "NSResponderQLX", "NSWindowQLX", "NSViewQLX"};
  simhost::loadSiblings(siblings);
  Value overlay = openOverlay(100, 50, 300, 200);
  const std::pair<const char*, const char*> cases[] = {{"NSWindow", "NSWindowQLX"}, {"NSView", "NSViewQLX"}};
  for (auto [property, wrapperClass] : cases) {
    Value first = host().get(overlay, property);
    // Both values stay alive until they are compared; were the first released earlier, the second
    // could land at the same address and look identical.
    Value second = host().get(overlay, property);
    ASSERT_FALSE(first.isNil() || second.isNil()) << property;
    EXPECT_EQ(simhost::classOf(first.object())->name, wrapperClass);
    EXPECT_NE(first.object(), second.object()) << property;
    EXPECT_EQ(simhost::wrappedObject(first.object()), simhost::wrappedObject(second.object()));
  }
}

}  // namespace
