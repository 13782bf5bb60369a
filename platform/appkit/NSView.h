// NSView: a rectangle in a window's view hierarchy, unflipped (origin at the bottom left, y up).
// Frame in the superview's coordinates, bounds at the origin with the frame's size. A view
// retains its subviews and its tracking areas; a superview that changes size resizes its
// subviews by their autoresizing masks; the inherited event methods pass the event up the
// responder chain (superview, then window), and the inherited rightMouseDown: (and mouseDown:
// with Control held) asks menuForEvent: and pops the menu up.
#pragma once

#include "platform/appkit/NSResponder.h"
#include "platform/foundation/NSArray.h"

class NSWindow;
class NSMenu;
class NSTrackingArea;

typedef NSUInteger NSAutoresizingMaskOptions;
enum : NSUInteger {
  NSViewNotSizable = 0,
  NSViewMinXMargin = 1,
  NSViewWidthSizable = 2,
  NSViewMaxXMargin = 4,
  NSViewMinYMargin = 8,
  NSViewHeightSizable = 16,
  NSViewMaxYMargin = 32,
};

class NSView : public NSResponder {
 public:
  OBJC_BINDING(NSView)
  NSView* initWithFrame(NSRect frame) { return send<NSView*>(OBJC_SEL("initWithFrame:"), frame); }
  // The zero frame.
  NSView* init() { return send<NSView*>(OBJC_SEL("init")); }

  NSRect frame() const { return send<NSRect>(OBJC_SEL("frame")); }
  NSRect bounds() const { return send<NSRect>(OBJC_SEL("bounds")); }
  // The one primitive that changes the frame: setFrameOrigin: and setFrameSize: and the
  // autoresizing of subviews all go through it. A change of size resizes the subviews.
  void setFrame(NSRect frame) { send<void>(OBJC_SEL("setFrame:"), frame); }
  void setFrameOrigin(NSPoint origin) { send<void>(OBJC_SEL("setFrameOrigin:"), origin); }
  void setFrameSize(NSSize size) { send<void>(OBJC_SEL("setFrameSize:"), size); }

  NSView* superview() const { return send<NSView*>(OBJC_SEL("superview")); }
  // Back to front; autoreleased.
  NSArray* subviews() const { return send<NSArray*>(OBJC_SEL("subviews")); }
  // Retains the view, removes it from its old superview, puts it in front of its siblings.
  void addSubview(NSView* view) { send<void>(OBJC_SEL("addSubview:"), view); }
  void removeFromSuperview() { send<void>(OBJC_SEL("removeFromSuperview")); }
  BOOL isDescendantOf(const NSView* view) const { return send<BOOL>(OBJC_SEL("isDescendantOf:"), view); }
  NSWindow* window() const { return send<NSWindow*>(OBJC_SEL("window")); }

  BOOL autoresizesSubviews() const { return send<BOOL>(OBJC_SEL("autoresizesSubviews")); }
  void setAutoresizesSubviews(BOOL flag) { send<void>(OBJC_SEL("setAutoresizesSubviews:"), flag); }
  NSAutoresizingMaskOptions autoresizingMask() const {
    return send<NSAutoresizingMaskOptions>(OBJC_SEL("autoresizingMask"));
  }
  void setAutoresizingMask(NSAutoresizingMaskOptions mask) { send<void>(OBJC_SEL("setAutoresizingMask:"), mask); }
  void resizeSubviewsWithOldSize(NSSize oldSize) { send<void>(OBJC_SEL("resizeSubviewsWithOldSize:"), oldSize); }
  void resizeWithOldSuperviewSize(NSSize oldSuperviewSize) {
    send<void>(OBJC_SEL("resizeWithOldSuperviewSize:"), oldSuperviewSize);
  }

  // The view retains the areas it holds.
  void addTrackingArea(NSTrackingArea* area) { send<void>(OBJC_SEL("addTrackingArea:"), area); }
  void removeTrackingArea(NSTrackingArea* area) { send<void>(OBJC_SEL("removeTrackingArea:"), area); }
  // Autoreleased.
  NSArray* trackingAreas() const { return send<NSArray*>(OBJC_SEL("trackingAreas")); }

  // Coordinates. A nil view means the window's coordinates.
  NSPoint convertPointFromView(NSPoint point, const NSView* view) const {
    return send<NSPoint>(OBJC_SEL("convertPoint:fromView:"), point, view);
  }
  NSPoint convertPointToView(NSPoint point, const NSView* view) const {
    return send<NSPoint>(OBJC_SEL("convertPoint:toView:"), point, view);
  }
  NSRect convertRectToView(NSRect rect, const NSView* view) const {
    return send<NSRect>(OBJC_SEL("convertRect:toView:"), rect, view);
  }
  NSRect convertRectFromView(NSRect rect, const NSView* view) const {
    return send<NSRect>(OBJC_SEL("convertRect:fromView:"), rect, view);
  }
  // The part of the bounds not clipped away by the superviews.
  NSRect visibleRect() const { return send<NSRect>(OBJC_SEL("visibleRect")); }
  // The deepest view at a point given in the superview's coordinates, or nil.
  NSView* hitTest(NSPoint pointInSuperview) { return send<NSView*>(OBJC_SEL("hitTest:"), pointInSuperview); }

  // Drawing. setNeedsDisplay: YES marks the view and its window; the next display cycle (or
  // the window's display) draws it through drawRect: with the window's graphics context
  // current.
  void setNeedsDisplay(BOOL flag) { send<void>(OBJC_SEL("setNeedsDisplay:"), flag); }
  void setNeedsDisplayInRect(NSRect rect) { send<void>(OBJC_SEL("setNeedsDisplayInRect:"), rect); }
  BOOL needsDisplay() const { return send<BOOL>(OBJC_SEL("needsDisplay")); }
  void display() { send<void>(OBJC_SEL("display")); }
  void displayIfNeeded() { send<void>(OBJC_SEL("displayIfNeeded")); }
  void drawRect(NSRect dirtyRect) { send<void>(OBJC_SEL("drawRect:"), dirtyRect); }

  BOOL isOpaque() { return send<BOOL>(OBJC_SEL("isOpaque")); }
  // A view that is not opaque lets a click on it move a window that is movable by its
  // background.
  BOOL mouseDownCanMoveWindow() { return send<BOOL>(OBJC_SEL("mouseDownCanMoveWindow")); }
  BOOL acceptsFirstMouse(NSEvent* event) { return send<BOOL>(OBJC_SEL("acceptsFirstMouse:"), event); }
  BOOL canBecomeKeyView() { return send<BOOL>(OBJC_SEL("canBecomeKeyView")); }

  // The context menu: the inherited menuForEvent: answers the view's menu, and the inherited
  // rightMouseDown:, like the inherited mouseDown: of a click with Control held, asks
  // menuForEvent: and pops the menu up (without one the event goes up the chain).
  NSMenu* menuForEvent(NSEvent* event) { return send<NSMenu*>(OBJC_SEL("menuForEvent:"), event); }
  NSMenu* menu() const { return send<NSMenu*>(OBJC_SEL("menu")); }
  void setMenu(NSMenu* menu) { send<void>(OBJC_SEL("setMenu:"), menu); }
};
