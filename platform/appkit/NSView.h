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
  OBJC_CLASS_INTERFACE(NSView)
  NSView* initWithFrame(NSRect frame);
  NSView* init() { return initWithFrame(NSZeroRect); }

  NSRect frame() const { return frame_; }
  NSRect bounds() const { return NSRect{NSZeroPoint, frame_.size}; }
  // The one primitive that changes the frame: setFrameOrigin: and setFrameSize: and the
  // autoresizing of subviews all go through it. A change of size resizes the subviews.
  virtual void setFrame(NSRect frame);
  void setFrameOrigin(NSPoint origin) { setFrame(NSRect{origin, frame_.size}); }
  void setFrameSize(NSSize size) { setFrame(NSRect{frame_.origin, size}); }

  NSView* superview() const { return superview_; }
  const std::vector<NSView*>& subviews() const { return subviews_; }
  // Retains the view, removes it from its old superview, puts it in front of its siblings.
  void addSubview(NSView* view);
  void removeFromSuperview();
  BOOL isDescendantOf(const NSView* view) const;
  NSWindow* window() const { return window_; }

  BOOL autoresizesSubviews() const { return autoresizesSubviews_; }
  void setAutoresizesSubviews(BOOL flag) { autoresizesSubviews_ = flag; }
  NSAutoresizingMaskOptions autoresizingMask() const { return autoresizingMask_; }
  void setAutoresizingMask(NSAutoresizingMaskOptions mask) { autoresizingMask_ = mask; }
  virtual void resizeSubviewsWithOldSize(NSSize oldSize);
  virtual void resizeWithOldSuperviewSize(NSSize oldSuperviewSize);

  // The view retains the areas it holds.
  void addTrackingArea(NSTrackingArea* area);
  void removeTrackingArea(NSTrackingArea* area);
  const std::vector<NSTrackingArea*>& trackingAreas() const { return trackingAreas_; }

  // Coordinates. A nil view means the window's coordinates.
  NSPoint convertPointFromView(NSPoint point, const NSView* view) const;
  NSPoint convertPointToView(NSPoint point, const NSView* view) const;
  NSRect convertRectToView(NSRect rect, const NSView* view) const;
  NSRect convertRectFromView(NSRect rect, const NSView* view) const;
  // The part of the bounds not clipped away by the superviews.
  NSRect visibleRect() const;
  // The deepest view at a point given in the superview's coordinates, or nil.
  virtual NSView* hitTest(NSPoint pointInSuperview);

  // Drawing. setNeedsDisplay: YES marks the view and its window; the next display cycle (or
  // the window's display) draws it through drawRect: with the window's graphics context
  // current.
  void setNeedsDisplay(BOOL flag);
  void setNeedsDisplayInRect(NSRect rect);
  BOOL needsDisplay() const { return needsDisplay_; }
  void display();
  void displayIfNeeded();
  virtual void drawRect(NSRect dirtyRect) {}

  virtual BOOL isOpaque() { return NO; }
  // A view that is not opaque lets a click on it move a window that is movable by its
  // background.
  virtual BOOL mouseDownCanMoveWindow() { return isOpaque() ? NO : YES; }
  virtual BOOL acceptsFirstMouse(NSEvent* event) { return NO; }
  virtual BOOL canBecomeKeyView() { return acceptsFirstResponder(); }

  // The context menu: the inherited menuForEvent: answers the view's menu.
  virtual NSMenu* menuForEvent(NSEvent* event);
  NSMenu* menu() const { return menu_; }
  void setMenu(NSMenu* menu);
  // Asks menuForEvent: and pops the menu up; without a menu the event goes up the chain.
  void rightMouseDown(NSEvent* event) override;

  void dealloc();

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
};
