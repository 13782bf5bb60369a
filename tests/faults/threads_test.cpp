// The members that test for the main thread, called from another thread: each raises the thread
// exception and changes nothing, neither the record nor the window nor what the screen shows, and
// raises no event. (Construction and Close do their work first and report the wrong thread
// afterwards; their suites show that.)
#include <array>

#include "simhost/pictures/Pictures.h"
#include "tests/overlay/OverlayTest.h"

namespace {

using simhost::Value;

class Threads : public OverlayTest {
 protected:
  // Everything a member called off the main thread could change.
  struct Observed {
    int64_t left, top, width, height;
    double alpha;
    void* pict;
    void* window;
    std::array<double, 4> frame;
    bool visible, key, shadow;
    NSUInteger shadowInvalidations;
    size_t orderedWindows;
    std::vector<uint8_t> screen;
    bool operator==(const Observed&) const = default;
  };
  static std::array<double, 4> frameOf(NSWindow* w) {
    NSRect f = w->frame();
    return {f.origin.x, f.origin.y, f.size.width, f.size.height};
  }
  Observed observe(const Value& overlay) {
    const OverlayClassData& r = record(overlay);
    NSWindow* w = windowOf(overlay);
    return Observed{r.Left,
                    r.Top,
                    r.Width,
                    r.Height,
                    r.Alpha,
                    r.Pict,
                    w,
                    frameOf(w),
                    w->isVisible() != NO,
                    w->isKeyWindow() != NO,
                    w->hasShadow() != NO,
                    server().invalidateShadowCount(w),
                    server().orderedWindows().size(),
                    server().compositeScreen().rgba};
  }
};

TEST_F(Threads, EveryMemberThatTestsTheThreadRaisesAndChangesNothingElsewhere) {
  const struct {
    const char* member;
    std::vector<Value> arguments;
  } cases[] = {
      {"Resize", {Value(30), Value(40)}},
      {"Move", {Value(10), Value(20)}},
      {"SetFocus", {}},
      {"InvalidateShadow", {}},
      {"UpdateShow", {}},
  };
  for (const auto& c : cases) {
    // A hidden overlay with a picture that Update has not taken up yet: UpdateShow would show
    // it, SetFocus would make it key, Move and Resize would move it.
    Value overlay = openOverlay(100, 50, 300, 200);
    simhost::PictureOptions options;
    options.width = 300;
    options.height = 200;
    Value picture = simhost::newPicture(options);
    simhost::fillPicture(simhost::pictureHandle(picture), {200, 40, 40, 255});
    host().set(overlay, "Pict", picture);
    recordEvents(overlay, {"WindowShown", "WindowHidden", "GotFocus", "LostFocus", "Draw"});
    const Observed before = observe(overlay);

    offMainThread([&] { host().call(overlay, c.member, c.arguments); });

    std::vector<simhost::RaisedException> raised = host().takeExceptions();
    ASSERT_EQ(raised.size(), 1u) << c.member;
    EXPECT_EQ(raised[0].className, "ThreadAccessingUIException") << c.member;
    EXPECT_EQ(raised[0].message, "This function must be called on main thread.") << c.member;
    EXPECT_TRUE(observe(overlay) == before) << c.member << " changed the overlay";
    EXPECT_TRUE(received().empty()) << c.member << " raised " << received()[0].name;
    // The same call on the main thread does change something: the observation can tell.
    host().call(overlay, c.member, c.arguments);
    EXPECT_FALSE(observe(overlay) == before) << c.member << " on the main thread";
    host().takeExceptions();
    received().clear();
  }
}

}  // namespace
