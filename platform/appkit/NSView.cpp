/*
 * Holds the behaviour behind the NSView messages as free functions over a per-object ViewState,
 * bound to their selectors by the registration at the end. Parents own their subviews through a
 * retained list, while the links back to the superview, the window and the next responder are
 * plain pointers, so attaching, detaching and deallocating have to keep both sides in step. Work
 * that a subclass may want to change is sent as a message to the view instead of being called
 * directly. Geometry rests on bounds that start at zero, so moving between coordinate systems is
 * only adding and subtracting frame origins.
 */
#include "platform/appkit/NSView.h"

#include <algorithm>

#include "platform/appkit/AppKitPrivate.h"
#include "platform/appkit/NSEvent.h"
#include "platform/appkit/NSMenu.h"
#include "platform/appkit/NSTrackingArea.h"
#include "platform/appkit/NSWindow.h"
#include "platform/appkit/WindowServer.h"
#include "platform/foundation/NSException.h"

using runtime_class::Function;

namespace {

// The state exists from build in initWithFrame until destroy in deallocView; the other functions
// here reach it through of and rely on being called between the two.
constexpr const IvarState<ViewState>& kState = qlx_viewStateIvar;

NSView* asView(id self) { return static_cast<NSView*>(self); }

// A new view starts out needing display although it has no window yet. The flag waits in the state
// until qlx_viewSetWindow passes it on to the window the view joins.
id initWithFrame(id self, SEL, NSRect frame) {
  if (!objc::sendSuper<id>(NSResponder::class_(), self, OBJC_SEL("init"))) return nil;
  ViewState& state = kState.build(self);
  state.frame = frame;
  state.needsDisplay = YES;
  return self;
}

// Goes through the message, so a subclass that overrides only initWithFrame: is set up correctly
// by init as well.
id initView(id self, SEL) { return asView(self)->initWithFrame(NSZeroRect); }

NSRect frame(id self, SEL) { return kState.of(self).frame; }
// Derived on each call and not stored, so it cannot disagree with the frame: a frame at (10, 20)
// of size 100 by 50 gives bounds at (0, 0) of size 100 by 50.
NSRect bounds(id self, SEL) { return NSRect{NSZeroPoint, kState.of(self).frame.size}; }

void setFrame(id self, SEL, NSRect frame) {
  ViewState& state = kState.of(self);
  NSSize oldSize = state.frame.size;
  // Stored before the subviews are resized, because resizeWithOldSuperviewSize reads the new size
  // from this state and receives only the old one as its argument.
  state.frame = frame;
  // A pure move stops here: the subviews' frames are relative to this view and stay valid, and the
  // view is not marked for display.
  if (!NSEqualSizes(oldSize, frame.size)) {
    if (state.autoresizesSubviews) asView(self)->resizeSubviewsWithOldSize(oldSize);
    asView(self)->setNeedsDisplay(YES);
  }
}

void setFrameOrigin(id self, SEL, NSPoint origin) {
  asView(self)->setFrame(NSRect{origin, kState.of(self).frame.size});
}
void setFrameSize(id self, SEL, NSSize size) { asView(self)->setFrame(NSRect{kState.of(self).frame.origin, size}); }

NSView* superview(id self, SEL) { return kState.of(self).superview; }
NSWindow* window(id self, SEL) { return kState.of(self).window; }

template <class T>
NSArray* arrayOf(const std::vector<T*>& objects) {
  // The vector is a temporary list of its own, so the array handed out does not follow later
  // changes to the view's subviews or tracking areas.
  std::vector<id> ids(objects.begin(), objects.end());
  return NSArray::arrayWithObjects(ids.data(), ids.size());
}
NSArray* subviews(id self, SEL) { return arrayOf(kState.of(self).subviews); }
NSArray* trackingAreas(id self, SEL) { return arrayOf(kState.of(self).trackingAreas); }

BOOL autoresizesSubviews(id self, SEL) { return kState.of(self).autoresizesSubviews; }
void setAutoresizesSubviews(id self, SEL, BOOL flag) { kState.of(self).autoresizesSubviews = flag; }
NSAutoresizingMaskOptions autoresizingMask(id self, SEL) { return kState.of(self).autoresizingMask; }
void setAutoresizingMask(id self, SEL, NSAutoresizingMaskOptions mask) { kState.of(self).autoresizingMask = mask; }

void resizeSubviewsWithOldSize(id self, SEL, NSSize oldSize) {
  // Each child is sent a message that a subclass may override, and such code may change the
  // hierarchy, so the loop runs over the scope and not directly over the state's list.
  RetainAllScope<NSView> children(kState.of(self).subviews);
  for (NSView* child : children.objects()) child->resizeWithOldSuperviewSize(oldSize);
}

// Distributes the change of the superview's extent along one axis evenly among the flexible
// parts (the margin before, the size, the margin after), as AppKit does.
void resizeAxis(double position, double length, double delta, bool minFlexible, bool sizeFlexible, bool maxFlexible,
                double& newPosition, double& newLength) {
  // The margin after the view counts towards the split but is never written: it takes its share
  // simply because position and length leave that part over. With delta 30 and a flexible size and
  // margin after, the length grows by 15 and the other 15 falls to the margin.
  int flexible = (minFlexible ? 1 : 0) + (sizeFlexible ? 1 : 0) + (maxFlexible ? 1 : 0);
  newPosition = position;
  newLength = length;
  if (flexible == 0 || delta == 0) return;
  double share = delta / flexible;
  if (minFlexible) newPosition += share;
  if (sizeFlexible) newLength = std::max(0.0, length + share);
}

// Example: the superview grows from 200 to 260 wide and the view at x 10, width 100, has a
// flexible left margin and width. The change of 60 is split into 30 and 30, giving x 40 and width
// 130, and the right margin stays 90.
void resizeWithOldSuperviewSize(id self, SEL, NSSize oldSuperviewSize) {
  const ViewState& state = kState.of(self);
  if (!state.superview) return;
  NSSize newSuperviewSize = kState.of(state.superview).frame.size;
  NSAutoresizingMaskOptions mask = state.autoresizingMask;
  // A copy, so the state keeps the old frame for the comparison below. The fields of f serve as
  // both input and output of resizeAxis, which works because it takes position and length by
  // value.
  NSRect f = state.frame;
  resizeAxis(f.origin.x, f.size.width, newSuperviewSize.width - oldSuperviewSize.width, mask & NSViewMinXMargin,
             mask & NSViewWidthSizable, mask & NSViewMaxXMargin, f.origin.x, f.size.width);
  resizeAxis(f.origin.y, f.size.height, newSuperviewSize.height - oldSuperviewSize.height, mask & NSViewMinYMargin,
             mask & NSViewHeightSizable, mask & NSViewMaxYMargin, f.origin.y, f.size.height);
  // Only a real change is sent on. setFrame: then resizes this view's own subviews if its size
  // changed, which is how one resize travels down the tree.
  if (!NSEqualRects(f, state.frame)) asView(self)->setFrame(f);
}

// A view counts as its own descendant. A nil view or a nil ancestor gives false.
bool isDescendant(const NSView* view, const NSView* ancestor) {
  for (const NSView* v = view; v; v = kState.of(const_cast<NSView*>(v)).superview) {
    if (v == ancestor) return true;
  }
  return false;
}
BOOL isDescendantOf(id self, SEL, const NSView* view) { return isDescendant(asView(self), view) ? YES : NO; }

void addSubview(id self, SEL, NSView* view) {
  if (!view) return;
  // Refuses the view itself and each of its ancestors. A cycle would make the loops that follow
  // superview links, and the recursion in qlx_viewSetWindow, run without end.
  if (isDescendant(asView(self), view)) {
    NSException::raise("NSInvalidArgumentException", "-[NSView addSubview:]: %p would become its own ancestor",
                       static_cast<void*>(view));
  }
  // Retained before it leaves its old superview, whose release might otherwise drop the last
  // reference. This retain then becomes the one the subview list owns. Adding a view again to the
  // same superview therefore just moves it to the front.
  view->retain();
  view->removeFromSuperview();
  kState.of(self).subviews.push_back(view);
  kState.of(view).superview = asView(self);
  view->setNextResponder(asView(self));
  qlx_viewSetWindow(view, kState.of(self).window);
}

void removeFromSuperview(id self, SEL) {
  ViewState& state = kState.of(self);
  NSView* parent = state.superview;
  if (!parent) return;
  // Has to come before the window link is cleared below, since afterwards the view no longer knows
  // which window to tell.
  if (state.window) qlx_windowForgetFirstResponderIn(state.window, asView(self));
  std::vector<NSView*>& siblings = kState.of(parent).subviews;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), asView(self)), siblings.end());
  state.superview = nil;
  asView(self)->setNextResponder(nil);
  qlx_viewSetWindow(asView(self), nil);
  parent->setNeedsDisplay(YES);
  // Gives up the reference taken in addSubview. It comes last because it may free the view, after
  // which neither self nor state may be touched.
  asView(self)->release();
}

void addTrackingArea(id self, SEL, NSTrackingArea* area) {
  std::vector<NSTrackingArea*>& areas = kState.of(self).trackingAreas;
  // Adding an area that is already here changes nothing, so the list holds it once with one
  // retain, which the single release in removeTrackingArea balances.
  if (!area || std::find(areas.begin(), areas.end(), area) != areas.end()) return;
  if (NSView* installed = qlx_trackingAreaBookkeeping(area).view) installed->removeTrackingArea(area);
  areas.push_back(objc_retain(area));
  qlx_trackingAreaBookkeeping(area).view = asView(self);
}

void removeTrackingArea(id self, SEL, NSTrackingArea* area) {
  std::vector<NSTrackingArea*>& areas = kState.of(self).trackingAreas;
  auto found = std::find(areas.begin(), areas.end(), area);
  if (found == areas.end()) return;
  areas.erase(found);
  // Cleared before the release, which may free the area.
  qlx_trackingAreaBookkeeping(area).view = nil;
  area->release();
}

// Goes by way of window coordinates. With this view's origin at (30, 40) in the window and the
// other's at (10, 5), the point (2, 3) becomes (22, 38). A nil view counts as origin zero, which
// leaves window coordinates.
NSPoint convertPointToView(id self, SEL, NSPoint point, const NSView* view) {
  NSPoint mine = qlx_viewOriginInWindow(asView(self));
  NSPoint theirs = view ? qlx_viewOriginInWindow(view) : NSZeroPoint;
  return NSMakePoint(point.x + mine.x - theirs.x, point.y + mine.y - theirs.y);
}

NSPoint convertPointFromView(id self, SEL, NSPoint point, const NSView* view) {
  NSPoint mine = qlx_viewOriginInWindow(asView(self));
  NSPoint theirs = view ? qlx_viewOriginInWindow(view) : NSZeroPoint;
  return NSMakePoint(point.x + theirs.x - mine.x, point.y + theirs.y - mine.y);
}

NSRect convertRectToView(id self, SEL, NSRect rect, const NSView* view) {
  return NSRect{asView(self)->convertPointToView(rect.origin, view), rect.size};
}

NSRect convertRectFromView(id self, SEL, NSRect rect, const NSView* view) {
  return NSRect{asView(self)->convertPointFromView(rect.origin, view), rect.size};
}

// Clips in window coordinates, the one system all the superviews share, and converts back at the
// end. A view at x 80, 50 wide, in a superview 100 wide keeps the span 80 to 100, which is 0 to 20
// in its own coordinates.
NSRect visibleRect(id self, SEL) {
  NSView* view = asView(self);
  NSRect visible = view->convertRectToView(view->bounds(), nil);
  for (NSView* v = kState.of(self).superview; v; v = kState.of(v).superview) {
    visible = NSIntersectionRect(visible, v->convertRectToView(v->bounds(), nil));
  }
  return view->convertRectFromView(visible, nil);
}

NSView* hitTest(id self, SEL, NSPoint pointInSuperview) {
  const ViewState& state = kState.of(self);
  // A miss here rules out the whole subtree, so the part of a subview that sticks out of its
  // superview is not hit.
  if (!NSPointInRect(pointInSuperview, state.frame)) return nil;
  NSPoint local = NSMakePoint(pointInSuperview.x - state.frame.origin.x, pointInSuperview.y - state.frame.origin.y);
  // The last subview is drawn last, so it is the one in front.
  for (auto it = state.subviews.rbegin(); it != state.subviews.rend(); ++it) {
    if (NSView* hit = (*it)->hitTest(local)) return hit;
  }
  return asView(self);
}

void setNeedsDisplay(id self, SEL, BOOL flag) {
  ViewState& state = kState.of(self);
  state.needsDisplay = flag;
  // Clearing the flag leaves the window's flag alone, as other views may still need drawing.
  if (flag && state.window) qlx_windowState(state.window).viewsNeedDisplay = YES;
}

// The rectangle is ignored: the whole view is marked.
void setNeedsDisplayInRect(id self, SEL, NSRect) { asView(self)->setNeedsDisplay(YES); }
BOOL needsDisplay(id self, SEL) { return kState.of(self).needsDisplay; }

// Draws the whole window, not just this view, and does nothing for a view without a window.
void display(id self, SEL) {
  if (NSWindow* window = kState.of(self).window) window->display();
}

void displayIfNeeded(id self, SEL) {
  if (NSWindow* window = kState.of(self).window) window->displayIfNeeded();
}

void drawRect(id, SEL, NSRect) {}
BOOL answerNo(id, SEL) { return NO; }
BOOL refuseFirstMouse(id, SEL, NSEvent*) { return NO; }
// Asks through the message, so a subclass that overrides isOpaque changes this answer too.
BOOL mouseDownCanMoveWindow(id self, SEL) { return asView(self)->isOpaque() ? NO : YES; }
BOOL canBecomeKeyView(id self, SEL) { return asView(self)->acceptsFirstResponder(); }

NSMenu* menuForEvent(id self, SEL, NSEvent*) { return kState.of(self).menu; }
NSMenu* menu(id self, SEL) { return kState.of(self).menu; }

void setMenu(id self, SEL, NSMenu* menu) {
  ViewState& state = kState.of(self);
  // The new menu is retained before the old one is released, so setting the same menu again cannot
  // free it in between. Nil is fine on either side.
  objc_retain(menu);
  objc_release(state.menu);
  state.menu = menu;
}

// Pops up the view's context menu for the event; false when menuForEvent: answers none.
bool popUpMenuFor(id self, NSEvent* event) {
  // Sent as a message so that a subclass can choose a menu by event; the version here answers the
  // stored one.
  NSMenu* menu = asView(self)->menuForEvent(event);
  if (!menu) return false;
  NSMenu::popUpContextMenu(menu, event, asView(self));
  return true;
}

void rightMouseDown(id self, SEL, NSEvent* event) {
  if (popUpMenuFor(self, event)) return;
  objc::sendSuper<void>(NSResponder::class_(), self, OBJC_SEL("rightMouseDown:"), event);
}

// A left click with Control held asks for the context menu as a right click does; only a view
// that passes the event to the inherited mouseDown: gets that.
void mouseDown(id self, SEL, NSEvent* event) {
  // The order of the tests matters: menuForEvent: is asked only for a Control click, and a plain
  // click goes straight up the chain.
  if (event && (event->modifierFlags() & NSEventModifierFlagControl) && popUpMenuFor(self, event)) return;
  objc::sendSuper<void>(NSResponder::class_(), self, OBJC_SEL("mouseDown:"), event);
}

void deallocView(id self, SEL) {
  ViewState& state = kState.of(self);
  WindowServer::shared().forgetView(asView(self));
  if (state.window) qlx_windowForgetFirstResponderIn(state.window, asView(self));
  for (NSTrackingArea* area : state.trackingAreas) {
    // Someone else may still retain the area, so its link to this view must not outlive the view.
    qlx_trackingAreaBookkeeping(area).view = nil;
    area->release();
  }
  state.trackingAreas.clear();
  std::vector<NSView*> children;
  // The list is emptied first, so code run while the children are let go finds no subviews here.
  // The links are undone by hand because removeFromSuperview would edit this list and send
  // setNeedsDisplay: to a view that is being freed.
  children.swap(state.subviews);
  for (NSView* child : children) {
    kState.of(child).superview = nil;
    child->setNextResponder(nil);
    qlx_viewSetWindow(child, nil);
    child->release();
  }
  objc_release(state.menu);
  state.menu = nil;
  // The state must go before the inherited dealloc, which ends the object it belongs to.
  kState.destroy(self);
  objc::sendSuper<void>(NSResponder::class_(), self, OBJC_SEL("dealloc"));
}

}  // namespace

// Sets the window for the whole subtree, so each view can answer window without walking up. A nil
// window detaches the subtree, and display requests made while detached are kept for the next
// window.
void qlx_viewSetWindow(NSView* view, NSWindow* window) {
  ViewState& state = kState.of(view);
  state.window = window;
  if (window && state.needsDisplay) qlx_windowState(window).viewsNeedDisplay = YES;
  for (NSView* child : state.subviews) qlx_viewSetWindow(child, window);
}

// Adds up the frame origins from the view to the topmost superview: a view at (5, 5) inside one at
// (10, 20) gives (15, 25). A nil view gives zero.
NSPoint qlx_viewOriginInWindow(const NSView* view) {
  NSPoint origin{};
  for (const NSView* v = view; v; v = qlx_viewState(v).superview) {
    const NSRect& frame = qlx_viewState(v).frame;
    origin.x += frame.origin.x;
    origin.y += frame.origin.y;
  }
  return origin;
}

// Registered after NSResponder, its superclass.
__attribute__((constructor(103))) static void qlx_registerNSView() {
  // The wrappers in NSView.h send these exact selector strings, so a function added above takes
  // effect only once it is listed here under the matching one. Note that isOpaque is served by
  // answerNo.
  kState.makeClass(NSResponder::class_(), {Function<&initWithFrame>("initWithFrame:"),
                                           Function<&initView>("init"),
                                           Function<&frame>("frame"),
                                           Function<&bounds>("bounds"),
                                           Function<&setFrame>("setFrame:"),
                                           Function<&setFrameOrigin>("setFrameOrigin:"),
                                           Function<&setFrameSize>("setFrameSize:"),
                                           Function<&superview>("superview"),
                                           Function<&subviews>("subviews"),
                                           Function<&addSubview>("addSubview:"),
                                           Function<&removeFromSuperview>("removeFromSuperview"),
                                           Function<&isDescendantOf>("isDescendantOf:"),
                                           Function<&window>("window"),
                                           Function<&autoresizesSubviews>("autoresizesSubviews"),
                                           Function<&setAutoresizesSubviews>("setAutoresizesSubviews:"),
                                           Function<&autoresizingMask>("autoresizingMask"),
                                           Function<&setAutoresizingMask>("setAutoresizingMask:"),
                                           Function<&resizeSubviewsWithOldSize>("resizeSubviewsWithOldSize:"),
                                           Function<&resizeWithOldSuperviewSize>("resizeWithOldSuperviewSize:"),
                                           Function<&addTrackingArea>("addTrackingArea:"),
                                           Function<&removeTrackingArea>("removeTrackingArea:"),
                                           Function<&trackingAreas>("trackingAreas"),
                                           Function<&convertPointFromView>("convertPoint:fromView:"),
                                           Function<&convertPointToView>("convertPoint:toView:"),
                                           Function<&convertRectToView>("convertRect:toView:"),
                                           Function<&convertRectFromView>("convertRect:fromView:"),
                                           Function<&visibleRect>("visibleRect"),
                                           Function<&hitTest>("hitTest:"),
                                           Function<&setNeedsDisplay>("setNeedsDisplay:"),
                                           Function<&setNeedsDisplayInRect>("setNeedsDisplayInRect:"),
                                           Function<&needsDisplay>("needsDisplay"),
                                           Function<&display>("display"),
                                           Function<&displayIfNeeded>("displayIfNeeded"),
                                           Function<&drawRect>("drawRect:"),
                                           Function<&answerNo>("isOpaque"),
                                           Function<&mouseDownCanMoveWindow>("mouseDownCanMoveWindow"),
                                           Function<&refuseFirstMouse>("acceptsFirstMouse:"),
                                           Function<&canBecomeKeyView>("canBecomeKeyView"),
                                           Function<&menuForEvent>("menuForEvent:"),
                                           Function<&menu>("menu"),
                                           Function<&setMenu>("setMenu:"),
                                           Function<&rightMouseDown>("rightMouseDown:"),
                                           Function<&mouseDown>("mouseDown:"),
                                           Function<&deallocView>("dealloc")});
}
