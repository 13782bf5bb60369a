// OverlayNSView: creation and tracking area, the responder answers, and the mouse events.
#include "cocoa/OverlayNSView.h"

#include <AppKit/AppKit.h>
#include <Foundation/Foundation.h>

#include "cocoa/KeepAlive.h"
#include "hostapi/CocoaGuard.h"
#include "hostapi/DebugLog.h"
#include "hostapi/EventLookup.h"
#include "hostapi/OverlayClass.h"
#include "hostapi/OverlayClassData.h"
#include "hostapi/Truncate.h"

namespace {

// Builds a subclass of NSView at run time and answers its creation, tracking and mouse messages,
// with the state of each view in one ivar struct. Creation decides whether there is a tracking
// area, and setFrame: renews it. A mouse message updates MouseInside where that applies, passes
// through call:withID: to the program's handler and then goes on to the inherited method. The link
// to the host object is target: once clearTarget or dealloc has set it to null, mouse messages
// still arrive but raise nothing.
constinit const runtime_class::IvarFields<OverlayNSViewFields> kFields("OverlayNSView", "overlayViewFields");

}  // namespace

Class OverlayNSView::class_() {
  using runtime_class::Answer;
  // The static is initialised on the first call only, and C++ makes other threads wait for it, so
  // the class is made once. Each entry ties a selector to its member function; an override without
  // an entry is never reached by a message, and NSView's own method, if it has one, answers
  // instead.
  static const Class cls =
      runtime_class::MakeClass(NSView::class_(), "OverlayNSView",
                               {Answer<&OverlayNSView::keyDownImp>("keyDown:"),
                                Answer<&OverlayNSView::keyUpImp>("keyUp:"),
                                Answer<&OverlayNSView::menuForEventImp>("menuForEvent:"),
                                Answer<&OverlayNSView::currentNSImageImp>("currentNSImage"),
                                Answer<&OverlayNSView::currentCGImageImp>("currentCGImage"),
                                Answer<&OverlayNSView::isOpaqueImp>("isOpaque"),
                                Answer<&OverlayNSView::copyWithZoneImp>("copyWithZone:"),
                                Answer<&OverlayNSView::initWithFrameImp>("initWithFrame:andTarget:"),
                                Answer<&OverlayNSView::updateTrackingImp>("updateTracking"),
                                Answer<&OverlayNSView::setFrameImp>("setFrame:"),
                                Answer<&OverlayNSView::clearImagesImp>("clearImages"),
                                Answer<&OverlayNSView::setNSImageImp>("setNSImage:"),
                                Answer<&OverlayNSView::setCGImageImp>("setCGImage:"),
                                Answer<&OverlayNSView::deallocImp>("dealloc"),
                                Answer<&OverlayNSView::clearTargetImp>("clearTarget"),
                                Answer<&OverlayNSView::drawInternalImp>("drawInternal:"),
                                Answer<&OverlayNSView::mouseDownCanMoveWindowImp>("mouseDownCanMoveWindow"),
                                Answer<&OverlayNSView::drawRectImp>("drawRect:"),
                                Answer<&OverlayNSView::acceptsFirstMouseImp>("acceptsFirstMouse:"),
                                Answer<&OverlayNSView::setAcceptsFirstImp>("setAcceptsFirst:"),
                                Answer<&OverlayNSView::canBecomeKeyViewImp>("canBecomeKeyView"),
                                Answer<&OverlayNSView::acceptsFirstResponderImp>("acceptsFirstResponder"),
                                Answer<&OverlayNSView::callImp>("call:withID:"),
                                Answer<&OverlayNSView::mouseDownImp>("mouseDown:"),
                                Answer<&OverlayNSView::mouseDraggedImp>("mouseDragged:"),
                                Answer<&OverlayNSView::mouseMovedImp>("mouseMoved:"),
                                Answer<&OverlayNSView::mouseUpImp>("mouseUp:"),
                                Answer<&OverlayNSView::mouseEnteredImp>("mouseEntered:"),
                                Answer<&OverlayNSView::mouseExitedImp>("mouseExited:"),
                                Answer<&OverlayNSView::rightMouseDownImp>("rightMouseDown:"),
                                Answer<&OverlayNSView::otherMouseDownImp>("otherMouseDown:"),
                                Answer<&OverlayNSView::rightMouseUpImp>("rightMouseUp:"),
                                Answer<&OverlayNSView::otherMouseUpImp>("otherMouseUp:"),
                                Answer<&OverlayNSView::rightMouseDraggedImp>("rightMouseDragged:"),
                                Answer<&OverlayNSView::otherMouseDraggedImp>("otherMouseDragged:"),
                                Answer<&OverlayNSView::scrollWheelImp>("scrollWheel:")},
                               kFields.ivar());
  return cls;
}

const OverlayNSViewFields& OverlayNSView::fields() const { return kFields.of(this); }
OverlayNSViewFields& OverlayNSView::ivars() { return kFields.of(this); }

OverlayNSView* OverlayNSView::initWithFrameImp(NSRect frame, REALobject target) {
  QLX_DEBUG("-[OverlayNSView initWithFrame:andTarget:]");
  QLX_DEBUG("target", static_cast<void*>(target));
  // On nil the method returns before it touches an instance variable, since the receiver may
  // already have been released.
  if (!objc::sendSuper<id>(NSView::class_(), this, OBJC_SEL("initWithFrame:"), frame)) return nil;
  // hasTracking, MouseInside and trackingArea are not set here: the Objective-C runtime zeroes a
  // new instance, so they start as NO and nil.
  ivars().acceptsFirst = YES;
  ivars().target = target;
  ivars().currentNSImage = nil;
  ivars().currentCGImage = nullptr;
  setAutoresizesSubviews(YES);
  setAutoresizingMask(kAutoresizingMask);

  // Whether the view tracks the pointer is decided once, from the handlers the program has
  // when the window is made.
  void* enter = FindEventHandler(ivars().target, kEventMouseEnter);
  void* exit = FindEventHandler(ivars().target, kEventMouseExit);
  QLX_DEBUG("fp1 MouseEnter", enter);
  QLX_DEBUG("fp2 MouseExit", exit);
  // One handler is enough for tracking. With MouseExit alone, the entered message must still
  // arrive to set MouseInside, or no exit would be raised; callImp drops the enter event that has
  // no handler.
  if (!enter && !exit) return this;
  ivars().hasTracking = YES;
  installTrackingArea();
  return this;
}

void OverlayNSView::installTrackingArea() {
  NSTrackingArea* area = NSTrackingArea::alloc()->initWithRect(bounds(), kTrackingOptions, this, nil);
  // This pointer holds no reference of its own. The view's list retains the area when it is added,
  // and the autorelease gives back the reference from alloc, so the pointer is good only while the
  // area is in the list. Code that removes the area must therefore clear it.
  ivars().trackingArea = area;
  addTrackingArea(area);
  area->autorelease();
}

// A tracking area keeps the rectangle it was made with, so a new one follows every change of
// the frame.
void OverlayNSView::updateTrackingImp() {
  // A view made without enter and exit handlers stays without an area, however often its frame
  // changes.
  if (!ivars().hasTracking) return;
  if (ivars().trackingArea) {
    removeTrackingArea(ivars().trackingArea);
    ivars().trackingArea = nil;
  }
  installTrackingArea();
}

void OverlayNSView::setFrameImp(NSRect frame) {
  // The inherited method runs first because installTrackingArea reads bounds(). In the other
  // order, a view growing from 100 to 200 points wide would go on tracking only the first 100.
  objc::sendSuper<void>(NSView::class_(), this, OBJC_SEL("setFrame:"), frame);
  updateTracking();
}

// The inherited dealloc frees the instance and so must come last; the steps before it still use
// the ivars. The images are the references the view owns, and clearImages gives them up, while
// target is only forgotten.
void OverlayNSView::deallocImp() {
  QLX_DEBUG("-[OverlayNSView dealloc]");
  if (ivars().trackingArea) {
    removeTrackingArea(ivars().trackingArea);
    ivars().trackingArea = nil;
  }
  ivars().target = nullptr;
  clearImages();
  objc::sendSuper<void>(NSView::class_(), this, OBJC_SEL("dealloc"));
}

// The images and the tracking area stay as they are. Besides stopping events, a null target keeps
// mouseDown: from reading the overlay's data.
void OverlayNSView::clearTargetImp() {
  QLX_DEBUG("-[OverlayNSView clearTarget]");
  ivars().target = nullptr;
}

NSObject* OverlayNSView::copyWithZoneImp(NSZone*) {
  QLX_DEBUG("-[OverlayNSView copyWithZone:]");
  // The extra reference is the one a caller of copy expects to own and release. Both then share
  // one state, so an image set through the "copy" shows in the original.
  return retain();
}

// NO tells AppKit that the view may leave parts see-through, so whatever lies behind it has to be
// drawn too.
BOOL OverlayNSView::isOpaqueImp() { return NO; }

BOOL OverlayNSView::mouseDownCanMoveWindowImp() {
  QLX_DEBUG("-[OverlayNSView mouseDownCanMoveWindow]");
  return YES;
}

BOOL OverlayNSView::acceptsFirstMouseImp(NSEvent*) {
  QLX_DEBUG("-[OverlayNSView acceptsFirstMouse:]", ivars().acceptsFirst);
  // With YES, the click that activates an inactive window is also delivered to the view as a mouse
  // down.
  return ivars().acceptsFirst;
}

BOOL OverlayNSView::canBecomeKeyViewImp() {
  QLX_DEBUG("-[OverlayNSView canBecomeKeyView]");
  // Does not follow acceptsFirst, unlike the two answers around it.
  return YES;
}

BOOL OverlayNSView::acceptsFirstResponderImp() {
  QLX_DEBUG("-[OverlayNSView acceptsFirstResponder]", ivars().acceptsFirst);
  return ivars().acceptsFirst;
}

// Affects only later questions from AppKit; a view that is first responder already does not resign
// here.
void OverlayNSView::setAcceptsFirstImp(BOOL flag) { ivars().acceptsFirst = flag; }

void OverlayNSView::callImp(NSEvent* event, int32_t eventID) {
  // The handler may clear the view's target while it runs, so the call works with this local copy.
  REALobject target = fields().target;
  if (!target || !event) return;
  NSRect bounds = this->bounds();
  NSPoint location = event->locationInWindow();
  int64_t modifiers = static_cast<int64_t>(event->modifierFlags());
  OverlayEvent number = static_cast<OverlayEvent>(eventID);
  // Looked up for every event, unlike the enter and exit check at creation, and an event without a
  // handler ends here.
  void* handler = FindEventHandler(target, number);
  if (!handler) return;
  // The view's frame starts at the origin of the content area, so window and view
  // coordinates agree; y is measured from the top.
  int64_t x = TruncateToInteger(location.x);
  // In a view 200 high, a point 150 above the bottom gives 200 - 150 = 50. Nothing is clamped: a
  // drag that reaches 210 gives -10.
  int64_t y = TruncateToInteger(bounds.size.height - location.y);
  // A Cocoa exception from the handler is logged here, so that the mouse method that raised the
  // event can go on to its inherited call.
  CatchCocoa(
      [&] {
        // MouseEnter and MouseExit answer nothing; the Boolean of the others does not stop the
        // inherited method.
        if (EventHasResult(number)) {
          // The handler is a bare pointer, so the result type named here has to match the event's
          // signature even though the value is dropped.
          CallEventHandler<RBBoolean, int64_t, int64_t, int64_t>(handler, target, x, y, modifiers);
        } else {
          CallEventHandler<void, int64_t, int64_t, int64_t>(handler, target, x, y, modifiers);
        }
      },
      [&](NSException* e) { NSLog((NSString*)CFSTR("%@"), e); });
}

// Every mouse method goes on after the program's handler (the inherited method, MouseInside,
// the drag), and the handler may close the overlay, which releases the window and this view:
// each keeps the view alive until it is done.
void OverlayNSView::mouseDownImp(NSEvent* event) {
  KeepAlive keep(this);
  QLX_DEBUG("-[OverlayNSView mouseDown:]");
  // A press shows that the pointer is over the view, even if no entered message came. A later
  // mouseEntered: then raises no MouseEnter, while the next mouseExited: does raise MouseExit.
  ivars().MouseInside = YES;
  call(event, kEventMouseDown);
  objc::sendSuper<void>(NSView::class_(), this, OBJC_SEL("mouseDown:"), event);
  // target is read again because the handler or the inherited method may have cleared it. The
  // window is checked for the same reason: the view may have been taken out of it by now.
  if (ivars().target && OverlayData(ivars().target)->MovableByWindowBackground) {
    if (NSWindow* window = this->window()) window->performWindowDragWithEvent(event);
  }
}

void OverlayNSView::mouseUpImp(NSEvent* event) {
  KeepAlive keep(this);
  // MouseInside is left alone, since a button can be released outside the view after a drag.
  call(event, kEventMouseUp);
  objc::sendSuper<void>(NSView::class_(), this, OBJC_SEL("mouseUp:"), event);
}

void OverlayNSView::mouseMovedImp(NSEvent* event) {
  KeepAlive keep(this);
  // The tracking area asks for moves as well, so a view that has neither an enter nor an exit
  // handler has no area of its own to bring them.
  call(event, kEventMouseMoved);
  objc::sendSuper<void>(NSView::class_(), this, OBJC_SEL("mouseMoved:"), event);
}

void OverlayNSView::mouseDraggedImp(NSEvent* event) {
  KeepAlive keep(this);
  // AppKit keeps sending drags to the view where the press began, so the position can lie outside
  // the bounds.
  call(event, kEventMouseDragged);
  objc::sendSuper<void>(NSView::class_(), this, OBJC_SEL("mouseDragged:"), event);
}

// Enter and exit are raised only when they change MouseInside, so that a repeated enter or an
// exit without an enter reaches the program not at all.
void OverlayNSView::mouseEnteredImp(NSEvent* event) {
  KeepAlive keep(this);
  if (!ivars().MouseInside) {
    QLX_DEBUG("-[OverlayNSView mouseEntered:]");
    call(event, kEventMouseEnter);
    // Set after the event, so code that the handler runs still reads NO. The handler may have
    // closed the overlay, and this write then relies on the reference held by keep.
    ivars().MouseInside = YES;
  }
  objc::sendSuper<void>(NSView::class_(), this, OBJC_SEL("mouseEntered:"), event);
}

void OverlayNSView::mouseExitedImp(NSEvent* event) {
  KeepAlive keep(this);
  if (ivars().MouseInside) {
    QLX_DEBUG("-[OverlayNSView mouseExited:]");
    call(event, kEventMouseExit);
    // Changed after the event as well: during MouseExit the view still counts the pointer as
    // inside.
    ivars().MouseInside = NO;
  }
  objc::sendSuper<void>(NSView::class_(), this, OBJC_SEL("mouseExited:"), event);
}

// The right and other buttons raise the same events as the left one and never drag the
// window. The inherited rightMouseDown: is where AppKit asks for the context menu.
void OverlayNSView::rightMouseDownImp(NSEvent* event) {
  KeepAlive keep(this);
  ivars().MouseInside = YES;
  // Raised before the inherited method, so the program gets its MouseDown before any context menu
  // opens.
  call(event, kEventMouseDown);
  objc::sendSuper<void>(NSView::class_(), this, OBJC_SEL("rightMouseDown:"), event);
}

void OverlayNSView::otherMouseDownImp(NSEvent* event) {
  KeepAlive keep(this);
  QLX_DEBUG("-[OverlayNSView otherMouseDown:]");
  ivars().MouseInside = YES;
  // The event carries position and modifiers but no button number, so the handler gets the same
  // arguments as for a left press.
  call(event, kEventMouseDown);
  objc::sendSuper<void>(NSView::class_(), this, OBJC_SEL("otherMouseDown:"), event);
}

void OverlayNSView::rightMouseUpImp(NSEvent* event) {
  KeepAlive keep(this);
  QLX_DEBUG("-[OverlayNSView rightMouseUp:]");
  // Like the left button's release, this reaches the program before the inherited method sees it.
  call(event, kEventMouseUp);
  objc::sendSuper<void>(NSView::class_(), this, OBJC_SEL("rightMouseUp:"), event);
}

void OverlayNSView::otherMouseUpImp(NSEvent* event) {
  KeepAlive keep(this);
  QLX_DEBUG("-[OverlayNSView otherMouseUp:]");
  call(event, kEventMouseUp);
  objc::sendSuper<void>(NSView::class_(), this, OBJC_SEL("otherMouseUp:"), event);
}

void OverlayNSView::rightMouseDraggedImp(NSEvent* event) {
  KeepAlive keep(this);
  QLX_DEBUG("-[OverlayNSView rightMouseDragged:]");
  call(event, kEventMouseDragged);
  objc::sendSuper<void>(NSView::class_(), this, OBJC_SEL("rightMouseDragged:"), event);
}

void OverlayNSView::otherMouseDraggedImp(NSEvent* event) {
  KeepAlive keep(this);
  QLX_DEBUG("-[OverlayNSView otherMouseDragged:]");
  // A drag leaves MouseInside unchanged, whichever button is held; only presses and the entered
  // and exited messages alter it.
  call(event, kEventMouseDragged);
  objc::sendSuper<void>(NSView::class_(), this, OBJC_SEL("otherMouseDragged:"), event);
}
