// OverlayNSWindow: the class, creation, focus and key status, detaching and ending.
#include "cocoa/OverlayNSWindow.h"

#include <AppKit/AppKit.h>
#include <Foundation/Foundation.h>

#include "cocoa/KeepAlive.h"
#include "hostapi/CocoaGuard.h"
#include "hostapi/DebugLog.h"
#include "hostapi/EventLookup.h"
#include "hostapi/OverlayClass.h"
#include "picture/NewNSImage.h"

namespace {

constinit const runtime_class::IvarFields<OverlayNSWindowFields> kFields("OverlayNSWindow", "overlayWindowFields");

// Raises GotFocus or LostFocus. A Cocoa exception from the program's side is logged and
// swallowed: AppKit is the caller here.
void RaiseFocusEvent(REALobject target, OverlayEvent event, const char* label) {
  if (!target) return;
  CatchCocoa(
      [&] {
        void* handler = FindEventHandler(target, event);
        QLX_DEBUG(label, handler);
        if (handler) CallEventHandler<void>(handler, target);
      },
      [&](NSException* e) { NSLog((NSString*)CFSTR("%@"), e); });
}

}  // namespace

Class OverlayNSWindow::class_() {
  using runtime_class::Answer;
  static const Class cls = runtime_class::MakeClass(
      NSWindow::class_(), "OverlayNSWindow",
      {Answer<&OverlayNSWindow::becomeKeyWindowImp>("becomeKeyWindow"),
       Answer<&OverlayNSWindow::resignKeyWindowImp>("resignKeyWindow"),
       Answer<&OverlayNSWindow::becomeFirstResponderImp>("becomeFirstResponder"),
       Answer<&OverlayNSWindow::resignFirstResponderImp>("resignFirstResponder"),
       Answer<&OverlayNSWindow::copyWithZoneImp>("copyWithZone:"),
       Answer<&OverlayNSWindow::updateTrackingImp>("updateTracking"),
       Answer<&OverlayNSWindow::worksWhenModalImp>("worksWhenModal"),
       Answer<&OverlayNSWindow::isOpaqueImp>("isOpaque"),
       Answer<&OverlayNSWindow::overlayViewImp>("overlayView"),
       Answer<&OverlayNSWindow::initWithContentRectImp>("initWithContentRect:styleMask:target:"),
       Answer<&OverlayNSWindow::acceptsMouseMovedEventsImp>("acceptsMouseMovedEvents"),
       Answer<&OverlayNSWindow::setAcceptsFirstImp>("setAcceptsFirst:"),
       Answer<&OverlayNSWindow::acceptsFirstResponderImp>("acceptsFirstResponder"),
       Answer<&OverlayNSWindow::canBecomeKeyWindowImp>("canBecomeKeyWindow"),
       Answer<&OverlayNSWindow::setNSImageImp>("setNSImage:"),
       Answer<&OverlayNSWindow::setCGImageImp>("setCGImage:"),
       Answer<&OverlayNSWindow::currentNSImageImp>("currentNSImage"),
       Answer<&OverlayNSWindow::currentCGImageImp>("currentCGImage"),
       Answer<&OverlayNSWindow::updatePictImp>("updatePict:andMask:"),
       Answer<&OverlayNSWindow::clearTargetImp>("clearTarget"),
       Answer<&OverlayNSWindow::isReleasedWhenClosedImp>("isReleasedWhenClosed"),
       Answer<&OverlayNSWindow::deallocImp>("dealloc"),
       Answer<&OverlayNSWindow::setFocusImp>("setFocus")},
      kFields.ivar());
  return cls;
}

const OverlayNSWindowFields& OverlayNSWindow::fields() const { return kFields.of(this); }
OverlayNSWindowFields& OverlayNSWindow::ivars() { return kFields.of(this); }

OverlayNSWindow* OverlayNSWindow::initWithContentRectImp(NSRect contentRect, NSWindowStyleMask style,
                                                         REALobject target) {
  QLX_DEBUG("-[OverlayNSWindow initWithContentRect:styleMask:target:]");
  if (!objc::sendSuper<id>(NSWindow::class_(), this, OBJC_SEL("initWithContentRect:styleMask:backing:defer:"),
                           contentRect, style, NSBackingStoreBuffered, NO))
    return nil;
  OverlayNSWindowFields& f = ivars();
  f.target = target;
  f.acceptsFirst = YES;
  QLX_DEBUG("target", static_cast<void*>(target));

  f.view =
      OverlayNSView::alloc()->initWithFrame(NSMakeRect(0, 0, contentRect.size.width, contentRect.size.height), target);
  if (NSView* content = contentView()) content->addSubview(f.view);
  QLX_DEBUG("view", static_cast<void*>(f.view));

  setBackgroundColor(NSColor::clearColor());
  setLevel(kOverlayLevel);
  setAlphaValue(1.0);
  setOpaque(NO);
  setHasShadow(YES);
  setAcceptsMouseMovedEvents(YES);
  setMovableByWindowBackground(NO);
  makeFirstResponder(f.view);
  setCollectionBehavior(kCollectionBehavior);
  // The record owns the window; closing it (a sibling plugin or the program may send close)
  // must not release it. The override of isReleasedWhenClosed answers the same, but AppKit's
  // close may read the flag without asking.
  setReleasedWhenClosed(NO);
  QLX_DEBUG("isOpaque", objc::sendSuper<BOOL>(NSWindow::class_(), this, OBJC_SEL("isOpaque")));
  return this;
}

void OverlayNSWindow::becomeKeyWindowImp() {
  QLX_DEBUG("-[OverlayNSWindow becomeKeyWindow]");
  // The window is key before the program hears of it.
  objc::sendSuper<void>(NSWindow::class_(), this, OBJC_SEL("becomeKeyWindow"));
  RaiseFocusEvent(fields().target, kEventGotFocus, "Event GotFocus");
}

void OverlayNSWindow::resignKeyWindowImp() {
  QLX_DEBUG("-[OverlayNSWindow resignKeyWindow]");
  objc::sendSuper<void>(NSWindow::class_(), this, OBJC_SEL("resignKeyWindow"));
  RaiseFocusEvent(fields().target, kEventLostFocus, "Event LostFocus");
}

// The GotFocus handler runs inside makeKeyAndOrderFront: and may close the overlay, which
// releases the window; it stays alive for makeFirstResponder:.
void OverlayNSWindow::setFocusImp() {
  KeepAlive keep(this);
  ivars().allowFocus = YES;
  makeKeyAndOrderFront(this);
  BOOL made = makeFirstResponder(fields().view);
  QLX_DEBUG("makeFirstResponder", made);
}

BOOL OverlayNSWindow::canBecomeKeyWindowImp() {
  QLX_DEBUG("-[OverlayNSWindow canBecomeKeyWindow]");
  return fields().allowFocus;
}

BOOL OverlayNSWindow::acceptsFirstResponderImp() {
  QLX_DEBUG("-[OverlayNSWindow acceptsFirstResponder]", fields().acceptsFirst);
  return fields().acceptsFirst;
}

BOOL OverlayNSWindow::becomeFirstResponderImp() {
  QLX_DEBUG("-[OverlayNSWindow becomeFirstResponder]");
  return objc::sendSuper<BOOL>(NSWindow::class_(), this, OBJC_SEL("becomeFirstResponder"));
}

BOOL OverlayNSWindow::resignFirstResponderImp() {
  QLX_DEBUG("-[OverlayNSWindow resignFirstResponder]");
  return objc::sendSuper<BOOL>(NSWindow::class_(), this, OBJC_SEL("resignFirstResponder"));
}

BOOL OverlayNSWindow::acceptsMouseMovedEventsImp() { return YES; }

// The overlay keeps receiving events while a modal window or panel runs.
BOOL OverlayNSWindow::worksWhenModalImp() { return YES; }

BOOL OverlayNSWindow::isOpaqueImp() { return NO; }

OverlayNSView* OverlayNSWindow::overlayViewImp() const { return fields().view; }

// Closing never frees the window: the host object's record owns it and releases it.
BOOL OverlayNSWindow::isReleasedWhenClosedImp() {
  QLX_DEBUG("-[OverlayNSWindow isReleasedWhenClosed]");
  return NO;
}

void OverlayNSWindow::setAcceptsFirstImp(BOOL flag) {
  ivars().acceptsFirst = flag;
  if (OverlayNSView* view = fields().view) view->setAcceptsFirst(flag);
}

void OverlayNSWindow::updateTrackingImp() {
  if (OverlayNSView* view = fields().view) view->updateTracking();
}

NSObject* OverlayNSWindow::copyWithZoneImp(NSZone*) {
  QLX_DEBUG("-[OverlayNSWindow copyWithZone:]");
  return retain();
}

void OverlayNSWindow::clearTargetImp() {
  QLX_DEBUG("-[OverlayNSWindow clearTarget]");
  if (OverlayNSView* view = fields().view) view->clearTarget();
  ivars().target = nullptr;
}

// The content view's reference to the view goes with the inherited deallocation.
void OverlayNSWindow::deallocImp() {
  OverlayNSWindowFields& f = ivars();
  if (f.view) {
    f.view->release();
    f.view = nil;
  }
  f.target = nullptr;
  objc::sendSuper<void>(NSWindow::class_(), this, OBJC_SEL("dealloc"));
}

void OverlayNSWindow::setNSImageImp(NSImage* image) {
  OverlayNSView* view = fields().view;
  if (!view) return;
  view->setNSImage(image);
  view->setNeedsDisplay(YES);
}

void OverlayNSWindow::setCGImageImp(CGImageRef image) {
  OverlayNSView* view = fields().view;
  if (!view) return;
  view->setCGImage(image);
  view->setNeedsDisplay(YES);
}

NSImage* OverlayNSWindow::currentNSImageImp() const {
  OverlayNSView* view = fields().view;
  return view ? view->currentNSImage() : nil;
}

CGImageRef OverlayNSWindow::currentCGImageImp() const {
  OverlayNSView* view = fields().view;
  return view ? view->currentCGImage() : nullptr;
}

// The picture converted here, on the window's side, so that the view only ever holds finished
// images; a failed conversion leaves the image the view had.
void OverlayNSWindow::updatePictImp(REALpicture picture, REALpicture mask) {
  if (!picture) return;
  NSImage* image = NewNSImage(picture, mask);
  if (!image) return;
  setNSImage(image);
  image->release();
}
