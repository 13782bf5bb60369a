// NSView: a rectangle in a window's view hierarchy, unflipped (origin at the bottom left, y up).
// Frame in the superview's coordinates, bounds at the origin with the frame's size. A view
// retains its subviews and its tracking areas; a superview that changes size resizes its
// subviews by their autoresizing masks; the inherited event methods pass the event up the
// responder chain (superview, then window), and the inherited rightMouseDown: asks
// menuForEvent: and pops the menu up.
#pragma once

#include <vector>

#include "platform/appkit/NSResponder.h"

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
  OBJC_FRAMEWORK_CLASS(NSView)
  NSView* initWithFrame(NSRect frame) { return send<NSView*>(OBJC_SEL("initWithFrame:"), frame); }
  NSView* init() { return initWithFrame(NSZeroRect); }

  NSRect frame() const { return frame_; }
  NSRect bounds() const { return NSRect{NSZeroPoint, frame_.size}; }
  // The one primitive that changes the frame: setFrameOrigin: and setFrameSize: and the
  // autoresizing of subviews all go through it. A change of size resizes the subviews.
  void setFrame(NSRect frame) { send<void>(OBJC_SEL("setFrame:"), frame); }
  void setFrameOrigin(NSPoint origin) { setFrame(NSRect{origin, frame_.size}); }
  void setFrameSize(NSSize size) { setFrame(NSRect{frame_.origin, size}); }

  NSView* superview() const { return superview_; }
  const std::vector<NSView*>& subviews() const { return subviews_; }
  // Retains the view, removes it from its old superview, puts it in front of its siblings.
  void addSubview(NSView* view) { send<void>(OBJC_SEL("addSubview:"), view); }
  void removeFromSuperview();
  BOOL isDescendantOf(const NSView* view) const;
  NSWindow* window() const { return window_; }

  BOOL autoresizesSubviews() const { return autoresizesSubviews_; }
  void setAutoresizesSubviews(BOOL flag) { autoresizesSubviews_ = flag; }
  NSAutoresizingMaskOptions autoresizingMask() const { return autoresizingMask_; }
  void setAutoresizingMask(NSAutoresizingMaskOptions mask) { autoresizingMask_ = mask; }
  void resizeSubviewsWithOldSize(NSSize oldSize) { send<void>(OBJC_SEL("resizeSubviewsWithOldSize:"), oldSize); }
  void resizeWithOldSuperviewSize(NSSize oldSuperviewSize) {
    return send<void>(OBJC_SEL("resizeWithOldSuperviewSize:"), oldSuperviewSize);
  }

  // The view retains the areas it holds.
  void addTrackingArea(NSTrackingArea* area) { send<void>(OBJC_SEL("addTrackingArea:"), area); }
  void removeTrackingArea(NSTrackingArea* area) { send<void>(OBJC_SEL("removeTrackingArea:"), area); }
  const std::vector<NSTrackingArea*>& trackingAreas() const { return trackingAreas_; }

  // Coordinates. A nil view means the window's coordinates.
  NSPoint convertPointFromView(NSPoint point, const NSView* view) const;
  NSPoint convertPointToView(NSPoint point, const NSView* view) const;
  NSRect convertRectToView(NSRect rect, const NSView* view) const;
  NSRect convertRectFromView(NSRect rect, const NSView* view) const;
  // The part of the bounds not clipped away by the superviews.
  NSRect visibleRect() const;
  // The deepest view at a point given in the superview's coordinates, or nil.
  NSView* hitTest(NSPoint pointInSuperview) { return send<NSView*>(OBJC_SEL("hitTest:"), pointInSuperview); }

  // Drawing. setNeedsDisplay: YES marks the view and its window; the next display cycle (or
  // the window's display) draws it through drawRect: with the window's graphics context
  // current.
  void setNeedsDisplay(BOOL flag) { send<void>(OBJC_SEL("setNeedsDisplay:"), flag); }
  void setNeedsDisplayInRect(NSRect rect);
  BOOL needsDisplay() const { return needsDisplay_; }
  void display();
  void displayIfNeeded();
  void drawRect(NSRect dirtyRect) { send<void>(OBJC_SEL("drawRect:"), dirtyRect); }

  BOOL isOpaque() { return send<BOOL>(OBJC_SEL("isOpaque")); }
  // A view that is not opaque lets a click on it move a window that is movable by its
  // background.
  BOOL mouseDownCanMoveWindow() { return send<BOOL>(OBJC_SEL("mouseDownCanMoveWindow")); }
  BOOL acceptsFirstMouse(NSEvent* event) { return send<BOOL>(OBJC_SEL("acceptsFirstMouse:"), event); }
  BOOL canBecomeKeyView() { return send<BOOL>(OBJC_SEL("canBecomeKeyView")); }

  // The context menu: the inherited menuForEvent: answers the view's menu.
  NSMenu* menuForEvent(NSEvent* event) { return send<NSMenu*>(OBJC_SEL("menuForEvent:"), event); }
  NSMenu* menu() const { return menu_; }
  void setMenu(NSMenu* menu);

  void dealloc();

 private:
  // The methods that answer the messages above, this class's entries in the runtime.
  // rightMouseDown: asks menuForEvent: and pops the menu up; without a menu the event goes up
  // the chain.
  void rightMouseDownImp(NSEvent* event);
  void setFrameImp(NSRect frame);
  void resizeSubviewsWithOldSizeImp(NSSize oldSize);
  void resizeWithOldSuperviewSizeImp(NSSize oldSuperviewSize);
  NSView* hitTestImp(NSPoint pointInSuperview);
  void drawRectImp(NSRect dirtyRect) {}
  BOOL isOpaqueImp() { return NO; }
  BOOL mouseDownCanMoveWindowImp() { return isOpaque() ? NO : YES; }
  BOOL acceptsFirstMouseImp(NSEvent* event) { return NO; }
  BOOL canBecomeKeyViewImp() { return acceptsFirstResponder(); }
  NSMenu* menuForEventImp(NSEvent* event);

 protected:
  NSView() = default;

 private:
  friend class NSWindow;
  void setWindow(NSWindow* window);
  // The frame's origin in the window's coordinates.
  NSPoint originInWindow() const;
  void drawHierarchy(NSRect clipInWindow);

  NSRect frame_{};
  NSView* superview_ = nil;
  std::vector<NSView*> subviews_;
  NSWindow* window_ = nil;
  BOOL autoresizesSubviews_ = YES;
  NSAutoresizingMaskOptions autoresizingMask_ = NSViewNotSizable;
  std::vector<NSTrackingArea*> trackingAreas_;
  BOOL needsDisplay_ = NO;
  NSMenu* menu_ = nil;

 private:
  // The methods that answer the messages above.
  void addSubviewImp(NSView* view);
  void addTrackingAreaImp(NSTrackingArea* area);
  void removeTrackingAreaImp(NSTrackingArea* area);
  void setNeedsDisplayImp(BOOL flag);
  NSView* initWithFrameImp(NSRect frame);
};
