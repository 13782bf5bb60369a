#include "platform/appkit/NSView.h"

#include <algorithm>

#include "platform/appkit/AppKitPrivate.h"
#include "platform/appkit/NSMenu.h"
#include "platform/appkit/NSTrackingArea.h"
#include "platform/appkit/NSWindow.h"
#include "platform/appkit/WindowServer.h"
#include "platform/foundation/NSException.h"

OBJC_FRAMEWORK_CLASS_IMPLEMENTATION(NSView, NSResponder, OBJC_METHOD(NSView, "addSubview:", addSubviewImp),
                                    OBJC_METHOD(NSView, "addTrackingArea:", addTrackingAreaImp),
                                    OBJC_METHOD(NSView, "removeTrackingArea:", removeTrackingAreaImp),
                                    OBJC_METHOD(NSView, "setNeedsDisplay:", setNeedsDisplayImp),
                                    OBJC_METHOD(NSView, "initWithFrame:", initWithFrameImp),
                                    OBJC_METHOD(NSView, "setFrame:", setFrameImp),
                                    OBJC_METHOD(NSView, "resizeSubviewsWithOldSize:", resizeSubviewsWithOldSizeImp),
                                    OBJC_METHOD(NSView, "resizeWithOldSuperviewSize:", resizeWithOldSuperviewSizeImp),
                                    OBJC_METHOD(NSView, "hitTest:", hitTestImp),
                                    OBJC_METHOD(NSView, "drawRect:", drawRectImp),
                                    OBJC_METHOD(NSView, "isOpaque", isOpaqueImp),
                                    OBJC_METHOD(NSView, "mouseDownCanMoveWindow", mouseDownCanMoveWindowImp),
                                    OBJC_METHOD(NSView, "acceptsFirstMouse:", acceptsFirstMouseImp),
                                    OBJC_METHOD(NSView, "canBecomeKeyView", canBecomeKeyViewImp),
                                    OBJC_METHOD(NSView, "menuForEvent:", menuForEventImp),
                                    OBJC_METHOD(NSView, "rightMouseDown:", rightMouseDownImp))

NSView* NSView::initWithFrameImp(NSRect frame) {
  frame_ = frame;
  needsDisplay_ = YES;
  return this;
}

void NSView::setFrameImp(NSRect frame) {
  NSSize oldSize = frame_.size;
  frame_ = frame;
  if (!NSEqualSizes(oldSize, frame.size)) {
    if (autoresizesSubviews_) resizeSubviewsWithOldSize(oldSize);
    setNeedsDisplay(YES);
  }
}

void NSView::resizeSubviewsWithOldSizeImp(NSSize oldSize) {
  RetainAllScope<NSView> children(subviews_);
  for (NSView* child : children.objects()) child->resizeWithOldSuperviewSize(oldSize);
}

namespace {

// Distributes the change of the superview's extent along one axis evenly among the flexible
// parts (the margin before, the size, the margin after), as AppKit does.
void resizeAxis(double position, double length, double delta, bool minFlexible, bool sizeFlexible, bool maxFlexible,
                double& newPosition, double& newLength) {
  int flexible = (minFlexible ? 1 : 0) + (sizeFlexible ? 1 : 0) + (maxFlexible ? 1 : 0);
  newPosition = position;
  newLength = length;
  if (flexible == 0 || delta == 0) return;
  double share = delta / flexible;
  if (minFlexible) newPosition += share;
  if (sizeFlexible) newLength = std::max(0.0, length + share);
}

}  // namespace

void NSView::resizeWithOldSuperviewSizeImp(NSSize oldSuperviewSize) {
  if (!superview_) return;
  NSSize newSuperviewSize = superview_->frame_.size;
  NSAutoresizingMaskOptions mask = autoresizingMask_;
  NSRect f = frame_;
  resizeAxis(f.origin.x, f.size.width, newSuperviewSize.width - oldSuperviewSize.width, mask & NSViewMinXMargin,
             mask & NSViewWidthSizable, mask & NSViewMaxXMargin, f.origin.x, f.size.width);
  resizeAxis(f.origin.y, f.size.height, newSuperviewSize.height - oldSuperviewSize.height, mask & NSViewMinYMargin,
             mask & NSViewHeightSizable, mask & NSViewMaxYMargin, f.origin.y, f.size.height);
  if (!NSEqualRects(f, frame_)) setFrame(f);
}

BOOL NSView::isDescendantOf(const NSView* view) const {
  for (const NSView* v = this; v; v = v->superview_) {
    if (v == view) return YES;
  }
  return NO;
}

void NSView::addSubviewImp(NSView* view) {
  if (!view) return;
  if (isDescendantOf(view)) {
    NSException::raise("NSInvalidArgumentException", "-[NSView addSubview:]: %p would become its own ancestor",
                       static_cast<void*>(view));
  }
  view->retain();
  view->removeFromSuperview();
  subviews_.push_back(view);
  view->superview_ = this;
  view->setNextResponder(this);
  view->setWindow(window_);
}

void NSView::removeFromSuperview() {
  NSView* parent = superview_;
  if (!parent) return;
  if (window_) window_->forgetFirstResponderIn(this);
  parent->subviews_.erase(std::remove(parent->subviews_.begin(), parent->subviews_.end(), this),
                          parent->subviews_.end());
  superview_ = nil;
  setNextResponder(nil);
  setWindow(nil);
  parent->setNeedsDisplay(YES);
  release();
}

void NSView::setWindow(NSWindow* window) {
  window_ = window;
  if (window && needsDisplay_) window->setViewsNeedDisplay(YES);
  for (NSView* child : subviews_) child->setWindow(window);
}

void NSView::addTrackingAreaImp(NSTrackingArea* area) {
  if (!area) return;
  if (std::find(trackingAreas_.begin(), trackingAreas_.end(), area) != trackingAreas_.end()) return;
  if (NSView* installed = qlx_trackingAreaBookkeeping(area).view) installed->removeTrackingArea(area);
  trackingAreas_.push_back(objc_retain(area));
  qlx_trackingAreaBookkeeping(area).view = this;
}

void NSView::removeTrackingAreaImp(NSTrackingArea* area) {
  auto found = std::find(trackingAreas_.begin(), trackingAreas_.end(), area);
  if (found == trackingAreas_.end()) return;
  trackingAreas_.erase(found);
  qlx_trackingAreaBookkeeping(area).view = nil;
  area->release();
}

NSPoint NSView::originInWindow() const {
  NSPoint origin{};
  for (const NSView* v = this; v; v = v->superview_) {
    origin.x += v->frame_.origin.x;
    origin.y += v->frame_.origin.y;
  }
  return origin;
}

NSPoint NSView::convertPointToView(NSPoint point, const NSView* view) const {
  NSPoint mine = originInWindow();
  NSPoint theirs = view ? view->originInWindow() : NSZeroPoint;
  return NSMakePoint(point.x + mine.x - theirs.x, point.y + mine.y - theirs.y);
}

NSPoint NSView::convertPointFromView(NSPoint point, const NSView* view) const {
  NSPoint mine = originInWindow();
  NSPoint theirs = view ? view->originInWindow() : NSZeroPoint;
  return NSMakePoint(point.x + theirs.x - mine.x, point.y + theirs.y - mine.y);
}

NSRect NSView::convertRectToView(NSRect rect, const NSView* view) const {
  return NSRect{convertPointToView(rect.origin, view), rect.size};
}

NSRect NSView::convertRectFromView(NSRect rect, const NSView* view) const {
  return NSRect{convertPointFromView(rect.origin, view), rect.size};
}

NSRect NSView::visibleRect() const {
  NSRect visible = convertRectToView(bounds(), nil);
  for (const NSView* v = superview_; v; v = v->superview_) {
    visible = NSIntersectionRect(visible, v->convertRectToView(v->bounds(), nil));
  }
  return convertRectFromView(visible, nil);
}

NSView* NSView::hitTestImp(NSPoint pointInSuperview) {
  if (!NSPointInRect(pointInSuperview, frame_)) return nil;
  NSPoint local = NSMakePoint(pointInSuperview.x - frame_.origin.x, pointInSuperview.y - frame_.origin.y);
  // The last subview is drawn last, so it is the one in front.
  for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
    if (NSView* hit = (*it)->hitTest(local)) return hit;
  }
  return this;
}

void NSView::setNeedsDisplayImp(BOOL flag) {
  needsDisplay_ = flag;
  if (flag && window_) window_->setViewsNeedDisplay(YES);
}

void NSView::setNeedsDisplayInRect(NSRect) { setNeedsDisplay(YES); }

void NSView::display() {
  if (window_) window_->display();
}

void NSView::displayIfNeeded() {
  if (window_) window_->displayIfNeeded();
}

NSMenu* NSView::menuForEventImp(NSEvent*) { return menu_; }

void NSView::setMenu(NSMenu* menu) {
  objc_retain(menu);
  objc_release(menu_);
  menu_ = menu;
}

void NSView::rightMouseDownImp(NSEvent* event) {
  if (NSMenu* menu = menuForEvent(event)) {
    NSMenu::popUpContextMenu(menu, event, this);
    return;
  }
  sendSuper<void>(NSResponder::class_(), OBJC_SEL("rightMouseDown:"), event);
}

void NSView::dealloc() {
  WindowServer::shared().forgetView(this);
  if (window_) window_->forgetFirstResponderIn(this);
  for (NSTrackingArea* area : trackingAreas_) {
    qlx_trackingAreaBookkeeping(area).view = nil;
    area->release();
  }
  trackingAreas_.clear();
  std::vector<NSView*> children;
  children.swap(subviews_);
  for (NSView* child : children) {
    child->superview_ = nil;
    child->setNextResponder(nil);
    child->setWindow(nil);
    child->release();
  }
  objc_release(menu_);
  menu_ = nil;
  NSResponder::dealloc();
}
