#include "platform/appkit/NSWindow.h"

#include <cmath>

#include "platform/appkit/AppKitPrivate.h"
#include "platform/appkit/NSColor.h"
#include "platform/appkit/NSGraphicsContext.h"
#include "platform/appkit/NSView.h"
#include "platform/appkit/WindowServer.h"

OBJC_FRAMEWORK_CLASS_IMPLEMENTATION(
    NSWindow, NSResponder,
    OBJC_CLASS_METHOD(NSWindow, "contentRectForFrameRect:styleMask:", contentRectForFrameRectImp),
    OBJC_CLASS_METHOD(NSWindow, "frameRectForContentRect:styleMask:", frameRectForContentRectImp),
    OBJC_METHOD(NSWindow, "display", displayImp), OBJC_METHOD(NSWindow, "frame", frameImp),
    OBJC_METHOD(NSWindow, "hasShadow", hasShadowImp),
    OBJC_METHOD(NSWindow, "ignoresMouseEvents", ignoresMouseEventsImp),
    OBJC_METHOD(NSWindow, "initWithContentRect:styleMask:backing:defer:", initWithContentRectImp),
    OBJC_METHOD(NSWindow, "invalidateShadow", invalidateShadowImp), OBJC_METHOD(NSWindow, "isVisible", isVisibleImp),
    OBJC_METHOD(NSWindow, "makeKeyAndOrderFront:", makeKeyAndOrderFrontImp),
    OBJC_METHOD(NSWindow, "orderFront:", orderFrontImp), OBJC_METHOD(NSWindow, "orderOut:", orderOutImp),
    OBJC_METHOD(NSWindow, "performWindowDragWithEvent:", performWindowDragWithEventImp),
    OBJC_METHOD(NSWindow, "setAlphaValue:", setAlphaValueImp),
    OBJC_METHOD(NSWindow, "setBackgroundColor:", setBackgroundColorImp),
    OBJC_METHOD(NSWindow, "setHasShadow:", setHasShadowImp),
    OBJC_METHOD(NSWindow, "setIgnoresMouseEvents:", setIgnoresMouseEventsImp),
    OBJC_METHOD(NSWindow, "setLevel:", setLevelImp),
    OBJC_METHOD(NSWindow, "setMovableByWindowBackground:", setMovableByWindowBackgroundImp),
    OBJC_METHOD(NSWindow, "setTitle:", setTitleImp), OBJC_METHOD(NSWindow, "title", titleImp),
    OBJC_METHOD(NSWindow, "windowNumber", windowNumberImp), OBJC_METHOD(NSWindow, "setFrame:display:", setFrameImp),
    OBJC_METHOD(NSWindow, "isOpaque", isOpaqueImp),
    OBJC_METHOD(NSWindow, "acceptsMouseMovedEvents", acceptsMouseMovedEventsImp),
    OBJC_METHOD(NSWindow, "canBecomeKeyWindow", canBecomeKeyWindowImp),
    OBJC_METHOD(NSWindow, "becomeKeyWindow", becomeKeyWindowImp),
    OBJC_METHOD(NSWindow, "resignKeyWindow", resignKeyWindowImp),
    OBJC_METHOD(NSWindow, "makeFirstResponder:", makeFirstResponderImp),
    OBJC_METHOD(NSWindow, "isReleasedWhenClosed", isReleasedWhenClosedImp),
    OBJC_METHOD(NSWindow, "worksWhenModal", worksWhenModalImp))

NSWindow* NSWindow::initWithContentRectImp(NSRect contentRect, NSWindowStyleMask style, NSBackingStoreType backing,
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

NSRect NSWindow::frameRectForContentRectImp(NSRect contentRect, NSWindowStyleMask style) {
  NSRect frame = contentRect;
  if (style & NSWindowStyleMaskTitled) frame.size.height += kTitleBarHeight;
  return frame;
}

NSRect NSWindow::contentRectForFrameRectImp(NSRect frameRect, NSWindowStyleMask style) {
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
NSRect NSWindow::frameImp() const {
  WindowServer::shared().raiseIfFailing("frame");
  return frame_;
}

void NSWindow::setAlphaValueImp(double alpha) {
  WindowServer::shared().raiseIfFailing("setAlphaValue:");
  alphaValue_ = alpha;
}

BOOL NSWindow::hasShadowImp() const {
  WindowServer::shared().raiseIfFailing("hasShadow");
  return hasShadow_;
}

void NSWindow::setHasShadowImp(BOOL flag) {
  WindowServer::shared().raiseIfFailing("setHasShadow:");
  hasShadow_ = flag;
}

void NSWindow::invalidateShadowImp() {
  WindowServer::shared().raiseIfFailing("invalidateShadow");
  ++invalidateShadowCount_;
}

NSString* NSWindow::titleImp() const {
  WindowServer::shared().raiseIfFailing("title");
  return title_;
}

NSInteger NSWindow::windowNumberImp() const {
  WindowServer::shared().raiseIfFailing("windowNumber");
  return windowNumber_;
}

BOOL NSWindow::ignoresMouseEventsImp() const {
  WindowServer::shared().raiseIfFailing("ignoresMouseEvents");
  return ignoresMouseEvents_;
}

void NSWindow::setIgnoresMouseEventsImp(BOOL flag) {
  WindowServer::shared().raiseIfFailing("setIgnoresMouseEvents:");
  ignoresMouseEvents_ = flag;
  ignoresMouseEventsWasSet_ = true;
}

void NSWindow::setMovableByWindowBackgroundImp(BOOL flag) {
  WindowServer::shared().raiseIfFailing("setMovableByWindowBackground:");
  movableByWindowBackground_ = flag;
}

void NSWindow::setFrameOrigin(NSPoint origin) { setFrame(NSRect{origin, frame_.size}, NO); }

void NSWindow::setLevelImp(NSWindowLevel level) {
  level_ = level;
  WindowServer::shared().windowLevelChanged(this);
}

void NSWindow::setBackgroundColorImp(NSColor* color) {
  objc_retain(color);
  objc_release(backgroundColor_);
  backgroundColor_ = color;
  viewsNeedDisplay_ = YES;
}

void NSWindow::setTitleImp(NSString* title) {
  WindowServer::shared().raiseIfFailing("setTitle:");
  NSString* next = qlx_retainedOrEmpty(title);
  objc_release(title_);
  title_ = next;
}

void NSWindow::orderFrontImp(NSObject*) {
  WindowServer& server = WindowServer::shared();
  server.raiseIfFailing("orderFront:");
  if (windowNumber_ <= 0) windowNumber_ = server.nextWindowNumber();
  server.orderWindowFront(this);
}

void NSWindow::orderOutImp(NSObject*) {
  WindowServer::shared().raiseIfFailing("orderOut:");
  WindowServer::shared().orderWindowOut(this);
}

void NSWindow::makeKeyAndOrderFrontImp(NSObject* sender) {
  orderFront(sender);
  makeKeyWindow();
}

void NSWindow::makeKeyWindow() { WindowServer::shared().makeWindowKey(this); }

BOOL NSWindow::isVisibleImp() const {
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

void NSWindow::performWindowDragWithEventImp(NSEvent* event) { WindowServer::shared().beginWindowDrag(this, event); }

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
