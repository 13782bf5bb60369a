// Helpers shared by the AppKit sources; not part of the public headers.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "platform/appkit/AppKitTypes.h"
#include "platform/appkit/NSTrackingArea.h"
#include "platform/appkit/NSView.h"
#include "platform/appkit/NSWindow.h"
#include "platform/coregraphics/CoreGraphics.h"
#include "platform/foundation/NSString.h"
#include "platform/objc/NSObject.h"
#include "platform/objc/NSObjectPrivate.h"

// The layout of a window's backing store: premultiplied ARGB in one little-endian word, which
// is pixman's a8r8g8b8, so the compositor reads the store in place.
constexpr CGBitmapInfo kBackingStoreBitmapInfo =
    static_cast<CGBitmapInfo>(kCGImageAlphaPremultipliedFirst) | kCGBitmapByteOrder32Little;

// The failures armed for initialisers of images and representations (set by
// platform_testing::failNextImageInits): for a class, how many of the next initialisers of
// exactly that class answer nil.
std::map<Class, int>& qlx_pendingImageInitFailures();
// Whether an initialiser of an image or representation of exactly that class fails, consuming
// one armed failure.
bool NSImageInitFails(Class cls);

// Registers NSImageRep once, whichever comes first: its own registration at load or that of
// its subclass, which needs it registered.
Class qlx_registerNSImageRep();

class NSView;

// What AppKit keeps on a tracking area beside its public answers: the view it is installed in
// (set by addTrackingArea:, cleared by removeTrackingArea:) and whether the window server last
// saw the pointer inside it. Valid once the area is initialised.
struct TrackingAreaBookkeeping {
  NSView* view = nil;
  bool pointerInside = false;
};
// A tracking area's state. The window server reads the rectangle, options and owner it was
// given here on every pointer event, as the real one tracks the areas registered with it rather
// than asking the objects.
struct TrackingAreaState {
  NSRect rect{};
  NSTrackingAreaOptions options = 0;
  NSResponder* owner = nil;
  NSObject* userInfo = nil;
  TrackingAreaBookkeeping bookkeeping;
};
inline constinit const IvarState<TrackingAreaState> qlx_trackingAreaStateIvar("NSTrackingArea");
inline TrackingAreaState& qlx_trackingAreaState(NSTrackingArea* area) { return qlx_trackingAreaStateIvar.of(area); }
inline TrackingAreaBookkeeping& qlx_trackingAreaBookkeeping(NSTrackingArea* area) {
  return qlx_trackingAreaState(area).bookkeeping;
}

class NSColor;
class NSGraphicsContext;
class NSMenu;

// What a view keeps. AppKit's own code (the view, its window, the window server) reads it here
// instead of sending messages where a subclass has nothing to override: the frame, the
// hierarchy, the tracking areas, the drawing flag.
struct ViewState {
  NSRect frame{};
  NSView* superview = nil;
  std::vector<NSView*> subviews;  // back to front, retained
  NSWindow* window = nil;
  BOOL autoresizesSubviews = YES;
  NSAutoresizingMaskOptions autoresizingMask = NSViewNotSizable;
  std::vector<NSTrackingArea*> trackingAreas;  // retained
  BOOL needsDisplay = NO;
  NSMenu* menu = nil;
};
// The window server reads these on every pointer event: inline, without a call into NSView.
inline constinit const IvarState<ViewState> qlx_viewStateIvar("NSView");
inline ViewState& qlx_viewState(const NSView* view) { return qlx_viewStateIvar.of(const_cast<NSView*>(view)); }
// Puts the view and its subviews in the window (nil: in none).
void qlx_viewSetWindow(NSView* view, NSWindow* window);
// The frame's origin in the window's coordinates.
NSPoint qlx_viewOriginInWindow(const NSView* view);
// Draws the view and its subviews into its window's backing store, clipped to the rectangle
// of the window.
void qlx_viewDrawHierarchy(NSView* view, NSRect clipInWindow);

// What a window keeps; the window server reads it here (its number, frame, level, the flags
// that decide whether it takes a pointer event) without sending messages a test can make fail.
struct WindowState {
  NSRect frame{};
  NSWindowStyleMask styleMask = NSWindowStyleMaskBorderless;
  NSBackingStoreType backing = NSBackingStoreBuffered;
  NSWindowLevel level = NSNormalWindowLevel;
  double alphaValue = 1.0;
  BOOL opaque = YES;
  BOOL hasShadow = YES;
  NSUInteger invalidateShadowCount = 0;
  NSColor* backgroundColor = nil;
  NSWindowCollectionBehavior collectionBehavior = NSWindowCollectionBehaviorDefault;
  NSString* title = nil;
  NSInteger windowNumber = -1;
  BOOL ignoresMouseEvents = NO;
  bool ignoresMouseEventsWasSet = false;
  BOOL acceptsMouseMovedEvents = NO;
  BOOL movableByWindowBackground = NO;
  BOOL releasedWhenClosed = YES;
  BOOL viewsNeedDisplay = NO;
  NSResponder* firstResponder = nil;  // nil: the window itself
  NSView* contentView = nil;
  NSGraphicsContext* graphicsContext = nil;  // the backing store, made at the first display
  bool registered = false;                   // known to the window server
};
inline constinit const IvarState<WindowState> qlx_windowStateIvar("NSWindow");
inline WindowState& qlx_windowState(const NSWindow* window) {
  return qlx_windowStateIvar.of(const_cast<NSWindow*>(window));
}
// Whether displayIfNeeded would draw: a view needs display, or the window was never drawn.
inline bool qlx_windowNeedsDisplayCycle(const WindowState& state) {
  return state.viewsNeedDisplay || !state.graphicsContext;
}
// A point of the screen in the window's coordinates.
inline NSPoint qlx_windowPointFromScreen(const NSWindow* window, NSPoint screenPoint) {
  const NSRect& frame = qlx_windowState(window).frame;
  return NSMakePoint(screenPoint.x - frame.origin.x, screenPoint.y - frame.origin.y);
}
// The first responder, the window itself when no view is.
inline NSResponder* qlx_windowFirstResponder(NSWindow* window) {
  NSResponder* responder = qlx_windowState(window).firstResponder;
  return responder ? responder : window;
}
// The first responder forgets the view when it is the view or lies inside it.
void qlx_windowForgetFirstResponderIn(NSWindow* window, NSView* view);
// The display method of NSWindow: the background, then every view, into the backing store.
void qlx_windowDisplay(NSWindow* window);
void qlx_windowReleaseBackingStore(WindowState& state);
// The alpha byte of the backing store at a point of the window (points from the bottom left);
// 0 outside it and before the first display, when nothing is painted.
uint8_t qlx_windowBackingStoreAlphaAt(const WindowState& state, NSPoint locationInWindow);

class NSScreen;
// A screen of the window server (+1), with its frame and the part of it left to windows.
NSScreen* qlx_newScreen(NSRect frame, NSRect visibleFrame);

// Text as windows and menus keep their titles and key equivalents: retained, or a new empty
// string for nil, so that what they answer is never nil (+1 either way).
inline NSString* qlx_retainedOrEmpty(NSString* text) {
  return text ? objc_retain(text) : NSString::alloc()->initWithUTF8String("");
}

// The autorelease pool around the delivery of one event.
class EventPoolScope {
 public:
  EventPoolScope() : pool_(qlx_pushEventPool()) {}
  ~EventPoolScope() { qlx_popEventPool(pool_); }
  EventPoolScope(const EventPoolScope&) = delete;
  EventPoolScope& operator=(const EventPoolScope&) = delete;

 private:
  NSAutoreleasePool* pool_;
};

// Holds one reference to an object (nil allowed) for a scope, so that an object called during
// event delivery or drawing outlives the call even if the call drops every other reference.
template <class T>
class RetainScope {
 public:
  explicit RetainScope(T* object) : object_(objc_retain(object)) {}
  ~RetainScope() { objc_release(object_); }
  RetainScope(const RetainScope&) = delete;
  RetainScope& operator=(const RetainScope&) = delete;
  T* get() const { return object_; }

 private:
  T* object_;
};

// The same for a list of objects.
template <class T>
class RetainAllScope {
 public:
  explicit RetainAllScope(std::vector<T*> objects) : objects_(std::move(objects)) {
    for (T* object : objects_) objc_retain(object);
  }
  ~RetainAllScope() {
    for (T* object : objects_) objc_release(object);
  }
  RetainAllScope(const RetainAllScope&) = delete;
  RetainAllScope& operator=(const RetainAllScope&) = delete;
  const std::vector<T*>& objects() const { return objects_; }

 private:
  std::vector<T*> objects_;
};
