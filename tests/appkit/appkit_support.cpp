#include "tests/appkit/appkit_support.h"

OBJC_CLASS_IMPLEMENTATION(
    RecordingView, NSView, OBJC_METHOD(RecordingView, "mouseDown:", mouseDown),
    OBJC_METHOD(RecordingView, "mouseUp:", mouseUp), OBJC_METHOD(RecordingView, "mouseMoved:", mouseMoved),
    OBJC_METHOD(RecordingView, "mouseDragged:", mouseDragged),
    OBJC_METHOD(RecordingView, "mouseEntered:", mouseEntered), OBJC_METHOD(RecordingView, "mouseExited:", mouseExited),
    OBJC_METHOD(RecordingView, "rightMouseDown:", rightMouseDown),
    OBJC_METHOD(RecordingView, "rightMouseUp:", rightMouseUp),
    OBJC_METHOD(RecordingView, "rightMouseDragged:", rightMouseDragged),
    OBJC_METHOD(RecordingView, "otherMouseDown:", otherMouseDown),
    OBJC_METHOD(RecordingView, "otherMouseUp:", otherMouseUp),
    OBJC_METHOD(RecordingView, "otherMouseDragged:", otherMouseDragged),
    OBJC_METHOD(RecordingView, "scrollWheel:", scrollWheel), OBJC_METHOD(RecordingView, "keyDown:", keyDown),
    OBJC_METHOD(RecordingView, "keyUp:", keyUp), OBJC_METHOD(RecordingView, "menuForEvent:", menuForEvent),
    OBJC_METHOD(RecordingView, "acceptsFirstResponder", acceptsFirstResponder),
    OBJC_METHOD(RecordingView, "becomeFirstResponder", becomeFirstResponder),
    OBJC_METHOD(RecordingView, "resignFirstResponder", resignFirstResponder),
    OBJC_METHOD(RecordingView, "acceptsFirstMouse:", acceptsFirstMouse),
    OBJC_METHOD(RecordingView, "drawRect:", drawRect), OBJC_METHOD(RecordingView, "setFrame:", setFrame))
OBJC_CLASS_IMPLEMENTATION(RecordingWindow, NSWindow,
                          OBJC_METHOD(RecordingWindow, "canBecomeKeyWindow", canBecomeKeyWindow),
                          OBJC_METHOD(RecordingWindow, "becomeKeyWindow", becomeKeyWindow),
                          OBJC_METHOD(RecordingWindow, "resignKeyWindow", resignKeyWindow),
                          OBJC_METHOD(RecordingWindow, "acceptsMouseMovedEvents", acceptsMouseMovedEvents),
                          OBJC_METHOD(RecordingWindow, "resignFirstResponder", resignFirstResponder))

namespace {
Call windowCall(const std::string& who, const char* what) {
  Call call;
  call.who = who;
  call.what = what;
  return call;
}
}  // namespace

void AppKitTest::SetUp() {
  PlatformTest::SetUp();
  platform_testing::windowServer().reset();
}

void AppKitTest::TearDown() {
  NSGraphicsContext::setCurrentContext(nil);
  platform_testing::windowServer().reset();
  PlatformTest::TearDown();
}

RecordingView* RecordingView::make(NSRect frame, const std::string& name, CallLog* log) {
  RecordingView* view = RecordingView::alloc();
  view->initWithFrame(frame);
  view->name = name;
  view->log = log;
  return objc_autorelease(view);
}

void RecordingView::record(const char* what, NSEvent* e) {
  if (!log) return;
  Call call;
  call.who = name;
  call.what = what;
  call.where = e ? e->locationInWindow() : NSZeroPoint;
  call.type = e ? e->type() : 0;
  if (e) {
    call.flags = e->modifierFlags();
    call.windowNumber = e->windowNumber();
    if (NSEvent::isMouseType(e->type())) {
      call.clickCount = e->clickCount();
      call.buttonNumber = e->buttonNumber();
    }
    if (e->type() == NSEventTypeKeyDown || e->type() == NSEventTypeKeyUp) {
      NSString* characters = e->characters();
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
  log->push_back(call);
}

#define RECORD_AND_PASS(method, selector)                                 \
  void RecordingView::method(NSEvent* e) {                                \
    record(selector, e);                                                  \
    if (passOn) sendSuper<void>(NSView::class_(), OBJC_SEL(selector), e); \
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

void RecordingView::mouseDown(NSEvent* e) {
  record("mouseDown:", e);
  if (passOn) sendSuper<void>(NSView::class_(), OBJC_SEL("mouseDown:"), e);
  if (dragsWindow && window()) window()->performWindowDragWithEvent(e);
}

// The inherited rightMouseDown: is where AppKit asks menuForEvent:, so it always runs when the
// view passes events on.
void RecordingView::rightMouseDown(NSEvent* e) {
  record("rightMouseDown:", e);
  if (passOn) sendSuper<void>(NSView::class_(), OBJC_SEL("rightMouseDown:"), e);
}

NSMenu* RecordingView::menuForEvent(NSEvent* e) {
  record("menuForEvent:", e);
  return sendSuper<NSMenu*>(NSView::class_(), OBJC_SEL("menuForEvent:"), e);
}

BOOL RecordingView::becomeFirstResponder() {
  record("becomeFirstResponder", nullptr);
  return YES;
}

BOOL RecordingView::resignFirstResponder() {
  record("resignFirstResponder", nullptr);
  return refusesToResign_ ? NO : YES;
}

BOOL RecordingView::acceptsFirstMouse(NSEvent* e) {
  record("acceptsFirstMouse:", e);
  return acceptsFirstMouse_;
}

void RecordingView::drawRect(NSRect dirtyRect) {
  ++drawCount;
  lastDirtyRect = dirtyRect;
  contextWasCurrent = window() && NSGraphicsContext::currentContext() == window()->graphicsContext();
  if (fill) {
    fill->set();
    NSRectFill(dirtyRect);
  }
}

void RecordingView::setFrame(NSRect frame) {
  ++setFrameCount;
  sendSuper<void>(NSView::class_(), OBJC_SEL("setFrame:"), frame);
}

RecordingWindow* RecordingWindow::make(NSRect contentRect, const std::string& name, CallLog* log, BOOL canBecomeKey) {
  RecordingWindow* window = RecordingWindow::alloc();
  if (!window->initWithContentRect(contentRect, NSWindowStyleMaskBorderless, NSBackingStoreBuffered, NO))
    return nullptr;
  window->name = name;
  window->log = log;
  window->canBecomeKey_ = canBecomeKey;
  return window;
}

void RecordingWindow::becomeKeyWindow() {
  keyStateDuringCalls.push_back(isKeyWindow());
  if (log) log->push_back(windowCall(name, "becomeKeyWindow"));
  sendSuper<void>(NSWindow::class_(), OBJC_SEL("becomeKeyWindow"));
}

void RecordingWindow::resignKeyWindow() {
  keyStateDuringCalls.push_back(isKeyWindow());
  if (log) log->push_back(windowCall(name, "resignKeyWindow"));
  sendSuper<void>(NSWindow::class_(), OBJC_SEL("resignKeyWindow"));
}

BOOL RecordingWindow::resignFirstResponder() {
  if (log) log->push_back(windowCall(name, "resignFirstResponder"));
  return YES;
}

std::vector<std::string> selectors(const CallLog& log, const std::string& who) {
  std::vector<std::string> out;
  for (const Call& call : log) {
    if (who.empty() || call.who == who) out.push_back(call.what);
  }
  return out;
}
