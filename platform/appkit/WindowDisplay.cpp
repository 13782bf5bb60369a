// Drawing a window into its backing store: a premultiplied 32-bit bitmap context of the frame's
// size in pixels (one point one pixel), cleared and filled with the background colour, then
// every view drawn through drawRect: with the window's graphics context current, the origin
// moved to the view's corner and the drawing clipped to the view (and its superviews).
#include <cmath>

#include "platform/appkit/AppKitPrivate.h"
#include "platform/appkit/NSColor.h"
#include "platform/appkit/NSGraphicsContext.h"
#include "platform/appkit/NSView.h"
#include "platform/appkit/NSWindow.h"
#include "platform/appkit/WindowServer.h"
#include "platform/coregraphics/CGBitmapContextReading.h"

namespace {

// Keeps a Core Graphics state pushed, and pops it again however the scope is left.
class GStateScope {
 public:
  explicit GStateScope(CGContextRef context) : context_(context) { CGContextSaveGState(context_); }
  ~GStateScope() { CGContextRestoreGState(context_); }
  GStateScope(const GStateScope&) = delete;
  GStateScope& operator=(const GStateScope&) = delete;

 private:
  CGContextRef context_;
};

// Makes a context current for the scope and puts the previous one back afterwards.
class CurrentContextScope {
 public:
  explicit CurrentContextScope(NSGraphicsContext* context)
      : previous_(objc_retain(NSGraphicsContext::currentContext())) {
    NSGraphicsContext::setCurrentContext(context);
  }
  ~CurrentContextScope() {
    NSGraphicsContext::setCurrentContext(previous_);
    objc_release(previous_);
  }
  CurrentContextScope(const CurrentContextScope&) = delete;
  CurrentContextScope& operator=(const CurrentContextScope&) = delete;

 private:
  NSGraphicsContext* previous_;
};

// Frames are at most NSWindow::kLargestExtent points either way, so the store is too.
size_t pixelExtent(double points) {
  if (!(points > 0)) return 0;
  return static_cast<size_t>(std::ceil(std::fmin(points, NSWindow::kLargestExtent)));
}

}  // namespace

namespace {

void ensureBackingStore(WindowState& state) {
  if (state.graphicsContext) return;
  size_t width = pixelExtent(state.frame.size.width), height = pixelExtent(state.frame.size.height);
  if (!width || !height) return;
  CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
  CGContextRef context = CGBitmapContextCreate(nullptr, width, height, 8, 0, space, kBackingStoreBitmapInfo);
  CGColorSpaceRelease(space);
  if (!context) return;
  state.graphicsContext = NSGraphicsContext::alloc()->initWithCGContext(context, NO);
  CGContextRelease(context);
}

}  // namespace

void qlx_windowReleaseBackingStore(WindowState& state) {
  objc_release(state.graphicsContext);
  state.graphicsContext = nil;
}

uint8_t qlx_windowBackingStoreAlphaAt(const WindowState& state, NSPoint locationInWindow) {
  CGContextRef cg = state.graphicsContext ? state.graphicsContext->CGContext() : nullptr;
  if (!cg) return 0;
  // Every pointer event asks: the store is read in one call, not through a call per field.
  const CGBitmapContextPixels store = CGBitmapContextPixelsForReading(cg);
  double column = std::floor(locationInWindow.x), rowFromBottom = std::floor(locationInWindow.y);
  if (!(column >= 0 && column < static_cast<double>(store.width) && rowFromBottom >= 0 &&
        rowFromBottom < static_cast<double>(store.height)))
    return 0;
  // The store's rows run from the top down; alpha is the high byte of the little-endian word.
  size_t row = store.height - 1 - static_cast<size_t>(rowFromBottom);
  const uint8_t* bytes = static_cast<const uint8_t*>(store.data);
  return bytes[row * store.bytesPerRow + static_cast<size_t>(column) * 4 + 3];
}

void qlx_windowDisplay(NSWindow* window) {
  WindowServer::shared().raiseIfFailing("display");
  WindowState& state = qlx_windowState(window);
  state.viewsNeedDisplay = NO;
  ensureBackingStore(state);
  if (!state.graphicsContext) return;
  RetainScope<NSWindow> keep(window);
  CGContextRef cg = state.graphicsContext->CGContext();
  NSRect whole = NSMakeRect(0, 0, static_cast<double>(CGBitmapContextGetWidth(cg)),
                            static_cast<double>(CGBitmapContextGetHeight(cg)));
  {
    GStateScope gstate(cg);
    // A copy of the background over the whole store replaces every pixel: clearing first would
    // change nothing.
    if (NSColor* background = state.backgroundColor) {
      CGContextSetBlendMode(cg, kCGBlendModeCopy);
      CGContextSetRGBFillColor(cg, background->redComponent(), background->greenComponent(),
                               background->blueComponent(), background->alphaComponent());
      CGContextFillRect(cg, whole);
    } else {
      CGContextClearRect(cg, whole);
    }
  }
  CurrentContextScope current(state.graphicsContext);
  if (state.contentView) qlx_viewDrawHierarchy(state.contentView, whole);
}

void qlx_viewDrawHierarchy(NSView* view, NSRect clipInWindow) {
  ViewState& state = qlx_viewState(view);
  NSWindow* window = state.window;
  NSGraphicsContext* context = window ? qlx_windowState(window).graphicsContext : nil;
  if (!context) return;
  NSPoint origin = qlx_viewOriginInWindow(view);
  NSRect clip = NSIntersectionRect(clipInWindow, NSRect{origin, state.frame.size});
  state.needsDisplay = NO;
  if (NSIsEmptyRect(clip)) return;
  CGContextRef cg = context->CGContext();
  RetainScope<NSView> keep(view);
  {
    GStateScope gstate(cg);
    CGContextTranslateCTM(cg, origin.x, origin.y);
    NSRect dirty = NSOffsetRect(clip, -origin.x, -origin.y);
    CGContextClipToRect(cg, dirty);
    view->drawRect(dirty);
  }
  RetainAllScope<NSView> children(qlx_viewState(view).subviews);
  for (NSView* child : children.objects()) {
    if (qlx_viewState(child).superview == view) qlx_viewDrawHierarchy(child, clip);
  }
}
