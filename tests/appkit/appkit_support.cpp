/*
 * Turns AppKit callbacks into entries of a log that tests read back in order. The two methods()
 * tables bind selectors to Imp members. Most of these append a Call to the log the responder was
 * given, then answer from its fields or hand on to the inherited method. Both make functions
 * initialise the object before they fill in its name and log, so nothing reaches the log during
 * initialisation. One log may serve several responders, which shows the order of calls between
 * them; selectors() then reduces it to selector names.
 */
#include "tests/appkit/appkit_support.h"

namespace {
// Window calls carry no event, so the other members keep their defaults: zero point, type 0,
// button number -1.
Call windowCall(const std::string& who, const char* what) {
  Call call;
  call.who = who;
  call.what = what;
  return call;
}
}  // namespace

void AppKitTest::SetUp() {
  // The base fixture goes up first and comes down last, so resetting the server happens inside it
  // at both ends.
  PlatformTest::SetUp();
  platform_testing::windowServer().reset();
}

void AppKitTest::TearDown() {
  // A current context is retained. One that a test left current would still hold a reference when
  // the base class tears down.
  NSGraphicsContext::setCurrentContext(nil);
  platform_testing::windowServer().reset();
  PlatformTest::TearDown();
}

// A selector absent from this table runs the inherited method and leaves no trace in the log. The
// colon belongs to the name: one for each argument.
std::vector<runtime_class::Method> RecordingView::methods() {
  return {answer<&RecordingView::mouseDownImp>("mouseDown:"),
          answer<&RecordingView::mouseUpImp>("mouseUp:"),
          answer<&RecordingView::mouseMovedImp>("mouseMoved:"),
          answer<&RecordingView::mouseDraggedImp>("mouseDragged:"),
          answer<&RecordingView::mouseEnteredImp>("mouseEntered:"),
          answer<&RecordingView::mouseExitedImp>("mouseExited:"),
          answer<&RecordingView::rightMouseDownImp>("rightMouseDown:"),
          answer<&RecordingView::rightMouseUpImp>("rightMouseUp:"),
          answer<&RecordingView::rightMouseDraggedImp>("rightMouseDragged:"),
          answer<&RecordingView::otherMouseDownImp>("otherMouseDown:"),
          answer<&RecordingView::otherMouseUpImp>("otherMouseUp:"),
          answer<&RecordingView::otherMouseDraggedImp>("otherMouseDragged:"),
          answer<&RecordingView::scrollWheelImp>("scrollWheel:"),
          answer<&RecordingView::keyDownImp>("keyDown:"),
          answer<&RecordingView::keyUpImp>("keyUp:"),
          answer<&RecordingView::menuForEventImp>("menuForEvent:"),
          answer<&RecordingView::acceptsFirstResponderImp>("acceptsFirstResponder"),
          answer<&RecordingView::becomeFirstResponderImp>("becomeFirstResponder"),
          answer<&RecordingView::resignFirstResponderImp>("resignFirstResponder"),
          answer<&RecordingView::acceptsFirstMouseImp>("acceptsFirstMouse:"),
          answer<&RecordingView::drawRectImp>("drawRect:"),
          answer<&RecordingView::setFrameImp>("setFrame:")};
}

std::vector<runtime_class::Method> RecordingWindow::methods() {
  // canBecomeKeyWindow and acceptsMouseMovedEvents only answer from the fields; the other three
  // also log.
  return {answer<&RecordingWindow::canBecomeKeyWindowImp>("canBecomeKeyWindow"),
          answer<&RecordingWindow::becomeKeyWindowImp>("becomeKeyWindow"),
          answer<&RecordingWindow::resignKeyWindowImp>("resignKeyWindow"),
          answer<&RecordingWindow::acceptsMouseMovedEventsImp>("acceptsMouseMovedEvents"),
          answer<&RecordingWindow::resignFirstResponderImp>("resignFirstResponder")};
}

RecordingView* RecordingView::make(NSRect frame, const std::string& name, CallLog* log) {
  RecordingView* view = RecordingView::alloc();
  view->initWithFrame(frame);
  view->recording().name = name;
  view->recording().log = log;
  // The pool takes over the reference from alloc, so a view must gain a superview or another owner
  // before the pool drains.
  return objc_autorelease(view);
}

void RecordingView::record(const char* what, NSEvent* e) const {
  const RecordingViewFields& f = recording();
  // Without a log the view still draws and counts, which is enough for drawing tests.
  if (!f.log) return;
  Call call;
  call.who = f.name;
  call.what = what;
  call.where = e ? e->locationInWindow() : NSZeroPoint;
  call.type = e ? e->type() : 0;
  if (e) {
    call.flags = e->modifierFlags();
    call.windowNumber = e->windowNumber();
    // Accessors are asked by event kind because AppKit raises an exception for, say, the click
    // count of a key event.
    if (NSEvent::isMouseType(e->type())) {
      call.clickCount = e->clickCount();
      call.buttonNumber = e->buttonNumber();
    }
    if (e->type() == NSEventTypeKeyDown || e->type() == NSEventTypeKeyUp) {
      NSString* characters = e->characters();
      // Tells nil from an empty string, which both give characterCount 0. A precomposed é counts
      // as 1 here but takes two bytes in characters.
      call.hasCharacters = characters != nil;
      call.characters = characters ? characters->utf8() : "";
      call.characterCount = characters ? characters->length() : 0;
      call.keyCode = e->keyCode();
    }
    if (e->type() == NSEventTypeMouseEntered || e->type() == NSEventTypeMouseExited) {
      call.trackingArea = e->trackingArea();
    }
    if (e->type() == NSEventTypeScrollWheel) {
      call.deltaX = e->deltaX();
      call.deltaY = e->deltaY();
    }
  }
  f.log->push_back(call);
}

// Recording comes first, so this view's entry precedes those of responders further up the chain.
// The super call names NSView outright: starting from the object's own class would, in a subclass,
// find this same method again.
#define RECORD_AND_PASS(method, selector)                                                         \
  void RecordingView::method##Imp(NSEvent* e) {                                                   \
    record(selector, e);                                                                          \
    if (recording().passOn) objc::sendSuper<void>(NSView::class_(), this, OBJC_SEL(selector), e); \
  }

RECORD_AND_PASS(mouseUp, "mouseUp:")
RECORD_AND_PASS(mouseMoved, "mouseMoved:")
RECORD_AND_PASS(mouseDragged, "mouseDragged:")
RECORD_AND_PASS(mouseEntered, "mouseEntered:")
RECORD_AND_PASS(mouseExited, "mouseExited:")
RECORD_AND_PASS(rightMouseUp, "rightMouseUp:")
RECORD_AND_PASS(rightMouseDragged, "rightMouseDragged:")
RECORD_AND_PASS(otherMouseDown, "otherMouseDown:")
RECORD_AND_PASS(otherMouseUp, "otherMouseUp:")
RECORD_AND_PASS(otherMouseDragged, "otherMouseDragged:")
RECORD_AND_PASS(scrollWheel, "scrollWheel:")
RECORD_AND_PASS(keyDown, "keyDown:")
RECORD_AND_PASS(keyUp, "keyUp:")
#undef RECORD_AND_PASS

void RecordingView::mouseDownImp(NSEvent* e) {
  record("mouseDown:", e);
  if (recording().passOn) objc::sendSuper<void>(NSView::class_(), this, OBJC_SEL("mouseDown:"), e);
  // The drag comes after recording and passing on, and does not depend on passOn. A view outside a
  // window skips it.
  if (recording().dragsWindow && window()) window()->performWindowDragWithEvent(e);
}

// The inherited rightMouseDown: is where AppKit asks menuForEvent:, so it always runs when the
// view passes events on.
void RecordingView::rightMouseDownImp(NSEvent* e) {
  record("rightMouseDown:", e);
  if (recording().passOn) objc::sendSuper<void>(NSView::class_(), this, OBJC_SEL("rightMouseDown:"), e);
}

NSMenu* RecordingView::menuForEventImp(NSEvent* e) {
  record("menuForEvent:", e);
  // Asks the inherited method whatever passOn says, because the caller needs a menu or nil as the
  // answer.
  return objc::sendSuper<NSMenu*>(NSView::class_(), this, OBJC_SEL("menuForEvent:"), e);
}

BOOL RecordingView::becomeFirstResponderImp() {
  record("becomeFirstResponder", nullptr);
  return YES;
}

BOOL RecordingView::resignFirstResponderImp() {
  record("resignFirstResponder", nullptr);
  // The attempt is logged even when it is refused.
  return recording().refusesToResign_ ? NO : YES;
}

BOOL RecordingView::acceptsFirstMouseImp(NSEvent* e) {
  record("acceptsFirstMouse:", e);
  return recording().acceptsFirstMouse_;
}

void RecordingView::drawRectImp(NSRect dirtyRect) {
  RecordingViewFields& f = recording();
  ++f.drawCount;
  f.lastDirtyRect = dirtyRect;
  // Read during the call because the context is put back after drawing. Like lastDirtyRect it
  // describes the latest draw only, while drawCount adds up.
  f.contextWasCurrent = window() && NSGraphicsContext::currentContext() == window()->graphicsContext();
  if (f.fill) {
    f.fill->set();
    NSRectFill(dirtyRect);
  }
}

void RecordingView::setFrameImp(NSRect frame) {
  // Counts calls, including those that leave the frame as it was; the inherited method does the
  // actual change.
  ++recording().setFrameCount;
  objc::sendSuper<void>(NSView::class_(), this, OBJC_SEL("setFrame:"), frame);
}

RecordingWindow* RecordingWindow::make(NSRect contentRect, const std::string& name, CallLog* log, BOOL canBecomeKey) {
  RecordingWindow* window = RecordingWindow::alloc();
  // By Cocoa convention a failing init disposes of the receiver, so there is nothing to release
  // here.
  if (!window->initWithContentRect(contentRect, NSWindowStyleMaskBorderless, NSBackingStoreBuffered, NO))
    return nullptr;
  window->recording().name = name;
  window->recording().log = log;
  window->recording().canBecomeKey_ = canBecomeKey;
  return window;
}

void RecordingWindow::becomeKeyWindowImp() {
  RecordingWindowFields& f = recording();
  // Taken before the inherited method runs, and also without a log. Gaining and then losing key
  // status adds two entries, in that order.
  f.keyStateDuringCalls.push_back(isKeyWindow());
  if (f.log) f.log->push_back(windowCall(f.name, "becomeKeyWindow"));
  objc::sendSuper<void>(NSWindow::class_(), this, OBJC_SEL("becomeKeyWindow"));
}

void RecordingWindow::resignKeyWindowImp() {
  RecordingWindowFields& f = recording();
  f.keyStateDuringCalls.push_back(isKeyWindow());
  if (f.log) f.log->push_back(windowCall(f.name, "resignKeyWindow"));
  objc::sendSuper<void>(NSWindow::class_(), this, OBJC_SEL("resignKeyWindow"));
}

BOOL RecordingWindow::resignFirstResponderImp() {
  const RecordingWindowFields& f = recording();
  if (f.log) f.log->push_back(windowCall(f.name, "resignFirstResponder"));
  return YES;
}

std::vector<std::string> selectors(const CallLog& log, const std::string& who) {
  std::vector<std::string> out;
  for (const Call& call : log) {
    // An empty name selects all calls. Names match exactly, so a window and a view that share a
    // name are listed together.
    if (who.empty() || call.who == who) out.push_back(call.what);
  }
  return out;
}
