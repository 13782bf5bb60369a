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

// The instance variables, in one ivar.
struct OverlayNSViewFields {
  NSImage* currentNSImage;       // owned
  CGImageRef currentCGImage;     // owned
  REALobject target;             // not owned, never locked; null once cleared
  BOOL acceptsFirst;             // the answer to acceptsFirstResponder and acceptsFirstMouse:
  BOOL hasTracking;              // a tracking area was installed at creation
  BOOL MouseInside;              // whether the pointer is taken to be over the view
  NSTrackingArea* trackingArea;  // kept alive by the view's list of tracking areas
};

// The class is made at run time under NSView. This is its binding: every method is a message,
// and the member functions below the public part answer them.
class OverlayNSView : public NSView {
 public:
  // The class, made the first time it is asked for.
  static Class class_();
  static OverlayNSView* alloc() {
    return static_cast<OverlayNSView*>(objc::sendClass<id>(class_(), OBJC_SEL("alloc")));
  }

  // initWithFrame:andTarget: nil when the inherited initialiser fails.
  OverlayNSView* initWithFrame(NSRect frame, REALobject target) {
    return send<OverlayNSView*>(OBJC_SEL("initWithFrame:andTarget:"), frame, target);
  }

  // The image the view paints; the view owns one reference to whichever is set. No reference
  // is added for the caller.
  NSImage* currentNSImage() const { return send<NSImage*>(OBJC_SEL("currentNSImage")); }
  CGImageRef currentCGImage() const { return send<CGImageRef>(OBJC_SEL("currentCGImage")); }
  // Each setter takes its own reference to the new image and drops what the view held, of
  // either kind; nil or NULL leaves the view without an image. Neither asks for a redraw.
  void setNSImage(NSImage* image) { send<void>(OBJC_SEL("setNSImage:"), image); }
  void setCGImage(CGImageRef image) { send<void>(OBJC_SEL("setCGImage:"), image); }
  // Releases both images.
  void clearImages() { send<void>(OBJC_SEL("clearImages")); }

  // Replaces the tracking area by one over the current bounds, when the view has one.
  void updateTracking() { send<void>(OBJC_SEL("updateTracking")); }
  // Forgets the host object: from now on no event reaches it.
  void clearTarget() { send<void>(OBJC_SEL("clearTarget")); }
  void setAcceptsFirst(BOOL flag) { send<void>(OBJC_SEL("setAcceptsFirst:"), flag); }
  // Offers the drawing to the program's Draw handler; without one (or when raising it fails)
  // clears the rectangle to transparent and paints the image scaled to the bounds.
  void drawInternal(NSRect dirtyRect) { send<void>(OBJC_SEL("drawInternal:"), dirtyRect); }
  // call:withID: raises a mouse event with the event's position, measured from the top left of
  // the view, and its modifier flags.
  void call(NSEvent* event, int32_t eventID) { send<void>(OBJC_SEL("call:withID:"), event, eventID); }

  // The instance variables, read as the class's own code reads them.
  const OverlayNSViewFields& fields() const;
  REALobject target() const { return fields().target; }
  BOOL hasTracking() const { return fields().hasTracking; }
  BOOL mouseInside() const { return fields().MouseInside; }
  NSTrackingArea* trackingArea() const { return fields().trackingArea; }

  // The options of the tracking area: entered and exited, moved, active always.
  static constexpr NSTrackingAreaOptions kTrackingOptions = 0x83;
  static constexpr NSAutoresizingMaskOptions kAutoresizingMask = NSViewWidthSizable | NSViewHeightSizable;

 private:
  OverlayNSViewFields& ivars();

  // Keyboard and context menu; with scrollWheel: below, in cocoa/OverlayNSViewKeys.cpp.
  void keyDownImp(NSEvent* event);
  void keyUpImp(NSEvent* event);
  NSMenu* menuForEventImp(NSEvent* event);
  // The image, in cocoa/OverlayNSViewImages.cpp.
  NSImage* currentNSImageImp() const;
  CGImageRef currentCGImageImp() const;
  BOOL isOpaqueImp();
  // Answers the receiver itself with one more reference: the view is never copied.
  NSObject* copyWithZoneImp(NSZone* zone);
  OverlayNSView* initWithFrameImp(NSRect frame, REALobject target);
  void updateTrackingImp();
  void setFrameImp(NSRect frame);
  void clearImagesImp();
  void setNSImageImp(NSImage* image);
  void setCGImageImp(CGImageRef image);
  void deallocImp();
  void clearTargetImp();
  // Drawing, in cocoa/OverlayNSViewDrawing.cpp.
  void drawInternalImp(NSRect dirtyRect);
  BOOL mouseDownCanMoveWindowImp();
  // Brackets the painting in one save and restore of the graphics state, so that what the
  // Draw handler sets does not reach later drawing.
  void drawRectImp(NSRect dirtyRect);
  BOOL acceptsFirstMouseImp(NSEvent* event);
  void setAcceptsFirstImp(BOOL flag);
  BOOL canBecomeKeyViewImp();
  BOOL acceptsFirstResponderImp();
  void callImp(NSEvent* event, int32_t eventID);
  void mouseDownImp(NSEvent* event);
  void mouseDraggedImp(NSEvent* event);
  void mouseMovedImp(NSEvent* event);
  void mouseUpImp(NSEvent* event);
  void mouseEnteredImp(NSEvent* event);
  void mouseExitedImp(NSEvent* event);
  void rightMouseDownImp(NSEvent* event);
  void otherMouseDownImp(NSEvent* event);
  void rightMouseUpImp(NSEvent* event);
  void otherMouseUpImp(NSEvent* event);
  void rightMouseDraggedImp(NSEvent* event);
  void otherMouseDraggedImp(NSEvent* event);
  void scrollWheelImp(NSEvent* event);

  // Makes a tracking area over the current bounds, adds it and leaves the view's list of
  // tracking areas its only owner.
  void installTrackingArea();
  // Raises Draw with the current graphics context wrapped for the program; false when the
  // program has no handler or raising it failed, so that the view paints instead.
  bool raiseDrawEvent();
  // Transparency over the dirty rectangle, then the image scaled to the bounds.
  void paintImage(NSRect dirtyRect);
};
