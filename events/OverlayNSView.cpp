// OverlayNSView: creation and tracking area, the responder answers, and the mouse events.
#include "events/OverlayNSView.h"

#include <AppKit/AppKit.h>
#include <Foundation/Foundation.h>

#include "host/ClassTables.h"
#include "host/CocoaGuard.h"
#include "host/DebugLog.h"
#include "host/EventLookup.h"
#include "host/KeepAlive.h"
#include "host/OverlayClassData.h"
#include "host/Truncate.h"

OBJC_CLASS_IMPLEMENTATION(
    OverlayNSView, NSView, OBJC_METHOD(OverlayNSView, "keyDown:", keyDown), OBJC_METHOD(OverlayNSView, "keyUp:", keyUp),
    OBJC_METHOD(OverlayNSView, "menuForEvent:", menuForEvent), OBJC_METHOD(OverlayNSView, "isOpaque", isOpaque),
    OBJC_METHOD(OverlayNSView, "copyWithZone:", copyWithZone), OBJC_METHOD(OverlayNSView, "setFrame:", setFrame),
    OBJC_METHOD(OverlayNSView, "mouseDownCanMoveWindow", mouseDownCanMoveWindow),
    OBJC_METHOD(OverlayNSView, "drawRect:", drawRect),
    OBJC_METHOD(OverlayNSView, "acceptsFirstMouse:", acceptsFirstMouse),
    OBJC_METHOD(OverlayNSView, "canBecomeKeyView", canBecomeKeyView),
    OBJC_METHOD(OverlayNSView, "acceptsFirstResponder", acceptsFirstResponder),
    OBJC_METHOD(OverlayNSView, "mouseDown:", mouseDown), OBJC_METHOD(OverlayNSView, "mouseDragged:", mouseDragged),
    OBJC_METHOD(OverlayNSView, "mouseMoved:", mouseMoved), OBJC_METHOD(OverlayNSView, "mouseUp:", mouseUp),
    OBJC_METHOD(OverlayNSView, "mouseEntered:", mouseEntered), OBJC_METHOD(OverlayNSView, "mouseExited:", mouseExited),
    OBJC_METHOD(OverlayNSView, "rightMouseDown:", rightMouseDown),
    OBJC_METHOD(OverlayNSView, "otherMouseDown:", otherMouseDown),
    OBJC_METHOD(OverlayNSView, "rightMouseUp:", rightMouseUp),
    OBJC_METHOD(OverlayNSView, "otherMouseUp:", otherMouseUp),
    OBJC_METHOD(OverlayNSView, "rightMouseDragged:", rightMouseDragged),
    OBJC_METHOD(OverlayNSView, "otherMouseDragged:", otherMouseDragged),
    OBJC_METHOD(OverlayNSView, "scrollWheel:", scrollWheel))

OverlayNSView* OverlayNSView::initWithFrame(NSRect frame, REALobject target) {
  QLX_DEBUG("%s%s", "-[OverlayNSView initWithFrame:andTarget:]");
  QLX_DEBUG("%s%s %p", "target", static_cast<void*>(target));
  if (!NSView::initWithFrame(frame)) return nil;
  acceptsFirst_ = YES;
  target_ = target;
  currentNSImage_ = nil;
  currentCGImage_ = nullptr;
  setAutoresizesSubviews(YES);
  setAutoresizingMask(kAutoresizingMask);

  // Whether the view tracks the pointer is decided once, from the handlers the program has
  // when the window is made.
  void* enter = FindEventHandler(target_, kEventMouseEnter);
  void* exit = FindEventHandler(target_, kEventMouseExit);
  QLX_DEBUG("%s%s %p", "fp1 MouseEnter", enter);
  QLX_DEBUG("%s%s %p", "fp2 MouseExit", exit);
  if (!enter && !exit) return this;
  hasTracking_ = YES;
  installTrackingArea();
  return this;
}

void OverlayNSView::installTrackingArea() {
  NSTrackingArea* area = NSTrackingArea::alloc()->initWithRect(bounds(), kTrackingOptions, this, nil);
  trackingArea_ = area;
  addTrackingArea(area);
  area->autorelease();
}

// A tracking area keeps the rectangle it was made with, so a new one follows every change of
// the frame.
void OverlayNSView::updateTracking() {
  if (!hasTracking_) return;
  if (trackingArea_) {
    removeTrackingArea(trackingArea_);
    trackingArea_ = nil;
  }
  installTrackingArea();
}

void OverlayNSView::setFrame(NSRect frame) {
  sendSuper<void>(NSView::class_(), OBJC_SEL("setFrame:"), frame);
  updateTracking();
}

void OverlayNSView::dealloc() {
  QLX_DEBUG("%s%s", "-[OverlayNSView dealloc]");
  if (trackingArea_) {
    removeTrackingArea(trackingArea_);
    trackingArea_ = nil;
  }
  target_ = nullptr;
  clearImages();
  NSView::dealloc();
}

void OverlayNSView::clearTarget() {
  QLX_DEBUG("%s%s", "-[OverlayNSView clearTarget]");
  target_ = nullptr;
}

NSObject* OverlayNSView::copyWithZone(NSZone*) {
  QLX_DEBUG("%s%s", "-[OverlayNSView copyWithZone:]");
  return retain();
}

BOOL OverlayNSView::isOpaque() { return NO; }

BOOL OverlayNSView::mouseDownCanMoveWindow() {
  QLX_DEBUG("%s%s", "-[OverlayNSView mouseDownCanMoveWindow]");
  return YES;
}

BOOL OverlayNSView::acceptsFirstMouse(NSEvent*) {
  QLX_DEBUG("%s%s %d", "-[OverlayNSView acceptsFirstMouse:]", acceptsFirst_);
  return acceptsFirst_;
}

BOOL OverlayNSView::canBecomeKeyView() {
  QLX_DEBUG("%s%s", "-[OverlayNSView canBecomeKeyView]");
  return YES;
}

BOOL OverlayNSView::acceptsFirstResponder() {
  QLX_DEBUG("%s%s %d", "-[OverlayNSView acceptsFirstResponder]", acceptsFirst_);
  return acceptsFirst_;
}

void OverlayNSView::setAcceptsFirst(BOOL flag) { acceptsFirst_ = flag; }

void OverlayNSView::call(NSEvent* event, int32_t eventID) {
  if (!target_ || !event) return;
  NSRect bounds = this->bounds();
  NSPoint location = event->locationInWindow();
  int64_t modifiers = static_cast<int64_t>(event->modifierFlags());
  OverlayEvent number = static_cast<OverlayEvent>(eventID);
  void* handler = FindEventHandler(target_, number);
  if (!handler) return;
  // The view's frame starts at the origin of the content area, so window and view
  // coordinates agree; y is measured from the top.
  int64_t x = TruncateToInteger(location.x);
  int64_t y = TruncateToInteger(bounds.size.height - location.y);
  CatchCocoa(
      [&] {
        // MouseEnter and MouseExit answer nothing; the Boolean of the others does not stop the
        // inherited method.
        if (EventHasResult(number)) {
          CallEventHandler<RBBoolean, int64_t, int64_t, int64_t>(handler, target_, x, y, modifiers);
        } else {
          CallEventHandler<void, int64_t, int64_t, int64_t>(handler, target_, x, y, modifiers);
        }
      },
      [&](NSException* e) { NSLog(const_cast<NSString*>(CFSTR("%@")), e); });
}

// Every mouse method goes on after the program's handler (the inherited method, MouseInside,
// the drag), and the handler may close the overlay, which releases the window and this view:
// each keeps the view alive until it is done.
void OverlayNSView::mouseDown(NSEvent* event) {
  KeepAlive keep(this);
  QLX_DEBUG("%s%s", "-[OverlayNSView mouseDown:]");
  MouseInside_ = YES;
  call(event, kEventMouseDown);
  sendSuper<void>(NSView::class_(), OBJC_SEL("mouseDown:"), event);
  if (target_ && OverlayData(target_)->MovableByWindowBackground) {
    if (NSWindow* window = this->window()) window->performWindowDragWithEvent(event);
  }
}

void OverlayNSView::mouseUp(NSEvent* event) {
  KeepAlive keep(this);
  call(event, kEventMouseUp);
  sendSuper<void>(NSView::class_(), OBJC_SEL("mouseUp:"), event);
}

void OverlayNSView::mouseMoved(NSEvent* event) {
  KeepAlive keep(this);
  call(event, kEventMouseMoved);
  sendSuper<void>(NSView::class_(), OBJC_SEL("mouseMoved:"), event);
}

void OverlayNSView::mouseDragged(NSEvent* event) {
  KeepAlive keep(this);
  call(event, kEventMouseDragged);
  sendSuper<void>(NSView::class_(), OBJC_SEL("mouseDragged:"), event);
}

// Enter and exit are raised only when they change MouseInside, so that a repeated enter or an
// exit without an enter reaches the program not at all.
void OverlayNSView::mouseEntered(NSEvent* event) {
  KeepAlive keep(this);
  if (!MouseInside_) {
    QLX_DEBUG("%s%s", "-[OverlayNSView mouseEntered:]");
    call(event, kEventMouseEnter);
    MouseInside_ = YES;
  }
  sendSuper<void>(NSView::class_(), OBJC_SEL("mouseEntered:"), event);
}

void OverlayNSView::mouseExited(NSEvent* event) {
  KeepAlive keep(this);
  if (MouseInside_) {
    QLX_DEBUG("%s%s", "-[OverlayNSView mouseExited:]");
    call(event, kEventMouseExit);
    MouseInside_ = NO;
  }
  sendSuper<void>(NSView::class_(), OBJC_SEL("mouseExited:"), event);
}

// The right and other buttons raise the same events as the left one and never drag the
// window. The inherited rightMouseDown: is where AppKit asks for the context menu.
void OverlayNSView::rightMouseDown(NSEvent* event) {
  KeepAlive keep(this);
  MouseInside_ = YES;
  call(event, kEventMouseDown);
  sendSuper<void>(NSView::class_(), OBJC_SEL("rightMouseDown:"), event);
}

void OverlayNSView::otherMouseDown(NSEvent* event) {
  KeepAlive keep(this);
  QLX_DEBUG("%s%s", "-[OverlayNSView otherMouseDown:]");
  MouseInside_ = YES;
  call(event, kEventMouseDown);
  sendSuper<void>(NSView::class_(), OBJC_SEL("otherMouseDown:"), event);
}

void OverlayNSView::rightMouseUp(NSEvent* event) {
  KeepAlive keep(this);
  QLX_DEBUG("%s%s", "-[OverlayNSView rightMouseUp:]");
  call(event, kEventMouseUp);
  sendSuper<void>(NSView::class_(), OBJC_SEL("rightMouseUp:"), event);
}

void OverlayNSView::otherMouseUp(NSEvent* event) {
  KeepAlive keep(this);
  QLX_DEBUG("%s%s", "-[OverlayNSView otherMouseUp:]");
  call(event, kEventMouseUp);
  sendSuper<void>(NSView::class_(), OBJC_SEL("otherMouseUp:"), event);
}

void OverlayNSView::rightMouseDragged(NSEvent* event) {
  KeepAlive keep(this);
  QLX_DEBUG("%s%s", "-[OverlayNSView rightMouseDragged:]");
  call(event, kEventMouseDragged);
  sendSuper<void>(NSView::class_(), OBJC_SEL("rightMouseDragged:"), event);
}

void OverlayNSView::otherMouseDragged(NSEvent* event) {
  KeepAlive keep(this);
  QLX_DEBUG("%s%s", "-[OverlayNSView otherMouseDragged:]");
  call(event, kEventMouseDragged);
  sendSuper<void>(NSView::class_(), OBJC_SEL("otherMouseDragged:"), event);
}
