/*
 * Plays the user's steps as events on the simulated window server. Each event goes through inject,
 * which lets the report follow up before the next one is made. Steps with a position first bring
 * the pointer there, as a real hand would have to. The handlers index their arguments directly,
 * relying on the parser to have checked count and kind.
 */
#include "tools/scenario/User.h"

#include <cstdio>

#include "platform/appkit/NSScreen.h"
#include "platform/testing/WindowServerControl.h"
#include "tools/scenario/Desktop.h"
#include "tools/scenario/Keys.h"

namespace scenario {

namespace {

struct Modifier {
  const char* word;
  NSEventModifierFlags flag;
};
constexpr Modifier kModifiers[] = {{"shift", NSEventModifierFlagShift},
                                   {"control", NSEventModifierFlagControl},
                                   {"option", NSEventModifierFlagOption},
                                   {"command", NSEventModifierFlagCommand}};

}  // namespace

// Reads the words from index `from` on, in any order: "right double shift" sets right, makes
// clicks 2 and returns the shift flag. A caller that passes no right or clicks does not accept
// those words, and they fail as unknown modifiers.
NSEventModifierFlags User::modifiers(const std::vector<Token>& words, size_t from, bool* right, int* clicks) const {
  NSEventModifierFlags flags = 0;
  for (size_t i = from; i < words.size(); ++i) {
    const std::string& w = words[i].text;
    if (right && w == "right") {
      *right = true;
      continue;
    }
    if (clicks && w == "double") {
      *clicks = 2;
      continue;
    }
    const Modifier* found = nullptr;
    for (const Modifier& m : kModifiers)
      if (w == m.word) found = &m;
    // Does not return, so found is not null below.
    if (!found) context_.fail("not a modifier: " + w + " (shift, control, option, command)");
    flags |= found->flag;
  }
  return flags;
}

template <class Action>
void User::inject(Action action) {
  action(platform_testing::windowServer());
  // Runs after each event rather than once a step: a double click reaches it four times, besides
  // the pointer's move.
  report_.afterStep();
}

NSPoint User::pointOnScreens(const Token& x, const Token& y) const {
  const double left = x.number(), down = y.number();
  std::vector<NSScreen*> screens = platform_testing::windowServer().screens();
  // Scenario positions count down from the top of the first screen, while Cocoa's y goes up. If
  // that top is 768, a screen whose frame ends at 768 starts at row 0, and one that ends at 600
  // starts at row 168.
  const double top = screens.empty() ? 0 : NSMaxY(screens.front()->frame());
  std::string listed;
  for (NSScreen* screen : screens) {
    // The screen from the top left, y down: its rows are [top - maxY, top - minY).
    const NSRect f = screen->frame();
    const double screenTop = top - NSMaxY(f);
    // The right and bottom edges are outside: on a screen 1024 wide at 0, x 1023 is on it and 1024
    // is not, so neighbours never share a point.
    if (left >= NSMinX(f) && left < NSMaxX(f) && down >= screenTop && down < screenTop + NSHeight(f))
      return cocoaPoint(left, down);
    char text[96];
    std::snprintf(text, sizeof text, "%s%.0fx%.0f at %.0f, %.0f", listed.empty() ? "" : "; ", NSWidth(f), NSHeight(f),
                  NSMinX(f), screenTop);
    listed += text;
  }
  // Only a warning: the step goes on with the point as given.
  context_.warn(cutShort(x.text) + ", " + cutShort(y.text) + " is on no screen (" +
                (listed.empty() ? "there is none" : listed) +
                "): a pointer cannot get there, and the event is made there all the same");
  return cocoaPoint(left, down);
}

NSPoint User::pointerTo(const Token& x, const Token& y) {
  NSPoint at = pointOnScreens(x, y);
  NSPoint now = platform_testing::windowServer().mouseLocation();
  // No move event is made when the pointer is already at the point, so two clicks on one spot give
  // one move at most.
  if (now.x != at.x || now.y != at.y)
    inject([&](platform_testing::WindowServerControl& server) { server.moveMouse(at); });
  return at;
}

void User::stepMove(const Step& s) { pointerTo(s.args[0], s.args[1]); }

void User::stepClick(const Step& s) {
  bool right = false;
  int clicks = 1;
  // Read before the pointer moves, so a wrong word fails the step with no event made.
  NSEventModifierFlags flags = modifiers(s.args, 2, &right, &clicks);
  NSPoint at = pointerTo(s.args[0], s.args[1]);
  if (!platform_testing::windowServer().windowForMouseAtPoint(at))
    context_.print("no window takes the click: it reaches the desktop");
  MouseButton button = right ? MouseButton::Right : MouseButton::Left;
  // The press carries its place in the series, 1 and then 2, which marks the second as part of a
  // double click.
  for (int i = 1; i <= clicks; ++i) {
    inject([&](platform_testing::WindowServerControl& server) { server.pressMouse(at, button, flags, i); });
    inject([&](platform_testing::WindowServerControl& server) { server.releaseMouse(at, button, flags); });
  }
}

void User::stepDrag(const Step& s) {
  long long steps = s.args.size() > 4 ? s.args[4].integer : 4;
  if (steps < 1 || steps > 100) context_.fail("a drag takes 1 to 100 steps");
  NSPoint from = pointerTo(s.args[0], s.args[1]);
  // Found before the press, so a warning about the end point comes before any button is down.
  NSPoint to = pointOnScreens(s.args[2], s.args[3]);
  // The press, each step of the way and the release are events of their own, as a hand makes them.
  inject([&](platform_testing::WindowServerControl& server) { server.pressMouse(from); });
  for (long long i = 1; i <= steps; ++i) {
    // Runs from 1/steps to exactly 1: four steps from x 0 to 100 move to 25, 50, 75 and 100.
    double t = static_cast<double>(i) / static_cast<double>(steps);
    NSPoint at = NSMakePoint(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t);
    inject([&](platform_testing::WindowServerControl& server) { server.moveMouse(at); });
  }
  inject([&](platform_testing::WindowServerControl& server) { server.releaseMouse(to); });
}

void User::stepScroll(const Step& s) {
  // The modifiers start after the point and the two distances.
  NSEventModifierFlags flags = modifiers(s.args, 4);
  NSPoint at = pointerTo(s.args[0], s.args[1]);
  inject([&](platform_testing::WindowServerControl& server) {
    server.scrollWheel(at, s.args[2].number(), s.args[3].number(), flags);
  });
}

void User::stepType(const Step& s) {
  std::vector<KeyStroke> strokes;
  std::string error;
  // The whole text is turned into strokes first, so a text that cannot be typed fails before its
  // first key.
  if (!keyStrokesForText(s.args[0].text, strokes, error)) context_.fail(error);
  for (const KeyStroke& k : strokes)
    inject([&](platform_testing::WindowServerControl& server) {
      server.typeKey(k.characters.c_str(), k.keyCode, k.flags);
    });
}

void User::stepKey(const Step& s) {
  const std::string& name = s.args[0].text;
  NSEventModifierFlags flags = modifiers(s.args, 1);
  KeyStroke k;
  // Names are tried before single characters. The modifiers go into the lookup, and the flags sent
  // are those of the stroke it fills in.
  if (!namedKey(name, flags, k) && !characterKey(name, flags, k))
    context_.fail("no key named " + name + " (a character of the US keyboard, or " + namedKeyList() + ")");
  inject([&](platform_testing::WindowServerControl& server) {
    server.pressKey(k.characters.c_str(), k.keyCode, k.flags, false, k.ignoringModifiers.c_str());
  });
  inject([&](platform_testing::WindowServerControl& server) {
    server.releaseKey(k.characters.c_str(), k.keyCode, k.flags, k.ignoringModifiers.c_str());
  });
}

}  // namespace scenario
