// Position and size of the overlay as the program reads and sets them: "Left", "Top", "Width",
// "Height", "Move" and "Resize", and how the record's cache meets a window the user dragged.
#include <functional>

#include "tests/overlay/OverlayTest.h"

namespace {

using simhost::Value;

class Geometry : public OverlayTest {};

TEST_F(Geometry, GettersReadTheContentRectangleInHostCoordinates) {
  Value overlay = openOverlay(0, 0, 10, 10);
  windowOf(overlay)->setFrame(NSMakeRect(100.7, 650.2, 300, 200), YES);
  const std::pair<const char*, int64_t> cases[] = {{"Left", 100}, {"Top", 49}, {"Width", 300}, {"Height", 200}};
  for (auto [property, expected] : cases) EXPECT_EQ(host().get(overlay, property).integer(), expected) << property;
  const OverlayClassData& r = record(overlay);
  EXPECT_TRUE(hasGeometry(r, 100, 49, 300, 200));
}

TEST_F(Geometry, WithoutAWindowAGetterResetsTheCacheAndASetterOnlyStores) {
  server().setScreenFrames({NSMakeRect(0, 0, 1440, 900.7)});
  Value overlay = newOverlay();
  host().set(overlay, "Left", Value(5));
  host().set(overlay, "Top", Value(6));
  host().set(overlay, "Width", Value(7));
  host().set(overlay, "Height", Value(8));
  const OverlayClassData& r = record(overlay);
  EXPECT_TRUE(hasGeometry(r, 5, 6, 7, 8));
  EXPECT_EQ(host().get(overlay, "Left").integer(), 0);
  EXPECT_EQ(r.Top, 900) << "the screen height, truncated";
  EXPECT_EQ(r.Width, 0);
  EXPECT_EQ(r.Height, 0);
  EXPECT_TRUE(host().takeExceptions().empty());
}

TEST_F(Geometry, EachSetterStoresItsFieldAndPushesAllFour) {
  struct Case {
    const char* property;
    int64_t value;
    NSRect expected;
  };
  const Case cases[] = {
      {"Left", 10, NSMakeRect(10, 650, 300, 200)},
      {"Top", 100, NSMakeRect(100, 600, 300, 200)},
      {"Width", 50, NSMakeRect(100, 650, 50, 200)},
      {"Height", 20, NSMakeRect(100, 830, 300, 20)},
  };
  for (const Case& c : cases) {
    Value overlay = openOverlay(100, 50, 300, 200);
    host().set(overlay, c.property, Value(c.value));
    EXPECT_TRUE(NSEqualRects(windowOf(overlay)->frame(), c.expected)) << c.property;
    EXPECT_TRUE(NSEqualRects(viewOf(overlay)->frame(), NSMakeRect(0, 0, c.expected.size.width, c.expected.size.height)))
        << "the view follows the content size";
  }
}

TEST_F(Geometry, MoveAndResizePlaceTheWindowByTheStoredValues) {
  Value overlay = openOverlay(100, 50, 300, 200);
  host().call(overlay, "Move", {Value(20), Value(30)});
  EXPECT_TRUE(NSEqualRects(windowOf(overlay)->frame(), NSMakeRect(20, 670, 300, 200)));
  host().call(overlay, "Resize", {Value(400), Value(100)});
  EXPECT_TRUE(NSEqualRects(windowOf(overlay)->frame(), NSMakeRect(20, 770, 400, 100)));
  const OverlayClassData& r = record(overlay);
  EXPECT_TRUE(hasGeometry(r, 20, 30, 400, 100));
  EXPECT_TRUE(host().takeExceptions().empty());
}

// The record is a cache: after the user dragged the window, every setter, Move and Resize put
// it back where the record says, unless a getter refreshed the record in between.
TEST_F(Geometry, AfterAUserDragTheStoredValuesWinUnlessAGetterRan) {
  struct Geometry4 {
    int64_t left, top, width, height;
  };
  struct Case {
    const char* member;
    std::vector<Value> arguments;
    Geometry4 fromStored;     // the record as constructed, with the member's change
    Geometry4 fromRefreshed;  // the record read back after the drag, with the member's change
  };
  const Case cases[] = {
      {"Resize", {Value(200), Value(100)}, {100, 50, 200, 100}, {150, 80, 200, 100}},
      {"Move", {Value(20), Value(30)}, {20, 30, 300, 200}, {20, 30, 300, 200}},
      {"Left", {Value(20)}, {20, 50, 300, 200}, {20, 80, 300, 200}},
      {"Top", {Value(30)}, {100, 30, 300, 200}, {150, 30, 300, 200}},
      {"Width", {Value(200)}, {100, 50, 200, 200}, {150, 80, 200, 200}},
      {"Height", {Value(100)}, {100, 50, 300, 100}, {150, 80, 300, 100}},
  };
  for (const Case& c : cases) {
    for (bool readFirst : {false, true}) {
      SCOPED_TRACE(std::string(c.member) + (readFirst ? " after a getter" : " without a getter"));
      Value overlay = openOverlay(100, 50, 300, 200);
      paintOpaque(overlay);
      windowOf(overlay)->orderFront(nil);
      host().set(overlay, "MovableByWindowBackground", Value::Bool(true));
      server().drag(NSMakePoint(110, 660), NSMakePoint(160, 630), 2);
      ASSERT_TRUE(NSEqualRects(windowOf(overlay)->frame(), NSMakeRect(150, 620, 300, 200)));
      if (readFirst) {
        EXPECT_EQ(host().get(overlay, "Top").integer(), 80);
      }
      if (c.arguments.size() == 1) {
        host().set(overlay, c.member, c.arguments[0]);
      } else {
        host().call(overlay, c.member, c.arguments);
      }
      const Geometry4 g = readFirst ? c.fromRefreshed : c.fromStored;
      EXPECT_TRUE(
          NSEqualRects(windowOf(overlay)->frame(), NSMakeRect(g.left, 900 - g.top - g.height, g.width, g.height)))
          << "frame " << windowOf(overlay)->frame().origin.x << ", " << windowOf(overlay)->frame().origin.y;
      EXPECT_TRUE(hasGeometry(record(overlay), g.left, g.top, g.width, g.height));
      overlay = Value();
    }
  }
}

TEST_F(Geometry, MoveAndResizeOffTheMainThreadRaiseAndChangeNothing) {
  Value overlay = openOverlay(100, 50, 300, 200);
  offMainThread([&] {
    host().call(overlay, "Move", {Value(1), Value(2)});
    host().call(overlay, "Resize", {Value(3), Value(4)});
  });
  auto raised = host().takeExceptions();
  ASSERT_EQ(raised.size(), 2u);
  for (const auto& e : raised) {
    EXPECT_EQ(e.className, "ThreadAccessingUIException");
    EXPECT_EQ(e.message, "This function must be called on main thread.");
  }
  const OverlayClassData& r = record(overlay);
  EXPECT_TRUE(hasGeometry(r, 100, 50, 300, 200));
  EXPECT_TRUE(NSEqualRects(windowOf(overlay)->frame(), NSMakeRect(100, 650, 300, 200)));
}

// Window coordinates far outside the Integer range give the nearest end of the range instead
// of an undefined conversion.
TEST_F(Geometry, HugeCoordinatesSaturate) {
  Value overlay = openOverlay(0, 0, 10, 10);
  windowOf(overlay)->setFrame(NSMakeRect(-1e300, -1e300, 10, 10), NO);
  EXPECT_EQ(host().get(overlay, "Left").integer(), INT64_MIN);
  EXPECT_EQ(host().get(overlay, "Top").integer(), INT64_MAX);
  windowOf(overlay)->setFrame(NSMakeRect(0x1p63, 0, 10, 10), NO);
  EXPECT_EQ(host().get(overlay, "Left").integer(), INT64_MAX) << "2^63, the first double beyond the range";
}

// Sizes the window server does not keep, as the program gives them to the constructor, to
// Resize and to the setters: a negative width or height reads back as 0 (the top edge then
// reads where the window's zero-high frame lies), a size above 10,000 points as 10,000, and
// the window's backing store is never larger than that; drawing it is safe. The screen is 900
// points high.
TEST_F(Geometry, SizesTheWindowServerDoesNotKeepReadBackAsItKeepsThem) {
  struct Case {
    const char* label;
    std::function<void(Value&)> give;
    int64_t left, top, width, height;
  };
  const Case cases[] = {
      {"new with a negative size", [this](Value& o) { construct(o, 0, 0, -100, -100); }, 0, -100, 0, 0},
      {"Resize negative",
       [this](Value& o) {
         construct(o, 10, 20, 30, 40);
         host().call(o, "Resize", {Value(-5), Value(-5)});
       },
       10, 15, 0, 0},
      {"Width set negative",
       [this](Value& o) {
         construct(o, 10, 20, 30, 40);
         host().set(o, "Width", Value(-7));
       },
       10, 20, 0, 40},
      {"new huge", [this](Value& o) { construct(o, 0, 0, 100000, 100000); }, 0, 90000, 10000, 10000},
      {"Resize huge",
       [this](Value& o) {
         construct(o, 10, 20, 30, 40);
         host().call(o, "Resize", {Value(20000), Value(100000)});
       },
       10, 90020, 10000, 10000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Value overlay = newOverlay();
    c.give(overlay);
    EXPECT_TRUE(host().takeExceptions().empty());
    const std::pair<const char*, int64_t> expected[] = {
        {"Left", c.left}, {"Top", c.top}, {"Width", c.width}, {"Height", c.height}};
    for (auto [property, value] : expected) EXPECT_EQ(host().get(overlay, property).integer(), value) << property;
    windowOf(overlay)->display();
    NSGraphicsContext* store = windowOf(overlay)->graphicsContext();
    if (c.width && c.height) {
      ASSERT_NE(store, nullptr);
      EXPECT_EQ(CGBitmapContextGetWidth(store->CGContext()), size_t(c.width));
      EXPECT_EQ(CGBitmapContextGetHeight(store->CGContext()), size_t(c.height));
    } else {
      EXPECT_EQ(store, nullptr) << "an empty window has no backing store";
    }
    host().call(overlay, "Close");
  }
}

}  // namespace
