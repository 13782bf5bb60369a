// OverlayNSWindow: the borderless, transparent window of one OverlayQLX object, carrying one
// OverlayNSView. It decides whether the overlay may become key and first responder, raises
// GotFocus and LostFocus on key-window changes, and detaches from its host object (its target,
// not owned) before the object closes.
//
// The class is made at run time under NSWindow. This is its binding: every method is a message,
// and the member functions below the public part answer them.
#pragma once

#include <AppKit/AppKit.h>

#include "cocoa/OverlayNSView.h"
#include "sdk/REALplugin.h"

// The instance variables, in one ivar.
struct OverlayNSWindowFields {
  OverlayNSView* view;  // owned: the creation reference
  REALobject target;    // not owned; null once cleared
  BOOL allowFocus;      // set by the first setFocus, never reset
  BOOL acceptsFirst;    // the answer to acceptsFirstResponder
};

class OverlayNSWindow : public NSWindow {
 public:
  // The class, made the first time it is asked for.
  static Class class_();
  static OverlayNSWindow* alloc() {
    return static_cast<OverlayNSWindow*>(objc::sendClass<id>(class_(), OBJC_SEL("alloc")));
  }

  // initWithContentRect:styleMask:target: the window with its view, configured as an overlay
  // and hidden; nil when the window server refuses the window.
  OverlayNSWindow* initWithContentRect(NSRect contentRect, NSWindowStyleMask style, REALobject target) {
    return send<OverlayNSWindow*>(OBJC_SEL("initWithContentRect:styleMask:target:"), contentRect, style, target);
  }
  // The view, no reference added.
  OverlayNSView* overlayView() const { return send<OverlayNSView*>(OBJC_SEL("overlayView")); }
  void updateTracking() { send<void>(OBJC_SEL("updateTracking")); }
  void setAcceptsFirst(BOOL flag) { send<void>(OBJC_SEL("setAcceptsFirst:"), flag); }
  // Window and view forget the host object: no event reaches it any more.
  void clearTarget() { send<void>(OBJC_SEL("clearTarget")); }
  // Lets the window become key from now on, makes it key and the view first responder.
  void setFocus() { send<void>(OBJC_SEL("setFocus")); }

  // The view's image. The setters hand the image to the view, which keeps its own reference,
  // and ask for a redraw; the accessors add no reference.
  void setNSImage(NSImage* image) { send<void>(OBJC_SEL("setNSImage:"), image); }
  void setCGImage(CGImageRef image) { send<void>(OBJC_SEL("setCGImage:"), image); }
  NSImage* currentNSImage() const { return send<NSImage*>(OBJC_SEL("currentNSImage")); }
  CGImageRef currentCGImage() const { return send<CGImageRef>(OBJC_SEL("currentCGImage")); }
  // updatePict:andMask: shows the picture cut by the mask (may be null); when the conversion
  // fails the view keeps the image it had.
  void updatePict(REALpicture picture, REALpicture mask) { send<void>(OBJC_SEL("updatePict:andMask:"), picture, mask); }

  // The instance variables, read as the class's own code reads them.
  const OverlayNSWindowFields& fields() const;
  REALobject target() const { return fields().target; }
  BOOL allowFocus() const { return fields().allowFocus; }

  static constexpr NSWindowLevel kOverlayLevel = 102;
  static constexpr NSWindowCollectionBehavior kCollectionBehavior = NSWindowCollectionBehaviorCanJoinAllSpaces |
                                                                    NSWindowCollectionBehaviorIgnoresCycle |
                                                                    NSWindowCollectionBehaviorFullScreenAuxiliary;

 private:
  OverlayNSWindowFields& ivars();

  OverlayNSWindow* initWithContentRectImp(NSRect contentRect, NSWindowStyleMask style, REALobject target);
  void becomeKeyWindowImp();
  void resignKeyWindowImp();
  BOOL becomeFirstResponderImp();
  BOOL resignFirstResponderImp();
  // Answers the receiver itself with one more reference: the window is never copied.
  NSObject* copyWithZoneImp(NSZone* zone);
  void updateTrackingImp();
  BOOL worksWhenModalImp();
  BOOL isOpaqueImp();
  OverlayNSView* overlayViewImp() const;
  BOOL acceptsMouseMovedEventsImp();
  void setAcceptsFirstImp(BOOL flag);
  BOOL acceptsFirstResponderImp();
  BOOL canBecomeKeyWindowImp();
  void setNSImageImp(NSImage* image);
  void setCGImageImp(CGImageRef image);
  NSImage* currentNSImageImp() const;
  CGImageRef currentCGImageImp() const;
  void updatePictImp(REALpicture picture, REALpicture mask);
  void clearTargetImp();
  BOOL isReleasedWhenClosedImp();
  void deallocImp();
  void setFocusImp();
};
