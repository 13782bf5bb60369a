/*
 * Implements the methods of NSWindow as free functions over a per-window WindowState and binds
 * them to their selectors when the program loads. Setters write the state directly, while
 * ordering, key status, dragging and notifications go to the shared WindowServer. Initialization
 * builds the state, makes the content view and registers the window; dealloc undoes these steps
 * and destroys the state before the superclass dealloc runs. A change of size flows from the
 * stored frame to the content view, drops the backing store and marks the views for display.
 * Several methods call others by message, so that a subclass's override takes part.
 */
#include "platform/appkit/NSWindow.h"

#include <cmath>

#include "platform/appkit/AppKitPrivate.h"
#include "platform/appkit/NSColor.h"
#include "platform/appkit/NSGraphicsContext.h"
#include "platform/appkit/NSView.h"
#include "platform/appkit/WindowServer.h"
#include "platform/foundation/NSException.h"

using runtime_class::ClassFunction;
using runtime_class::Function;

namespace {

// A reference, not a copy: the state built, read and destroyed here is the one held by
// qlx_windowStateIvar. It may be used on a window only between build in the initializer and
// destroy in dealloc.
constexpr const IvarState<WindowState>& kState = qlx_windowStateIvar;

// An unchecked cast, valid because these functions are bound to the NSWindow class and so receive
// a window as self.
NSWindow* asWindow(id self) { return static_cast<NSWindow*>(self); }
WindowServer& server() { return WindowServer::shared(); }

// The window server keeps no window larger than kLargestExtent points either way, a larger
// frame being cut to that size, and none of a negative size: such an extent (or one that is not
// a number) becomes 0. The origin stays where it was asked for.
NSRect constrainedFrame(NSRect frame) {
  // The comparison is false for NaN as well as for zero and negatives, so a width of -5 or NaN
  // gives 0, and infinity gives kLargestExtent.
  auto extent = [](double points) { return points > 0 ? std::fmin(points, NSWindow::kLargestExtent) : 0.0; };
  frame.size = NSMakeSize(extent(frame.size.width), extent(frame.size.height));
  return frame;
}

id initWithContentRect(id self, SEL, NSRect contentRect, NSWindowStyleMask style, NSBackingStoreType backing,
                       BOOL defer) {
  if (server().consumeWindowCreationFailure()) {
    asWindow(self)->release();
    return nil;
  }
  // The superclass sets up its part first; if it answers nil there is no object to attach a state
  // to.
  if (!objc::sendSuper<id>(NSResponder::class_(), self, OBJC_SEL("init"))) return nil;
  WindowState& state = kState.build(self);
  state.styleMask = style;
  state.backing = backing;
  state.frame = constrainedFrame(NSWindow::frameRectForContentRect(contentRect, style));
  // Borderless windows start without a shadow and cannot become key; titled ones have both.
  state.hasShadow = style != NSWindowStyleMaskBorderless;
  // The state owns a reference to the colour; setBackgroundColor: or dealloc gives it up.
  state.backgroundColor = objc_retain(NSColor::windowBackgroundColor());
  state.title = qlx_retainedOrEmpty(nil);
  // A deferred window gets no number here; orderFront: assigns one when the window is first shown.
  if (!defer) state.windowNumber = server().nextWindowNumber();
  // The content view fills the content rectangle of the frame as kept, not as asked.
  NSSize contentSize = NSWindow::contentRectForFrameRect(state.frame, style).size;
  // The reference from alloc belongs to the state and is released in dealloc, so no further retain
  // is taken.
  NSView* content = NSView::alloc()->initWithFrame(NSMakeRect(0, 0, contentSize.width, contentSize.height));
  state.contentView = content;
  content->setAutoresizingMask(NSViewWidthSizable | NSViewHeightSizable);
  // Makes the window the end of the content view's responder chain: an event no view handles
  // reaches the window. Neither this link nor the one below is treated as owning, and dealloc
  // clears both.
  content->setNextResponder(asWindow(self));
  qlx_viewSetWindow(content, asWindow(self));
  // Registration comes last, when the frame, title and content view are in place, so the server
  // never holds a half-built window. The flag tells dealloc that there is a registration to undo.
  server().registerWindow(asWindow(self));
  state.registered = true;
  return self;
}

// The origin is the bottom left corner and the title bar sits on top, so only the height grows: a
// titled content rectangle 300 high gives a frame of 300 + kTitleBarHeight at the same origin.
NSRect frameRectForContentRectOfStyle(id, SEL, NSRect contentRect, NSWindowStyleMask style) {
  NSRect frame = contentRect;
  if (style & NSWindowStyleMaskTitled) frame.size.height += NSWindow::kTitleBarHeight;
  return frame;
}

NSRect contentRectForFrameRectOfStyle(id, SEL, NSRect frameRect, NSWindowStyleMask style) {
  NSRect content = frameRect;
  if (style & NSWindowStyleMaskTitled) {
    // A frame shorter than the title bar has content of height 0, not a negative one. For such
    // frames the two conversions are not inverses: a frame of height 0 gives content 0, which
    // converts back to kTitleBarHeight.
    content.size.height = std::fmax(0.0, content.size.height - NSWindow::kTitleBarHeight);
  }
  return content;
}

NSRect frameRectForContentRect(id self, SEL, NSRect contentRect) {
  return NSWindow::frameRectForContentRect(contentRect, kState.of(self).styleMask);
}
NSRect contentRectForFrameRect(id self, SEL, NSRect frameRect) {
  return NSWindow::contentRectForFrameRect(frameRect, kState.of(self).styleMask);
}

// Fits the content view to the stored frame, so the caller must store the new frame first. Going
// through setFrame: lets the content view resize its own subviews by their masks.
void layoutContentView(NSWindow* window) {
  const WindowState& state = kState.of(window);
  if (!state.contentView) return;
  NSRect content = NSWindow::contentRectForFrameRect(state.frame, state.styleMask);
  state.contentView->setFrame(NSMakeRect(0, 0, content.size.width, content.size.height));
}

void setFrameAndDisplay(id self, SEL, NSRect frame, BOOL display) {
  // Checked before anything is written, so a raised failure leaves the old frame in place.
  server().raiseIfFailing("setFrame:display:");
  WindowState& state = kState.of(self);
  NSSize oldSize = state.frame.size;
  state.frame = constrainedFrame(frame);
  // Compares the size as kept, not as asked: a window already kLargestExtent wide that is asked to
  // be twice that has not changed. A plain move keeps the backing store and needs no layout. After
  // a resize the old store no longer fits, so it is dropped before the layout and the redraw.
  if (!NSEqualSizes(oldSize, state.frame.size)) {
    qlx_windowReleaseBackingStore(state);
    layoutContentView(asWindow(self));
    state.viewsNeedDisplay = YES;
  }
  if (display) asWindow(self)->display();
}

// Goes through setFrame:display: with the present size, so an override or a forced failure of that
// method applies to moves too. Nothing is drawn.
void setFrameOrigin(id self, SEL, NSPoint origin) {
  asWindow(self)->setFrame(NSRect{origin, kState.of(self).frame.size}, NO);
}

// Messages that a test can make fail (failNextMessages) check first.
NSRect frame(id self, SEL) {
  server().raiseIfFailing("frame");
  return kState.of(self).frame;
}

NSWindowStyleMask styleMask(id self, SEL) { return kState.of(self).styleMask; }
NSWindowLevel level(id self, SEL) { return kState.of(self).level; }

void setLevel(id self, SEL, NSWindowLevel level) {
  // Stored before the server is told, so that a read of the level during windowLevelChanged gets
  // the new value.
  kState.of(self).level = level;
  server().windowLevelChanged(asWindow(self));
}

double alphaValue(id self, SEL) { return kState.of(self).alphaValue; }

void setAlphaValue(id self, SEL, double alpha) {
  server().raiseIfFailing("setAlphaValue:");
  // Kept as given, with no clamping to the range 0 to 1.
  kState.of(self).alphaValue = alpha;
}

BOOL isOpaque(id self, SEL) { return kState.of(self).opaque; }
void setOpaque(id self, SEL, BOOL flag) { kState.of(self).opaque = flag; }

BOOL hasShadow(id self, SEL) {
  server().raiseIfFailing("hasShadow");
  return kState.of(self).hasShadow;
}

void setHasShadow(id self, SEL, BOOL flag) {
  server().raiseIfFailing("setHasShadow:");
  kState.of(self).hasShadow = flag;
}

void invalidateShadow(id self, SEL) {
  server().raiseIfFailing("invalidateShadow");
  // Only counts the requests; no drawing is started here.
  ++kState.of(self).invalidateShadowCount;
}

NSColor* backgroundColor(id self, SEL) { return kState.of(self).backgroundColor; }

void setBackgroundColor(id self, SEL, NSColor* color) {
  WindowState& state = kState.of(self);
  // Retain before release: if the new colour is the one already held and the window has the last
  // reference, the other order would free it before it is stored. A nil colour is accepted and
  // stored.
  objc_retain(color);
  objc_release(state.backgroundColor);
  state.backgroundColor = color;
  state.viewsNeedDisplay = YES;
}

NSWindowCollectionBehavior collectionBehavior(id self, SEL) { return kState.of(self).collectionBehavior; }
void setCollectionBehavior(id self, SEL, NSWindowCollectionBehavior behavior) {
  kState.of(self).collectionBehavior = behavior;
}

NSString* title(id self, SEL) {
  server().raiseIfFailing("title");
  return kState.of(self).title;
}

// Whether AppKit takes a nil title as empty or refuses it is not documented; the stand-in
// takes the stricter answer and refuses it, as AppKit's parameter checks do.
void setTitle(id self, SEL, NSString* title) {
  server().raiseIfFailing("setTitle:");
  if (!title) NSException::raise("NSInvalidArgumentException", "-[NSWindow setTitle:] nil title");
  WindowState& state = kState.of(self);
  // Both checks above come before any change, so a raise leaves the old title. The string is
  // retained, not copied, and the retain comes first so that setting the present title again does
  // not free it.
  NSString* next = objc_retain(title);
  objc_release(state.title);
  state.title = next;
}

NSInteger windowNumber(id self, SEL) {
  server().raiseIfFailing("windowNumber");
  return kState.of(self).windowNumber;
}

BOOL ignoresMouseEvents(id self, SEL) {
  server().raiseIfFailing("ignoresMouseEvents");
  return kState.of(self).ignoresMouseEvents;
}

void setIgnoresMouseEvents(id self, SEL, BOOL flag) {
  server().raiseIfFailing("setIgnoresMouseEvents:");
  WindowState& state = kState.of(self);
  state.ignoresMouseEvents = flag;
  // Records that the flag was set at all, which lets an explicit NO be told from the initial
  // value.
  state.ignoresMouseEventsWasSet = true;
}

BOOL acceptsMouseMovedEvents(id self, SEL) { return kState.of(self).acceptsMouseMovedEvents; }
void setAcceptsMouseMovedEvents(id self, SEL, BOOL flag) { kState.of(self).acceptsMouseMovedEvents = flag; }
BOOL isMovableByWindowBackground(id self, SEL) { return kState.of(self).movableByWindowBackground; }

void setMovableByWindowBackground(id self, SEL, BOOL flag) {
  server().raiseIfFailing("setMovableByWindowBackground:");
  kState.of(self).movableByWindowBackground = flag;
}

void orderFront(id self, SEL, NSObject*) {
  server().raiseIfFailing("orderFront:");
  WindowState& state = kState.of(self);
  // Gives a deferred window its number before the server orders it. A window that has a positive
  // number keeps it however often it is ordered out and in again.
  if (state.windowNumber <= 0) state.windowNumber = server().nextWindowNumber();
  server().orderWindowFront(asWindow(self));
}

void orderOut(id self, SEL, NSObject*) {
  server().raiseIfFailing("orderOut:");
  server().orderWindowOut(asWindow(self));
}

// Both steps are sent as messages, so overrides count. The window is ordered front first, and
// therefore has a number by the time it is made key; if ordering raises, it is not made key.
void makeKeyAndOrderFront(id self, SEL, NSObject* sender) {
  asWindow(self)->orderFront(sender);
  asWindow(self)->makeKeyWindow();
}

// canBecomeKeyWindow is not asked here; the request is passed to the server as it is.
void makeKeyWindow(id self, SEL) { server().makeWindowKey(asWindow(self)); }

BOOL isVisible(id self, SEL) {
  server().raiseIfFailing("isVisible");
  return server().isWindowVisible(asWindow(self)) ? YES : NO;
}

// The server holds the key window, so there is no flag in the window's state to keep in step.
BOOL isKeyWindow(id self, SEL) { return server().keyWindow() == asWindow(self) ? YES : NO; }

BOOL canBecomeKeyWindow(id self, SEL) {
  // Either bit is enough: a resizable window without a title bar can become key, while a
  // borderless mask, which is 0, gives NO. A subclass can override this to answer otherwise.
  return (kState.of(self).styleMask & (NSWindowStyleMaskTitled | NSWindowStyleMaskResizable)) ? YES : NO;
}

void becomeKeyWindow(id self, SEL) {
  server().postWindowNotification("NSWindowDidBecomeKeyNotification", asWindow(self));
}

void resignKeyWindow(id self, SEL) {
  server().postWindowNotification("NSWindowDidResignKeyNotification", asWindow(self));
}

NSResponder* firstResponder(id self, SEL) {
  // Nil in the state stands for the window itself, so callers get a responder to message in either
  // case. The stored pointer is not retained, which is why qlx_windowForgetFirstResponderIn must
  // clear it when a view leaves.
  NSResponder* responder = kState.of(self).firstResponder;
  return responder ? responder : asWindow(self);
}

BOOL makeFirstResponder(id self, SEL, NSResponder* responder) {
  NSResponder* current = asWindow(self)->firstResponder();
  // Asking for the present first responder succeeds without any resign or become message.
  if (responder == current) return YES;
  // The old responder is asked before the new one, and its refusal leaves everything as it was.
  if (!current->resignFirstResponder()) return NO;
  WindowState& state = kState.of(self);
  if (!responder) {
    state.firstResponder = nil;
    return YES;
  }
  // A responder that refuses leaves the window itself first responder, and the change counts
  // as made: only a current responder that will not resign makes the answer NO.
  if (!responder->acceptsFirstResponder() || !responder->becomeFirstResponder()) {
    state.firstResponder = nil;
    return YES;
  }
  // Stored only after becomeFirstResponder has answered, so firstResponder read inside that call
  // still gives the previous one. The window itself is stored as nil, the form that firstResponder
  // expects.
  state.firstResponder = responder == asWindow(self) ? nil : responder;
  return YES;
}

NSView* contentView(id self, SEL) { return kState.of(self).contentView; }

void displayWindow(id self, SEL) { qlx_windowDisplay(asWindow(self)); }

void displayIfNeeded(id self, SEL) {
  // Sends display instead of calling the drawing function, so that a subclass's override of
  // display is used here too.
  if (qlx_windowNeedsDisplayCycle(kState.of(self))) asWindow(self)->display();
}

BOOL viewsNeedDisplay(id self, SEL) { return kState.of(self).viewsNeedDisplay; }
void setViewsNeedDisplay(id self, SEL, BOOL flag) { kState.of(self).viewsNeedDisplay = flag; }
NSGraphicsContext* graphicsContext(id self, SEL) { return kState.of(self).graphicsContext; }

void performWindowDragWithEvent(id self, SEL, NSEvent* event) { server().beginWindowDrag(asWindow(self), event); }

BOOL isReleasedWhenClosed(id self, SEL) { return kState.of(self).releasedWhenClosed; }
void setReleasedWhenClosed(id self, SEL, BOOL flag) { kState.of(self).releasedWhenClosed = flag; }
BOOL answerNo(id, SEL) { return NO; }

// Whether AppKit's close asks isReleasedWhenClosed by message (so that a subclass's override
// counts) or reads its own flag is not documented; the stand-in takes the stricter answer and
// reads the flag that setReleasedWhenClosed: set, so only that keeps a window alive.
void closeWindow(id self, SEL) {
  NSWindow* window = asWindow(self);
  // Observers are told while the window is still in its place on screen and its state is intact.
  server().postWindowNotification("NSWindowWillCloseNotification", window);
  window->orderOut(nil);
  // Must stay the last step, since this release may be the final one and run dealloc. The flag is
  // read after the notification, so an observer that changes it still has its say.
  if (kState.of(self).releasedWhenClosed) window->release();
}

NSPoint convertPointToScreen(id self, SEL, NSPoint point) {
  // Reads the stored frame, not the frame message, so an override or forced failure of that
  // message has no effect here. Both systems have y up, so the conversion is a plain shift: with
  // the frame's origin at (100, 50), the point (10, 20) becomes (110, 70).
  const NSRect& frame = kState.of(self).frame;
  return NSMakePoint(point.x + frame.origin.x, point.y + frame.origin.y);
}

NSPoint convertPointFromScreen(id self, SEL, NSPoint point) {
  const NSRect& frame = kState.of(self).frame;
  return NSMakePoint(point.x - frame.origin.x, point.y - frame.origin.y);
}

NSRect convertRectToScreen(id self, SEL, NSRect rect) {
  // Only the origin moves, since window and screen points have the same scale; the size passes
  // through unchanged.
  return NSRect{asWindow(self)->convertPointToScreen(rect.origin), rect.size};
}

NSRect convertRectFromScreen(id self, SEL, NSRect rect) {
  return NSRect{asWindow(self)->convertPointFromScreen(rect.origin), rect.size};
}

void deallocWindow(id self, SEL) {
  WindowState& state = kState.of(self);
  // The server lets go of the window first, while its state is still whole. A window that never
  // got as far as registering is skipped.
  if (state.registered) server().unregisterWindow(asWindow(self));
  state.registered = false;
  // Cleared without a release, because the window never retained it.
  state.firstResponder = nil;
  if (NSView* content = state.contentView) {
    // Someone else may still retain the content view, so its pointers to this window are cleared
    // before the window's reference is given up; otherwise they would dangle.
    qlx_viewSetWindow(content, nil);
    content->setNextResponder(nil);
    content->release();
    state.contentView = nil;
  }
  qlx_windowReleaseBackingStore(state);
  objc_release(state.backgroundColor);
  state.backgroundColor = nil;
  objc_release(state.title);
  state.title = nil;
  // The reference named state is invalid from here on. The superclass dealloc comes after it
  // because that call frees the object which holds the state.
  kState.destroy(self);
  objc::sendSuper<void>(NSResponder::class_(), self, OBJC_SEL("dealloc"));
}

}  // namespace

// Drops the first responder if it is the given view or lies anywhere below it, making the window
// itself first responder. No resignFirstResponder is sent, so the responder cannot refuse. Call it
// while the view's subtree is still joined together, because the test follows the present
// superviews.
void qlx_windowForgetFirstResponderIn(NSWindow* window, NSView* view) {
  WindowState& state = kState.of(window);
  if (!state.firstResponder || !view) return;
  if (state.firstResponder == view) {
    state.firstResponder = nil;
    return;
  }
  // A first responder need not be a view, so its class is checked before the cast and the
  // isDescendantOf: message.
  if (state.firstResponder->isKindOfClass(NSView::class_()) &&
      static_cast<NSView*>(state.firstResponder)->isDescendantOf(view)) {
    state.firstResponder = nil;
  }
}

// Registered after NSResponder, its superclass.
__attribute__((constructor(103))) static void qlx_registerNSWindow() {
  // The selector string, not the C++ name, decides what a message reaches: displayWindow answers
  // display and answerNo answers worksWhenModal. Each function takes self and the selector, then
  // the arguments in the selector's order. The two frame conversions appear twice: the instance
  // forms use the window's own style mask, the class forms take one as an argument and so work
  // before a window exists, as the initializer needs.
  kState.makeClass(NSResponder::class_(),
                   {Function<&initWithContentRect>("initWithContentRect:styleMask:backing:defer:"),
                    Function<&frameRectForContentRect>("frameRectForContentRect:"),
                    Function<&contentRectForFrameRect>("contentRectForFrameRect:"),
                    Function<&frame>("frame"),
                    Function<&setFrameAndDisplay>("setFrame:display:"),
                    Function<&setFrameOrigin>("setFrameOrigin:"),
                    Function<&styleMask>("styleMask"),
                    Function<&level>("level"),
                    Function<&setLevel>("setLevel:"),
                    Function<&alphaValue>("alphaValue"),
                    Function<&setAlphaValue>("setAlphaValue:"),
                    Function<&isOpaque>("isOpaque"),
                    Function<&setOpaque>("setOpaque:"),
                    Function<&hasShadow>("hasShadow"),
                    Function<&setHasShadow>("setHasShadow:"),
                    Function<&invalidateShadow>("invalidateShadow"),
                    Function<&backgroundColor>("backgroundColor"),
                    Function<&setBackgroundColor>("setBackgroundColor:"),
                    Function<&collectionBehavior>("collectionBehavior"),
                    Function<&setCollectionBehavior>("setCollectionBehavior:"),
                    Function<&title>("title"),
                    Function<&setTitle>("setTitle:"),
                    Function<&windowNumber>("windowNumber"),
                    Function<&ignoresMouseEvents>("ignoresMouseEvents"),
                    Function<&setIgnoresMouseEvents>("setIgnoresMouseEvents:"),
                    Function<&acceptsMouseMovedEvents>("acceptsMouseMovedEvents"),
                    Function<&setAcceptsMouseMovedEvents>("setAcceptsMouseMovedEvents:"),
                    Function<&isMovableByWindowBackground>("isMovableByWindowBackground"),
                    Function<&setMovableByWindowBackground>("setMovableByWindowBackground:"),
                    Function<&orderFront>("orderFront:"),
                    Function<&orderOut>("orderOut:"),
                    Function<&makeKeyAndOrderFront>("makeKeyAndOrderFront:"),
                    Function<&makeKeyWindow>("makeKeyWindow"),
                    Function<&isVisible>("isVisible"),
                    Function<&isKeyWindow>("isKeyWindow"),
                    Function<&canBecomeKeyWindow>("canBecomeKeyWindow"),
                    Function<&becomeKeyWindow>("becomeKeyWindow"),
                    Function<&resignKeyWindow>("resignKeyWindow"),
                    Function<&makeFirstResponder>("makeFirstResponder:"),
                    Function<&firstResponder>("firstResponder"),
                    Function<&contentView>("contentView"),
                    Function<&displayWindow>("display"),
                    Function<&displayIfNeeded>("displayIfNeeded"),
                    Function<&viewsNeedDisplay>("viewsNeedDisplay"),
                    Function<&setViewsNeedDisplay>("setViewsNeedDisplay:"),
                    Function<&graphicsContext>("graphicsContext"),
                    Function<&performWindowDragWithEvent>("performWindowDragWithEvent:"),
                    Function<&isReleasedWhenClosed>("isReleasedWhenClosed"),
                    Function<&setReleasedWhenClosed>("setReleasedWhenClosed:"),
                    Function<&closeWindow>("close"),
                    Function<&answerNo>("worksWhenModal"),
                    Function<&convertPointToScreen>("convertPointToScreen:"),
                    Function<&convertPointFromScreen>("convertPointFromScreen:"),
                    Function<&convertRectToScreen>("convertRectToScreen:"),
                    Function<&convertRectFromScreen>("convertRectFromScreen:"),
                    Function<&deallocWindow>("dealloc"),
                    ClassFunction<&frameRectForContentRectOfStyle>("frameRectForContentRect:styleMask:"),
                    ClassFunction<&contentRectForFrameRectOfStyle>("contentRectForFrameRect:styleMask:")});
}
