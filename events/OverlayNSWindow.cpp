// OverlayNSWindow: creation, focus and key status, detaching and ending.
#include "events/OverlayNSWindow.h"

#include <AppKit/AppKit.h>
#include <Foundation/Foundation.h>

#include "host/ClassTables.h"
#include "host/CocoaGuard.h"
#include "host/DebugLog.h"
#include "host/EventLookup.h"
#include "host/KeepAlive.h"

// Builds a borderless-style overlay window around one view and registers the overrides AppKit
// calls by selector. The initialiser creates the view and hands it the same host object the window
// stores, so mouse and key input go through the view while key-window changes are raised here.
// Image, tracking and first-responder settings are forwarded to the view and do nothing, or answer
// nil, when there is none. The window cannot become key until setFocus has run once, and
// clearTarget cuts both objects off from the host.
OBJC_CLASS_IMPLEMENTATION(OverlayNSWindow, NSWindow, OBJC_METHOD(OverlayNSWindow, "becomeKeyWindow", becomeKeyWindow),
                          OBJC_METHOD(OverlayNSWindow, "resignKeyWindow", resignKeyWindow),
                          OBJC_METHOD(OverlayNSWindow, "becomeFirstResponder", becomeFirstResponder),
                          OBJC_METHOD(OverlayNSWindow, "resignFirstResponder", resignFirstResponder),
                          OBJC_METHOD(OverlayNSWindow, "copyWithZone:", copyWithZone),
                          OBJC_METHOD(OverlayNSWindow, "worksWhenModal", worksWhenModal),
                          OBJC_METHOD(OverlayNSWindow, "isOpaque", isOpaque),
                          OBJC_METHOD(OverlayNSWindow, "acceptsMouseMovedEvents", acceptsMouseMovedEvents),
                          OBJC_METHOD(OverlayNSWindow, "acceptsFirstResponder", acceptsFirstResponder),
                          OBJC_METHOD(OverlayNSWindow, "canBecomeKeyWindow", canBecomeKeyWindow),
                          OBJC_METHOD(OverlayNSWindow, "isReleasedWhenClosed", isReleasedWhenClosed))

namespace {

// Raises GotFocus or LostFocus. A Cocoa exception from the program's side is logged and
// swallowed: AppKit is the caller here.
void RaiseFocusEvent(REALobject target, OverlayEvent event, const char* label) {
  // The target is null once clearTarget has run, so key changes while the overlay is being closed
  // raise nothing.
  if (!target) return;
  // The handler lookup sits inside the guard too, so an exception raised there is also kept from
  // AppKit.
  CatchCocoa(
      [&] {
        void* handler = FindEventHandler(target, event);
        QLX_DEBUG("%s%s %p", label, handler);
        if (handler) CallEventHandler<void>(handler, target);
      },
      [&](NSException* e) { NSLog(const_cast<NSString*>(CFSTR("%@")), e); });
}

}  // namespace

OverlayNSWindow* OverlayNSWindow::initWithContentRect(NSRect contentRect, NSWindowStyleMask style, REALobject target) {
  QLX_DEBUG("%s%s", "-[OverlayNSWindow initWithContentRect:styleMask:target:]");
  if (!NSWindow::initWithContentRect(contentRect, style, NSBackingStoreBuffered, NO)) return nil;
  target_ = target;
  acceptsFirst_ = YES;
  QLX_DEBUG("%s%s %p", "target", static_cast<void*>(target));

  // The view's frame is relative to the content view, hence the zero origin: a content rectangle
  // at (300, 200) sized 400 by 100 gives a view at (0, 0) sized 400 by 100. The reference from
  // alloc stays with view_ until dealloc; addSubview: takes another.
  view_ =
      OverlayNSView::alloc()->initWithFrame(NSMakeRect(0, 0, contentRect.size.width, contentRect.size.height), target);
  if (NSView* content = contentView()) content->addSubview(view_);
  QLX_DEBUG("%s%s %p", "view", static_cast<void*>(view_));

  // A clear background together with setOpaque(NO) lets what lies behind the window show wherever
  // the view paints transparency.
  setBackgroundColor(NSColor::clearColor());
  setLevel(kOverlayLevel);
  setAlphaValue(1.0);
  setOpaque(NO);
  setHasShadow(YES);
  setAcceptsMouseMovedEvents(YES);
  setMovableByWindowBackground(NO);
  makeFirstResponder(view_);
  setCollectionBehavior(kCollectionBehavior);
  // Asks the inherited method, because the override below answers NO whatever was set.
  QLX_DEBUG("%s%s %d", "isOpaque", sendSuper<BOOL>(NSWindow::class_(), OBJC_SEL("isOpaque")));
  return this;
}

void OverlayNSWindow::becomeKeyWindow() {
  QLX_DEBUG("%s%s", "-[OverlayNSWindow becomeKeyWindow]");
  // The window is key before the program hears of it.
  sendSuper<void>(NSWindow::class_(), OBJC_SEL("becomeKeyWindow"));
  RaiseFocusEvent(target_, kEventGotFocus, "Event GotFocus");
}

void OverlayNSWindow::resignKeyWindow() {
  QLX_DEBUG("%s%s", "-[OverlayNSWindow resignKeyWindow]");
  sendSuper<void>(NSWindow::class_(), OBJC_SEL("resignKeyWindow"));
  RaiseFocusEvent(target_, kEventLostFocus, "Event LostFocus");
}

// The GotFocus handler runs inside makeKeyAndOrderFront: and may close the overlay, which
// releases the window; it stays alive for makeFirstResponder:.
void OverlayNSWindow::setFocus() {
  KeepAlive keep(this);
  // Must come before makeKeyAndOrderFront:, since AppKit asks canBecomeKeyWindow and would
  // otherwise leave the window in front but not key.
  allowFocus_ = YES;
  makeKeyAndOrderFront(this);
  BOOL made = makeFirstResponder(view_);
  QLX_DEBUG("%s%s %d", "makeFirstResponder", made);
}

BOOL OverlayNSWindow::canBecomeKeyWindow() {
  QLX_DEBUG("%s%s", "-[OverlayNSWindow canBecomeKeyWindow]");
  // Starts as NO and is never set back after setFocus, so from then on AppKit may also make the
  // window key by itself, for example on a click.
  return allowFocus_;
}

BOOL OverlayNSWindow::acceptsFirstResponder() {
  QLX_DEBUG("%s%s %d", "-[OverlayNSWindow acceptsFirstResponder]", acceptsFirst_);
  return acceptsFirst_;
}

BOOL OverlayNSWindow::becomeFirstResponder() {
  QLX_DEBUG("%s%s", "-[OverlayNSWindow becomeFirstResponder]");
  return sendSuper<BOOL>(NSWindow::class_(), OBJC_SEL("becomeFirstResponder"));
}

BOOL OverlayNSWindow::resignFirstResponder() {
  QLX_DEBUG("%s%s", "-[OverlayNSWindow resignFirstResponder]");
  return sendSuper<BOOL>(NSWindow::class_(), OBJC_SEL("resignFirstResponder"));
}

BOOL OverlayNSWindow::acceptsMouseMovedEvents() { return YES; }

// The overlay keeps receiving events while a modal window or panel runs.
BOOL OverlayNSWindow::worksWhenModal() { return YES; }

BOOL OverlayNSWindow::isOpaque() { return NO; }

// Closing never frees the window: the host object's record owns it and releases it.
BOOL OverlayNSWindow::isReleasedWhenClosed() {
  QLX_DEBUG("%s%s", "-[OverlayNSWindow isReleasedWhenClosed]");
  return NO;
}

void OverlayNSWindow::setAcceptsFirst(BOOL flag) {
  acceptsFirst_ = flag;
  if (view_) view_->setAcceptsFirst(flag);
}

void OverlayNSWindow::updateTracking() {
  if (view_) view_->updateTracking();
}

NSObject* OverlayNSWindow::copyWithZone(NSZone*) {
  QLX_DEBUG("%s%s", "-[OverlayNSWindow copyWithZone:]");
  // The caller of a copy owns the result, and this retain balances its later release.
  return retain();
}

void OverlayNSWindow::clearTarget() {
  QLX_DEBUG("%s%s", "-[OverlayNSWindow clearTarget]");
  // Both hold their own pointer to the host object, so both must be cleared; the view keeps its
  // image and can still paint it.
  if (view_) view_->clearTarget();
  target_ = nullptr;
}

// The content view's reference to the view goes with the inherited deallocation.
void OverlayNSWindow::dealloc() {
  if (view_) {
    view_->release();
    // Cleared so that any override reached during the inherited deallocation finds no view.
    view_ = nil;
  }
  target_ = nullptr;
  NSWindow::dealloc();
}

void OverlayNSWindow::setNSImage(NSImage* image) {
  if (!view_) return;
  view_->setNSImage(image);
  // The view's setter only swaps the image, so without this the old one would stay on screen; that
  // includes passing nil to remove it.
  view_->setNeedsDisplay(YES);
}

void OverlayNSWindow::setCGImage(CGImageRef image) {
  if (!view_) return;
  view_->setCGImage(image);
  view_->setNeedsDisplay(YES);
}

NSImage* OverlayNSWindow::currentNSImage() const { return view_ ? view_->currentNSImage() : nil; }

CGImageRef OverlayNSWindow::currentCGImage() const { return view_ ? view_->currentCGImage() : nullptr; }
