// OverlayNSView: the view that fills the content area of an overlay window. AppKit sends it
// mouse, keyboard, wheel, context-menu and drawing calls; it turns them into events of the
// OverlayQLX host object that owns the window (its target, not owned by the view).
//
// The view keeps AppKit's unflipped coordinates; event positions are turned into the host's
// top-left, y-down convention when an event is raised.
#pragma once

#include <cstdint>

#include <AppKit/AppKit.h>
#include <CoreGraphics/CoreGraphics.h>

#include "sdk/REALplugin.h"

class NSImage;
class NSMenu;

class OverlayNSView : public NSView {
 public:
  OBJC_CLASS_INTERFACE(OverlayNSView)

  // Keyboard and context menu; with scrollWheel: below, defined in events/OverlayNSViewKeys.cpp.
  void keyDown(NSEvent* event);
  void keyUp(NSEvent* event);
  NSMenu* menuForEvent(NSEvent* event);

  // The image the view paints; the view owns one reference to whichever is set. No reference
  // is added for the caller.
  NSImage* currentNSImage() const { return currentNSImage_; }
  CGImageRef currentCGImage() const { return currentCGImage_; }

  BOOL isOpaque();
  // Answers the receiver itself with one more reference: the view is never copied.
  NSObject* copyWithZone(NSZone* zone);
  // initWithFrame:andTarget: nil when the inherited initialiser fails.
  OverlayNSView* initWithFrame(NSRect frame, REALobject target);
  // Replaces the tracking area by one over the current bounds, when the view has one.
  void updateTracking();
  void setFrame(NSRect frame);
  // Each setter takes its own reference to the new image and drops what the view held, of
  // either kind; nil or NULL leaves the view without an image. Neither asks for a redraw.
  void setNSImage(NSImage* image);
  void setCGImage(CGImageRef image);
  // Releases both images.
  void clearImages();
  void dealloc();
  // Forgets the host object: from now on no event reaches it.
  void clearTarget();
  // Offers the drawing to the program's Draw handler; without one (or when raising it fails)
  // clears the rectangle to transparent and paints the image scaled to the bounds.
  void drawInternal(NSRect dirtyRect);
  BOOL mouseDownCanMoveWindow();
  // Brackets the painting in one save and restore of the graphics state, so that what the
  // Draw handler sets does not reach later drawing.
  void drawRect(NSRect dirtyRect);
  BOOL acceptsFirstMouse(NSEvent* event);
  void setAcceptsFirst(BOOL flag);
  BOOL canBecomeKeyView();
  BOOL acceptsFirstResponder();
  // call:withID: raises a mouse event with the event's position, measured from the top left of
  // the view, and its modifier flags.
  void call(NSEvent* event, int32_t eventID);
  void mouseDown(NSEvent* event);
  void mouseDragged(NSEvent* event);
  void mouseMoved(NSEvent* event);
  void mouseUp(NSEvent* event);
  void mouseEntered(NSEvent* event);
  void mouseExited(NSEvent* event);
  void rightMouseDown(NSEvent* event);
  void otherMouseDown(NSEvent* event);
  void rightMouseUp(NSEvent* event);
  void otherMouseUp(NSEvent* event);
  void rightMouseDragged(NSEvent* event);
  void otherMouseDragged(NSEvent* event);
  void scrollWheel(NSEvent* event);

  // What the view holds, for the window and for tests.
  REALobject target() const { return target_; }
  BOOL hasTracking() const { return hasTracking_; }
  BOOL mouseInside() const { return MouseInside_; }
  NSTrackingArea* trackingArea() const { return trackingArea_; }

  // The options of the tracking area: entered and exited, moved, active always.
  static constexpr NSTrackingAreaOptions kTrackingOptions = 0x83;
  static constexpr NSAutoresizingMaskOptions kAutoresizingMask = NSViewWidthSizable | NSViewHeightSizable;

 protected:
  OverlayNSView() = default;

 private:
  // Makes a tracking area over the current bounds, adds it and leaves the view's list of
  // tracking areas its only owner.
  void installTrackingArea();
  // Raises Draw with the current graphics context wrapped for the program; false when the
  // program has no handler or raising it failed, so that the view paints instead.
  bool raiseDrawEvent();
  // Transparency over the dirty rectangle, then the image scaled to the bounds.
  void paintImage(NSRect dirtyRect);

  NSImage* currentNSImage_ = nil;
  CGImageRef currentCGImage_ = nullptr;
  REALobject target_ = nullptr;
  BOOL acceptsFirst_ = NO;
  BOOL hasTracking_ = NO;
  BOOL MouseInside_ = NO;
  NSTrackingArea* trackingArea_ = nil;
};
