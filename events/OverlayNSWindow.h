// OverlayNSWindow: the borderless, transparent window of one OverlayQLX object, carrying one
// OverlayNSView. It decides whether the overlay may become key and first responder, raises
// GotFocus and LostFocus on key-window changes, and detaches from its host object (its target,
// not owned) before the object closes.
#pragma once

#include <AppKit/AppKit.h>

#include "events/OverlayNSView.h"
#include "sdk/REALplugin.h"

class OverlayNSWindow : public NSWindow {
 public:
  OBJC_CLASS_INTERFACE(OverlayNSWindow)

  void becomeKeyWindow();
  void resignKeyWindow();
  BOOL becomeFirstResponder();
  BOOL resignFirstResponder();
  // Answers the receiver itself with one more reference: the window is never copied.
  NSObject* copyWithZone(NSZone* zone);
  void updateTracking();
  BOOL worksWhenModal();
  BOOL isOpaque();
  // The view, no reference added.
  OverlayNSView* overlayView() const { return view_; }
  // initWithContentRect:styleMask:target: the window with its view, configured as an overlay
  // and hidden; nil when the window server refuses the window.
  OverlayNSWindow* initWithContentRect(NSRect contentRect, NSWindowStyleMask style, REALobject target);
  BOOL acceptsMouseMovedEvents();
  void setAcceptsFirst(BOOL flag);
  BOOL acceptsFirstResponder();
  BOOL canBecomeKeyWindow();
  // Window and view forget the host object: no event reaches it any more.
  void clearTarget();
  BOOL isReleasedWhenClosed();
  void dealloc();
  // Lets the window become key from now on, makes it key and the view first responder.
  void setFocus();

  // The view's image. The setters hand the image to the view, which keeps its own reference,
  // and ask for a redraw; the accessors add no reference.
  void setNSImage(NSImage* image);
  void setCGImage(CGImageRef image);
  NSImage* currentNSImage() const;
  CGImageRef currentCGImage() const;
  // updatePict:andMask: shows the picture cut by the mask (may be null); when the conversion
  // fails the view keeps the image it had.
  void updatePict(REALpicture picture, REALpicture mask);

  REALobject target() const { return target_; }
  BOOL allowFocus() const { return allowFocus_; }

  static constexpr NSWindowLevel kOverlayLevel = 102;
  static constexpr NSWindowCollectionBehavior kCollectionBehavior = NSWindowCollectionBehaviorCanJoinAllSpaces |
                                                                    NSWindowCollectionBehaviorIgnoresCycle |
                                                                    NSWindowCollectionBehaviorFullScreenAuxiliary;

 protected:
  OverlayNSWindow() = default;

 private:
  OverlayNSView* view_ = nil;
  REALobject target_ = nullptr;
  BOOL allowFocus_ = NO;
  BOOL acceptsFirst_ = NO;
};
