// NSWindow: a window of the window server. Frame in screen coordinates (points, origin at the
// bottom left of the first screen, y up); a content view made by the window fills the content
// rectangle. Ordering, visibility, the key window and window numbers are the window server's;
// the window is the last responder of its views' chain.
#pragma once

#include "platform/appkit/NSResponder.h"
#include "platform/foundation/NSString.h"

class NSView;
class NSColor;
class NSEvent;
class NSGraphicsContext;

typedef NSUInteger NSWindowStyleMask;
enum : NSUInteger {
  NSWindowStyleMaskBorderless = 0,
  NSWindowStyleMaskTitled = 1 << 0,
  NSWindowStyleMaskClosable = 1 << 1,
  NSWindowStyleMaskMiniaturizable = 1 << 2,
  NSWindowStyleMaskResizable = 1 << 3,
};

typedef NSUInteger NSBackingStoreType;
enum : NSUInteger {
  NSBackingStoreRetained = 0,
  NSBackingStoreNonretained = 1,
  NSBackingStoreBuffered = 2,
};

typedef NSInteger NSWindowLevel;
enum : NSInteger {
  NSNormalWindowLevel = 0,
  NSFloatingWindowLevel = 3,
  NSModalPanelWindowLevel = 8,
  NSMainMenuWindowLevel = 24,
  NSStatusWindowLevel = 25,
  NSPopUpMenuWindowLevel = 101,
  NSScreenSaverWindowLevel = 1000,
};

typedef NSUInteger NSWindowCollectionBehavior;
enum : NSUInteger {
  NSWindowCollectionBehaviorDefault = 0,
  NSWindowCollectionBehaviorCanJoinAllSpaces = 1 << 0,
  NSWindowCollectionBehaviorMoveToActiveSpace = 1 << 1,
  NSWindowCollectionBehaviorManaged = 1 << 2,
  NSWindowCollectionBehaviorTransient = 1 << 3,
  NSWindowCollectionBehaviorStationary = 1 << 4,
  NSWindowCollectionBehaviorParticipatesInCycle = 1 << 5,
  NSWindowCollectionBehaviorIgnoresCycle = 1 << 6,
  NSWindowCollectionBehaviorFullScreenPrimary = 1 << 7,
  NSWindowCollectionBehaviorFullScreenAuxiliary = 1 << 8,
};

class NSWindow : public NSResponder {
 public:
  OBJC_BINDING(NSWindow)
  // Answers nil (and releases the receiver) when the window server refuses the window (a test
  // can make it refuse).
  NSWindow* initWithContentRect(NSRect contentRect, NSWindowStyleMask style, NSBackingStoreType backing, BOOL defer) {
    return send<NSWindow*>(OBJC_SEL("initWithContentRect:styleMask:backing:defer:"), contentRect, style, backing,
                           defer);
  }

  // A borderless window's frame and content rectangles are equal; a titled one adds a title bar.
  static NSRect frameRectForContentRect(NSRect contentRect, NSWindowStyleMask style) {
    return objc::sendClass<NSRect>(class_(), OBJC_SEL("frameRectForContentRect:styleMask:"), contentRect, style);
  }
  static NSRect contentRectForFrameRect(NSRect frameRect, NSWindowStyleMask style) {
    return objc::sendClass<NSRect>(class_(), OBJC_SEL("contentRectForFrameRect:styleMask:"), frameRect, style);
  }
  NSRect frameRectForContentRect(NSRect contentRect) const {
    return send<NSRect>(OBJC_SEL("frameRectForContentRect:"), contentRect);
  }
  NSRect contentRectForFrameRect(NSRect frameRect) const {
    return send<NSRect>(OBJC_SEL("contentRectForFrameRect:"), frameRect);
  }
  static constexpr double kTitleBarHeight = 22;
  // The largest width and height of a frame, in points. A frame given larger (to the
  // initializer or to setFrame:display:) is cut to it; a negative width or height becomes 0.
  static constexpr double kLargestExtent = 10000;

  NSRect frame() const { return send<NSRect>(OBJC_SEL("frame")); }
  // Moves and resizes the window (within kLargestExtent); the content view follows the new
  // content size (and resizes its subviews). With display YES the window is drawn at once.
  void setFrame(NSRect frame, BOOL display) { send<void>(OBJC_SEL("setFrame:display:"), frame, display); }
  void setFrameOrigin(NSPoint origin) { send<void>(OBJC_SEL("setFrameOrigin:"), origin); }
  NSWindowStyleMask styleMask() const { return send<NSWindowStyleMask>(OBJC_SEL("styleMask")); }

  NSWindowLevel level() const { return send<NSWindowLevel>(OBJC_SEL("level")); }
  void setLevel(NSWindowLevel level) { send<void>(OBJC_SEL("setLevel:"), level); }
  double alphaValue() const { return send<double>(OBJC_SEL("alphaValue")); }
  void setAlphaValue(double alpha) { send<void>(OBJC_SEL("setAlphaValue:"), alpha); }
  BOOL isOpaque() { return send<BOOL>(OBJC_SEL("isOpaque")); }
  void setOpaque(BOOL flag) { send<void>(OBJC_SEL("setOpaque:"), flag); }
  BOOL hasShadow() const { return send<BOOL>(OBJC_SEL("hasShadow")); }
  void setHasShadow(BOOL flag) { send<void>(OBJC_SEL("setHasShadow:"), flag); }
  void invalidateShadow() { send<void>(OBJC_SEL("invalidateShadow")); }
  NSColor* backgroundColor() const { return send<NSColor*>(OBJC_SEL("backgroundColor")); }
  void setBackgroundColor(NSColor* color) { send<void>(OBJC_SEL("setBackgroundColor:"), color); }
  NSWindowCollectionBehavior collectionBehavior() const {
    return send<NSWindowCollectionBehavior>(OBJC_SEL("collectionBehavior"));
  }
  void setCollectionBehavior(NSWindowCollectionBehavior behavior) {
    send<void>(OBJC_SEL("setCollectionBehavior:"), behavior);
  }
  // Never nil; setting nil gives the empty title.
  NSString* title() const { return send<NSString*>(OBJC_SEL("title")); }
  void setTitle(NSString* title) { send<void>(OBJC_SEL("setTitle:"), title); }
  // Unique in the process; a deferred window gets its number when it is first ordered in and
  // answers -1 until then.
  NSInteger windowNumber() const { return send<NSInteger>(OBJC_SEL("windowNumber")); }

  // Until the first setIgnoresMouseEvents:, a window that is not opaque takes mouse events
  // only over the pixels it painted (see WindowServer.h); any value set, YES or NO, ends that
  // for good: YES lets every event through, NO takes them over the whole frame.
  BOOL ignoresMouseEvents() const { return send<BOOL>(OBJC_SEL("ignoresMouseEvents")); }
  void setIgnoresMouseEvents(BOOL flag) { send<void>(OBJC_SEL("setIgnoresMouseEvents:"), flag); }
  BOOL acceptsMouseMovedEvents() { return send<BOOL>(OBJC_SEL("acceptsMouseMovedEvents")); }
  void setAcceptsMouseMovedEvents(BOOL flag) { send<void>(OBJC_SEL("setAcceptsMouseMovedEvents:"), flag); }
  BOOL isMovableByWindowBackground() const { return send<BOOL>(OBJC_SEL("isMovableByWindowBackground")); }
  void setMovableByWindowBackground(BOOL flag) { send<void>(OBJC_SEL("setMovableByWindowBackground:"), flag); }

  // Ordering: in front of the other windows of its level / off screen.
  void orderFront(NSObject* sender) { send<void>(OBJC_SEL("orderFront:"), sender); }
  void orderOut(NSObject* sender) { send<void>(OBJC_SEL("orderOut:"), sender); }
  void makeKeyAndOrderFront(NSObject* sender) { send<void>(OBJC_SEL("makeKeyAndOrderFront:"), sender); }
  // Makes the window key when canBecomeKeyWindow answers YES; the window that was key gets
  // resignKeyWindow, then this one becomeKeyWindow.
  void makeKeyWindow() { send<void>(OBJC_SEL("makeKeyWindow")); }
  BOOL isVisible() const { return send<BOOL>(OBJC_SEL("isVisible")); }
  BOOL isKeyWindow() const { return send<BOOL>(OBJC_SEL("isKeyWindow")); }
  // Titled windows can become key, borderless ones cannot, unless a subclass says otherwise.
  BOOL canBecomeKeyWindow() { return send<BOOL>(OBJC_SEL("canBecomeKeyWindow")); }
  // Sent on every change of the key window; the inherited methods post
  // NSWindowDidBecomeKeyNotification / NSWindowDidResignKeyNotification.
  void becomeKeyWindow() { send<void>(OBJC_SEL("becomeKeyWindow")); }
  void resignKeyWindow() { send<void>(OBJC_SEL("resignKeyWindow")); }

  // Asks the current first responder to resign and the new one acceptsFirstResponder and
  // becomeFirstResponder. NO only when the current one will not resign (it stays); a new one
  // that refuses leaves the window itself first responder, and the answer is YES. nil makes
  // the window first responder.
  BOOL makeFirstResponder(NSResponder* responder) { return send<BOOL>(OBJC_SEL("makeFirstResponder:"), responder); }
  // Never nil: the window itself when no view is first responder.
  NSResponder* firstResponder() const { return send<NSResponder*>(OBJC_SEL("firstResponder")); }

  NSView* contentView() const { return send<NSView*>(OBJC_SEL("contentView")); }

  // Drawing into the backing store: display draws every view now, displayIfNeeded only when a
  // view needs display or the window was never drawn; the window server's display cycle sends
  // displayIfNeeded to every visible window.
  void display() { send<void>(OBJC_SEL("display")); }
  void displayIfNeeded() { send<void>(OBJC_SEL("displayIfNeeded")); }
  BOOL viewsNeedDisplay() const { return send<BOOL>(OBJC_SEL("viewsNeedDisplay")); }
  void setViewsNeedDisplay(BOOL flag) { send<void>(OBJC_SEL("setViewsNeedDisplay:"), flag); }
  // The graphics context over the backing store (a bitmap context of the frame's size in
  // pixels), made at the first display; nil before.
  NSGraphicsContext* graphicsContext() const { return send<NSGraphicsContext*>(OBJC_SEL("graphicsContext")); }

  // Starts a window drag: while the left button stays down the window follows the pointer.
  void performWindowDragWithEvent(NSEvent* event) { send<void>(OBJC_SEL("performWindowDragWithEvent:"), event); }

  BOOL isReleasedWhenClosed() { return send<BOOL>(OBJC_SEL("isReleasedWhenClosed")); }
  void setReleasedWhenClosed(BOOL flag) { send<void>(OBJC_SEL("setReleasedWhenClosed:"), flag); }
  // Orders the window out and, when it is released when closed, releases it.
  void close() { send<void>(OBJC_SEL("close")); }
  BOOL worksWhenModal() { return send<BOOL>(OBJC_SEL("worksWhenModal")); }

  NSPoint convertPointToScreen(NSPoint point) const { return send<NSPoint>(OBJC_SEL("convertPointToScreen:"), point); }
  NSPoint convertPointFromScreen(NSPoint point) const {
    return send<NSPoint>(OBJC_SEL("convertPointFromScreen:"), point);
  }
  NSRect convertRectToScreen(NSRect rect) const { return send<NSRect>(OBJC_SEL("convertRectToScreen:"), rect); }
  NSRect convertRectFromScreen(NSRect rect) const { return send<NSRect>(OBJC_SEL("convertRectFromScreen:"), rect); }
};
