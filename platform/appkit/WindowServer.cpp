// The window server's state: screens, the window list and its order, the key window, records.
// Input routing is in WindowServerInput.cpp; the screen is shown through the display back end
// (platform/display/).
#include "platform/appkit/WindowServer.h"

#include <algorithm>

#include "platform/appkit/AppKitPrivate.h"
#include "platform/appkit/NSGraphicsContext.h"
#include "platform/appkit/NSMenu.h"
#include "platform/appkit/NSScreen.h"
#include "platform/appkit/NSView.h"
#include "platform/appkit/NSWindow.h"
#include "platform/coregraphics/CGBitmapContextReading.h"
#include "platform/foundation/NSException.h"

namespace {
// Taken off the first screen's visible height only. The origin stays, so with y up the strip lost
// is the top one: a 900 point screen is left with 876.
constexpr double kMenuBarHeight = 24;
const NSRect kDefaultScreen = {{0, 0}, {1440, 900}};
const uint8_t kDefaultDesktop[3] = {58, 110, 165};
}  // namespace

WindowServer::WindowServer() { reset(); }

void WindowServer::raiseIfFailing(const char* selector) {
  // Every NSWindow message asks; almost always nothing is armed, and the lookup by name would
  // build a string for each of them.
  if (failingMessages_.empty()) return;
  auto armed = failingMessages_.find(selector);
  // An entry armed with a count of zero or less stays in the map but raises nothing.
  if (armed == failingMessages_.end() || armed->second <= 0) return;
  // Counted down before the raise, because the raise leaves the function. Armed with 2, the first
  // send leaves 1 and raises, the second removes the entry and raises, and the third passes.
  if (--armed->second == 0) failingMessages_.erase(armed);
  NSException::raise("NSInternalInconsistencyException", "-[NSWindow %s] failed", selector);
}

void WindowServer::reset() {
  setScreenFrames({kDefaultScreen}, 0);
  order_.clear();
  keyWindow_ = nullptr;
  failWindowCreations_ = 0;
  failingMessages_.clear();
  mouseLocation_ = NSZeroPoint;
  modifierFlags_ = 0;
  for (ButtonState& button : buttons_) button = ButtonState();
  drag_ = DragState();
  menuTracking_ = false;
  clearRecords();
  recordWatcher_ = nullptr;
  std::copy(std::begin(kDefaultDesktop), std::end(kDefaultDesktop), desktop_);
  display_ = &headlessDisplay();
}

void WindowServer::setScreenFrames(const std::vector<NSRect>& frames, int mainScreenIndex) {
  for (NSScreen* screen : screens_) screen->release();
  screens_.clear();
  for (size_t i = 0; i < frames.size(); ++i) {
    NSRect visible = frames[i];
    // Clamped at 0, so a first screen lower than the menu bar has an empty visible area and not a
    // negative height.
    if (i == 0) visible.size.height = std::max(0.0, frames[i].size.height - kMenuBarHeight);
    NSScreen* screen = qlx_newScreen(frames[i], visible);
    // Screens belong to the window server for the whole process, not to any test.
    screen->makeImmortal();
    screens_.push_back(screen);
  }
  mainScreenIndex_ = mainScreenIndex;
}

void WindowServer::setMainScreenIndex(int index) { mainScreenIndex_ = index; }

NSScreen* WindowServer::mainScreen() const {
  // The setters store the index unchecked, so the range is tested at every read; -1 and an index
  // past the list both answer nullptr.
  if (mainScreenIndex_ < 0 || static_cast<size_t>(mainScreenIndex_) >= screens_.size()) return nullptr;
  return screens_[static_cast<size_t>(mainScreenIndex_)];
}

NSWindow* WindowServer::windowWithNumber(NSInteger number) const {
  // 0 stands for no window in the records and -1 is a deferred window's answer, so neither may
  // match a window here.
  if (number <= 0) return nullptr;
  for (NSWindow* window : windows_) {
    if (qlx_windowState(window).windowNumber == number) return window;
  }
  return nullptr;
}

bool WindowServer::takesMouseEvent(const NSWindow* window, NSPoint screenPoint) {
  const WindowState& state = qlx_windowState(window);
  // The cheap tests come first, so the backing store is read only for a window that is not opaque
  // and was never told about mouse events. A store not made yet reads as alpha 0 and lets the
  // event through.
  if (state.ignoresMouseEvents || !NSPointInRect(screenPoint, state.frame)) return false;
  if (state.opaque || state.ignoresMouseEventsWasSet) return true;
  return qlx_windowBackingStoreAlphaAt(state, qlx_windowPointFromScreen(window, screenPoint)) >= kMinimumHitAlpha;
}

NSWindow* WindowServer::windowForMouseAtPoint(NSPoint screenPoint) const {
  // The list is already sorted by level and then front to back, so the first window that takes the
  // event is the right one.
  for (NSWindow* window : order_) {
    if (takesMouseEvent(window, screenPoint)) return window;
  }
  return nullptr;
}

// Each call that answers true uses up one armed failure, so a window creation must ask exactly
// once.
bool WindowServer::consumeWindowCreationFailure() {
  if (failWindowCreations_ <= 0) return false;
  --failWindowCreations_;
  return true;
}

void WindowServer::registerWindow(NSWindow* window) { windows_.push_back(window); }

void WindowServer::unregisterWindow(NSWindow* window) {
  // The window is being freed: it is forgotten without being sent anything.
  windows_.erase(std::remove(windows_.begin(), windows_.end(), window), windows_.end());
  order_.erase(std::remove(order_.begin(), order_.end(), window), order_.end());
  // Unlike orderWindowOut, this picks no new key window.
  if (keyWindow_ == window) keyWindow_ = nullptr;
  // A drag knows its window by number only, so the window's state must still be readable when it
  // unregisters.
  if (drag_.active && drag_.windowNumber == qlx_windowState(window).windowNumber) drag_ = DragState();
}

void WindowServer::orderWindowFront(NSWindow* window) {
  if (std::find(windows_.begin(), windows_.end(), window) == windows_.end()) return;
  // Taken out first, so a window already visible moves instead of being listed twice.
  order_.erase(std::remove(order_.begin(), order_.end(), window), order_.end());
  // In front of every window of the same level or lower, behind the higher levels.
  const NSWindowLevel level = qlx_windowState(window).level;
  // The list runs from high levels to low. With levels 25, 3, 0 in it, a window of level 3 goes in
  // at index 1, before the other 3; when all the others are higher it goes last.
  auto place = std::find_if(order_.begin(), order_.end(),
                            [&](const NSWindow* other) { return qlx_windowState(other).level <= level; });
  order_.insert(place, window);
}

void WindowServer::orderWindowOut(NSWindow* window) {
  auto found = std::find(order_.begin(), order_.end(), window);
  if (found == order_.end()) return;
  // Erased before a new key window is chosen, or this one could be picked again.
  order_.erase(found);
  if (keyWindow_ == window) {
    // Cleared before the message, so a handler that asks finds no key window. If the handler makes
    // another window key, chooseNewKeyWindow sees that and leaves it.
    keyWindow_ = nullptr;
    window->resignKeyWindow();
    chooseNewKeyWindow();
  }
}

void WindowServer::chooseNewKeyWindow() {
  if (keyWindow_) return;
  // A copy, because canBecomeKeyWindow can be overridden and may reorder windows, which would
  // invalidate iterators into the list itself.
  std::vector<NSWindow*> candidates = order_;
  for (NSWindow* window : candidates) {
    if (window->canBecomeKeyWindow()) {
      makeKey(window);
      return;
    }
  }
}

void WindowServer::windowLevelChanged(NSWindow* window) {
  // A visible window goes to the front of its new level. One that is off screen needs nothing,
  // since its level is read when it is ordered in.
  if (isWindowVisible(window)) orderWindowFront(window);
}

bool WindowServer::isWindowVisible(const NSWindow* window) const {
  return std::find(order_.begin(), order_.end(), window) != order_.end();
}

void WindowServer::makeWindowKey(NSWindow* window) {
  if (!window || keyWindow_ == window) return;
  if (!window->canBecomeKeyWindow()) return;
  makeKey(window);
}

// Does not ask canBecomeKeyWindow; both callers have done so.
void WindowServer::makeKey(NSWindow* window) {
  NSWindow* old = keyWindow_;
  // Set before the old window resigns, so its handler already sees the new key window.
  keyWindow_ = window;
  if (old) old->resignKeyWindow();
  // The resigning window may have made yet another window key, or let the new one go (a freed
  // window is no longer key); only announce what is true.
  if (keyWindow_ == window) window->becomeKeyWindow();
}

void WindowServer::forgetView(const NSView* view) {
  for (ButtonState& button : buttons_) {
    if (button.view == view) {
      // The button stays down, but its gesture no longer has a view or a window.
      button.view = nullptr;
      button.windowNumber = 0;
    }
  }
  for (NSWindow* window : windows_) {
    WindowState& state = qlx_windowState(window);
    // Written directly, so the view gets no message asking it to resign.
    if (state.firstResponder == view) state.firstResponder = nil;
  }
}

void WindowServer::beginWindowDrag(NSWindow* window, NSEvent* event) {
  if (!window) return;
  const NSInteger number = qlx_windowState(window).windowNumber;
  const NSEventType type = event ? event->type() : 0;
  // A context menu popped up by this press has the button: its tracking ends when the button
  // comes up, so by the time the application asks for a drag there is none to start.
  const bool starts = number > 0 && buttons_[static_cast<int>(MouseButton::Left)].down && !menuTracking_ &&
                      (!event || type == NSEventTypeLeftMouseDown || type == NSEventTypeLeftMouseDragged);
  // Every request is recorded, also one that starts nothing, so that a test sees who asked.
  if (dragRequests_.size() < kUnhandledEventRecords) dragRequests_.push_back({number, type, starts});
  if (starts) {
    drag_.active = true;
    drag_.windowNumber = number;
    drag_.last = mouseLocation_;
  }
  recorded();
}

void WindowServer::noteUnhandledEvent(SEL selector, NSEvent* event, NSResponder* lastResponder) {
  if (unhandled_.size() >= kUnhandledEventRecords) return;
  UnhandledEventRecord record;
  record.selector = selector ? sel_getName(selector) : "";
  record.type = event ? event->type() : 0;
  record.lastResponderClass = lastResponder ? object_getClassName(lastResponder) : "";
  record.windowNumber = event ? event->windowNumber() : 0;
  unhandled_.push_back(record);
  recorded();
}

void WindowServer::noteMenuPopUp(NSMenu* menu, NSEvent* event, NSView* view) {
  MenuPopUpRecord record;
  record.menu = menu;
  for (NSInteger i = 0; i < menu->numberOfItems(); ++i)
    record.itemTitles.push_back(menu->itemAtIndex(i)->title()->utf8());
  record.view = view;
  NSWindow* window = event ? event->window() : nullptr;
  if (!window && view) window = view->window();
  record.windowNumber = window ? qlx_windowState(window).windowNumber : 0;
  record.locationInWindow = event ? event->locationInWindow() : NSZeroPoint;
  record.locationOnScreen = window ? window->convertPointToScreen(record.locationInWindow) : record.locationInWindow;
  popUps_.push_back(record);
  // The menu tracks the pointer until the button that opened it comes up; the right button
  // opens context menus, so it is the one looked for first.
  for (MouseButton button : {MouseButton::Right, MouseButton::Left, MouseButton::Other}) {
    if (isButtonDown(button)) {
      menuTracking_ = true;
      menuButton_ = button;
      break;
    }
  }
  recorded();
}

void WindowServer::postWindowNotification(const char* name, NSWindow* window) {
  // The number is stored and not the pointer, so the record stays readable after the window is
  // freed.
  notifications_.push_back(WindowNotificationRecord{name, window ? qlx_windowState(window).windowNumber : 0});
}

void WindowServer::clearRecords() {
  unhandled_.clear();
  beeps_ = 0;
  popUps_.clear();
  notifications_.clear();
  dragRequests_.clear();
}

void WindowServer::runDisplayCycle() {
  // Most cycles have nothing to draw, and then no window needs holding through them.
  if (std::none_of(order_.begin(), order_.end(),
                   [](const NSWindow* w) { return qlx_windowNeedsDisplayCycle(qlx_windowState(w)); }))
    return;
  RetainAllScope<NSWindow> visible(order_);
  for (NSWindow* window : visible.objects()) {
    // Asked again for each window, because drawing an earlier one may have ordered this one out.
    if (isWindowVisible(window)) window->displayIfNeeded();
  }
}

NSUInteger WindowServer::shadowInvalidations(const NSWindow* window) {
  return qlx_windowState(window).invalidateShadowCount;
}

void WindowServer::setDesktopColor(uint8_t red, uint8_t green, uint8_t blue) {
  desktop_[0] = red;
  desktop_[1] = green;
  desktop_[2] = blue;
}

// The back end is not owned, so it must stay alive until another is set or reset() runs.
void WindowServer::setDisplayBackEnd(DisplayBackEnd* backEnd) { display_ = backEnd ? backEnd : &headlessDisplay(); }

DisplayScene WindowServer::sceneOf(const std::vector<NSWindow*>& frontToBack) const {
  DisplayScene scene;
  for (NSScreen* screen : screens_) scene.screenFrames.push_back(screen->frame());
  std::copy(std::begin(desktop_), std::end(desktop_), scene.desktop);
  // Walked in reverse, because the scene lists its windows from back to front.
  for (auto it = frontToBack.rbegin(); it != frontToBack.rend(); ++it) {
    NSWindow* window = *it;
    NSGraphicsContext* context = window->graphicsContext();
    CGContextRef cg = context ? context->CGContext() : nullptr;
    // Windows without a backing store are left out, and so are stores in another pixel format,
    // since the back end is handed raw bytes.
    if (!cg || CGBitmapContextGetBitmapInfo(cg) != kBackingStoreBitmapInfo) continue;
    DisplayWindow shown;
    shown.windowNumber = window->windowNumber();
    shown.frame = window->frame();
    double alpha = window->alphaValue();
    // Clamped to 0 through 1: 1.5 becomes 1 and -0.2 becomes 0. A NaN fails the comparison and
    // also becomes 0.
    shown.alphaValue = alpha > 0 ? std::min(alpha, 1.0) : 0;
    shown.hasShadow = window->hasShadow();
    const CGBitmapContextPixels store = CGBitmapContextPixelsForReading(cg);
    // Points into the window's own store without a copy, so a scene is valid only while its
    // windows and their stores live.
    shown.pixels = static_cast<const uint8_t*>(store.data);
    shown.width = static_cast<int>(store.width);
    shown.height = static_cast<int>(store.height);
    shown.bytesPerRow = store.bytesPerRow;
    scene.windows.push_back(shown);
  }
  return scene;
}

// The windows shown stay alive while the back end reads their backing stores.
ScreenImage WindowServer::compositeScreen() {
  // Drawn before the list is taken, because drawing may change which windows are visible and is
  // what makes a missing backing store.
  runDisplayCycle();
  RetainAllScope<NSWindow> shown(order_);
  return display_->present(sceneOf(shown.objects()));
}

bool WindowServer::writeScreenPNG(const std::string& path) {
  runDisplayCycle();
  RetainAllScope<NSWindow> shown(order_);
  return display_->writeScreenshot(sceneOf(shown.objects()), path);
}
