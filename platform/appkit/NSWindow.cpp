#include "platform/appkit/NSWindow.h"

#include <cmath>

#include "platform/appkit/AppKitPrivate.h"
#include "platform/appkit/NSColor.h"
#include "platform/appkit/NSGraphicsContext.h"
#include "platform/appkit/NSView.h"
#include "platform/appkit/WindowServer.h"

OBJC_CLASS_IMPLEMENTATION(NSWindow, NSResponder, OBJC_METHOD(NSWindow, "setFrame:display:", setFrameImp),
                          OBJC_METHOD(NSWindow, "isOpaque", isOpaqueImp),
                          OBJC_METHOD(NSWindow, "acceptsMouseMovedEvents", acceptsMouseMovedEventsImp),
                          OBJC_METHOD(NSWindow, "canBecomeKeyWindow", canBecomeKeyWindowImp),
                          OBJC_METHOD(NSWindow, "becomeKeyWindow", becomeKeyWindowImp),
                          OBJC_METHOD(NSWindow, "resignKeyWindow", resignKeyWindowImp),
                          OBJC_METHOD(NSWindow, "makeFirstResponder:", makeFirstResponderImp),
                          OBJC_METHOD(NSWindow, "isReleasedWhenClosed", isReleasedWhenClosedImp),
                          OBJC_METHOD(NSWindow, "worksWhenModal", worksWhenModalImp))

NSWindow* NSWindow::initWithContentRect(NSRect contentRect, NSWindowStyleMask style, NSBackingStoreType backing,
                                        BOOL defer) {
  WindowServer& server = WindowServer::shared();
  if (server.consumeWindowCreationFailure()) {
    release();
    return nil;
  }
  styleMask_ = style;
  backing_ = backing;
  frame_ = frameRectForContentRect(contentRect, style);
  // Borderless windows start without a shadow and cannot become key; titled ones have both.
  hasShadow_ = style != NSWindowStyleMaskBorderless;
  backgroundColor_ = objc_retain(NSColor::windowBackgroundColor());
  title_ = qlx_retainedOrEmpty(nil);
  if (!defer) windowNumber_ = server.nextWindowNumber();
  contentView_ = NSView::alloc()->initWithFrame(NSMakeRect(0, 0, contentRect.size.width, contentRect.size.height));
  contentView_->setAutoresizingMask(NSViewWidthSizable | NSViewHeightSizable);
  contentView_->setNextResponder(this);
  contentView_->setWindow(this);
  server.registerWindow(this);
  registered_ = true;
  return this;
}

NSRect NSWindow::frameRectForContentRect(NSRect contentRect, NSWindowStyleMask style) {
  NSRect frame = contentRect;
  if (style & NSWindowStyleMaskTitled) frame.size.height += kTitleBarHeight;
  return frame;
}

NSRect NSWindow::contentRectForFrameRect(NSRect frameRect, NSWindowStyleMask style) {
  NSRect content = frameRect;
  if (style & NSWindowStyleMaskTitled) content.size.height = std::fmax(0.0, content.size.height - kTitleBarHeight);
  return content;
}

void NSWindow::layoutContentView() {
  if (!contentView_) return;
  NSRect content = contentRectForFrameRect(frame_);
  contentView_->setFrame(NSMakeRect(0, 0, content.size.width, content.size.height));
}

void NSWindow::setFrameImp(NSRect frame, BOOL display) {
  WindowServer::shared().raiseIfFailing("setFrame:display:");
  NSSize oldSize = frame_.size;
  frame_ = frame;
  if (!NSEqualSizes(oldSize, frame.size)) {
    releaseBackingStore();
    layoutContentView();
    viewsNeedDisplay_ = YES;
  }
  if (display) this->display();
}

// Messages that a test can make fail (WindowServer::failNextMessages) check first.
NSRect NSWindow::frame() const {
  WindowServer::shared().raiseIfFailing("frame");
  return frame_;
}

void NSWindow::setAlphaValue(double alpha) {
  WindowServer::shared().raiseIfFailing("setAlphaValue:");
  alphaValue_ = alpha;
}

BOOL NSWindow::hasShadow() const {
  WindowServer::shared().raiseIfFailing("hasShadow");
  return hasShadow_;
}

void NSWindow::setHasShadow(BOOL flag) {
  WindowServer::shared().raiseIfFailing("setHasShadow:");
  hasShadow_ = flag;
}

void NSWindow::invalidateShadow() {
  WindowServer::shared().raiseIfFailing("invalidateShadow");
  ++invalidateShadowCount_;
}

NSString* NSWindow::title() const {
  WindowServer::shared().raiseIfFailing("title");
  return title_;
}

NSInteger NSWindow::windowNumber() const {
  WindowServer::shared().raiseIfFailing("windowNumber");
  return windowNumber_;
}

BOOL NSWindow::ignoresMouseEvents() const {
  WindowServer::shared().raiseIfFailing("ignoresMouseEvents");
  return ignoresMouseEvents_;
}

void NSWindow::setIgnoresMouseEvents(BOOL flag) {
  WindowServer::shared().raiseIfFailing("setIgnoresMouseEvents:");
  ignoresMouseEvents_ = flag;
  ignoresMouseEventsWasSet_ = true;
}

void NSWindow::setMovableByWindowBackground(BOOL flag) {
  WindowServer::shared().raiseIfFailing("setMovableByWindowBackground:");
  movableByWindowBackground_ = flag;
}

void NSWindow::setFrameOrigin(NSPoint origin) { setFrame(NSRect{origin, frame_.size}, NO); }

void NSWindow::setLevel(NSWindowLevel level) {
  level_ = level;
  WindowServer::shared().windowLevelChanged(this);
}

void NSWindow::setBackgroundColor(NSColor* color) {
  objc_retain(color);
  objc_release(backgroundColor_);
  backgroundColor_ = color;
  viewsNeedDisplay_ = YES;
}

void NSWindow::setTitle(NSString* title) {
  WindowServer::shared().raiseIfFailing("setTitle:");
  NSString* next = qlx_retainedOrEmpty(title);
  objc_release(title_);
  title_ = next;
}

void NSWindow::orderFront(NSObject*) {
  WindowServer& server = WindowServer::shared();
  server.raiseIfFailing("orderFront:");
  if (windowNumber_ <= 0) windowNumber_ = server.nextWindowNumber();
  server.orderWindowFront(this);
}

void NSWindow::orderOut(NSObject*) {
  WindowServer::shared().raiseIfFailing("orderOut:");
  WindowServer::shared().orderWindowOut(this);
}

void NSWindow::makeKeyAndOrderFront(NSObject* sender) {
  orderFront(sender);
  makeKeyWindow();
}

void NSWindow::makeKeyWindow() { WindowServer::shared().makeWindowKey(this); }

BOOL NSWindow::isVisible() const {
  WindowServer::shared().raiseIfFailing("isVisible");
  return WindowServer::shared().isWindowVisible(this) ? YES : NO;
}

BOOL NSWindow::isKeyWindow() const { return WindowServer::shared().keyWindow() == this ? YES : NO; }

BOOL NSWindow::canBecomeKeyWindowImp() {
  return (styleMask_ & (NSWindowStyleMaskTitled | NSWindowStyleMaskResizable)) ? YES : NO;
}

void NSWindow::becomeKeyWindowImp() {
  WindowServer::shared().postWindowNotification("NSWindowDidBecomeKeyNotification", this);
}

void NSWindow::resignKeyWindowImp() {
  WindowServer::shared().postWindowNotification("NSWindowDidResignKeyNotification", this);
}

BOOL NSWindow::makeFirstResponderImp(NSResponder* responder) {
  NSResponder* current = firstResponder();
  if (responder == current) return YES;
  if (!current->resignFirstResponder()) return NO;
  if (!responder) {
    firstResponder_ = nil;
    return YES;
  }
  // A responder that refuses leaves the window itself first responder, and the change counts
  // as made: only a current responder that will not resign makes the answer NO.
  if (!responder->acceptsFirstResponder() || !responder->becomeFirstResponder()) {
    firstResponder_ = nil;
    return YES;
  }
  firstResponder_ = responder == this ? nil : responder;
  return YES;
}

void NSWindow::forgetFirstResponderIn(NSView* view) {
  if (!firstResponder_ || !view) return;
  if (firstResponder_ == view) {
    firstResponder_ = nil;
    return;
  }
  if (firstResponder_->isKindOfClass(NSView::class_()) && static_cast<NSView*>(firstResponder_)->isDescendantOf(view)) {
    firstResponder_ = nil;
  }
}

void NSWindow::performWindowDragWithEvent(NSEvent* event) { WindowServer::shared().beginWindowDrag(this, event); }

void NSWindow::close() {
  WindowServer::shared().postWindowNotification("NSWindowWillCloseNotification", this);
  orderOut(nil);
  if (isReleasedWhenClosed()) release();
}

NSPoint NSWindow::convertPointToScreen(NSPoint point) const {
  return NSMakePoint(point.x + frame_.origin.x, point.y + frame_.origin.y);
}

NSPoint NSWindow::convertPointFromScreen(NSPoint point) const {
  return NSMakePoint(point.x - frame_.origin.x, point.y - frame_.origin.y);
}

NSRect NSWindow::convertRectToScreen(NSRect rect) const { return NSRect{convertPointToScreen(rect.origin), rect.size}; }

NSRect NSWindow::convertRectFromScreen(NSRect rect) const {
  return NSRect{convertPointFromScreen(rect.origin), rect.size};
}

void NSWindow::dealloc() {
  if (registered_) WindowServer::shared().unregisterWindow(this);
  registered_ = false;
  firstResponder_ = nil;
  if (contentView_) {
    contentView_->setWindow(nil);
    contentView_->setNextResponder(nil);
    contentView_->release();
    contentView_ = nil;
  }
  releaseBackingStore();
  objc_release(backgroundColor_);
  backgroundColor_ = nil;
  objc_release(title_);
  title_ = nil;
  NSResponder::dealloc();
}
