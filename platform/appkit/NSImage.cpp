/*
 * Keeps an image as a size and a list of retained representations, and draws the first of them
 * scaled into the current graphics context. lockFocus makes a bitmap of the image's size current
 * and copies the present picture into it; drawing goes there until unlockFocus turns the bitmap
 * into the sole representation. Both calls belong on the same thread, because the current context
 * is kept per thread.
 */
#include "platform/appkit/NSImage.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/appkit/AppKitPrivate.h"
#include "platform/appkit/NSBitmapImageRep.h"

using runtime_class::Function;

namespace {

struct ImageState {
  // Non-nil only while the image is focused; lockFocus and unlockFocus both test it.
  NSGraphicsContext* focusContext = nil;
  // May be nil during focus too, when the thread had no current context.
  NSGraphicsContext* contextBeforeFocus = nil;
  NSSize size{};
  // Each entry owns one reference, and no representation appears twice.
  std::vector<NSImageRep*> representations;
};

constinit const IvarState<ImageState> kState("NSImage");

id initWithSize(id self, SEL, NSSize size) {
  auto* image = static_cast<NSImage*>(self);
  if (NSImageInitFails(image->getClass())) {
    image->release();
    return nil;
  }
  kState.build(self).size = size;
  return self;
}

id initImage(id self, SEL) { return static_cast<NSImage*>(self)->initWithSize(NSZeroSize); }

NSSize size(id self, SEL) { return kState.of(self).size; }
void setSize(id self, SEL, NSSize size) { kState.of(self).size = size; }

void addRepresentation(id self, SEL, NSImageRep* rep) {
  std::vector<NSImageRep*>& reps = kState.of(self).representations;
  // Compared by pointer. Ignoring repeats keeps one reference per representation, which is what
  // removeRepresentation gives back.
  if (!rep || std::find(reps.begin(), reps.end(), rep) != reps.end()) return;
  reps.push_back(objc_retain(rep));
}

void removeRepresentation(id self, SEL, NSImageRep* rep) {
  std::vector<NSImageRep*>& reps = kState.of(self).representations;
  auto found = std::find(reps.begin(), reps.end(), rep);
  if (found == reps.end()) return;
  // Taken out of the list before the release, which may destroy it.
  reps.erase(found);
  rep->release();
}

id representations(id self, SEL) {
  const std::vector<NSImageRep*>& reps = kState.of(self).representations;
  // The array is built from a copy of the list, so later changes to the image do not show in it.
  std::vector<id> objects(reps.begin(), reps.end());
  return NSArray::arrayWithObjects(objects.data(), objects.size());
}

void drawInRect(id self, SEL, NSRect destination, NSRect source, NSCompositingOperation operation, double fraction) {
  const ImageState& state = kState.of(self);
  NSGraphicsContext* context = NSGraphicsContext::currentContext();
  CGContextRef cg = context ? context->CGContext() : nullptr;
  if (!cg || state.representations.empty() || NSIsEmptyRect(destination)) return;
  NSImageRep* rep = state.representations.front();
  CGImageRef image = rep->CGImage();
  if (!image) return;
  // The image's extent in points: its own size, or the representation's when it has none.
  NSSize extent = state.size.width > 0 && state.size.height > 0 ? state.size : rep->size();
  if (!(extent.width > 0 && extent.height > 0)) return;
  // An empty source means the whole image. This also keeps zero out of the divisions below.
  if (NSIsEmptyRect(source)) source = NSRect{NSZeroPoint, extent};
  // Draw the whole image scaled so that the source rectangle lands on the destination, and
  // clip to the destination.
  double kx = destination.size.width / source.size.width, ky = destination.size.height / source.size.height;
  // With an extent of 100x50, source (50,0,50,50) and destination (10,10,100,100), both scales are
  // 2 and the whole image goes to (-90,10,200,100). Its right half then covers x from 10 to 110,
  // and the clip hides the rest.
  NSRect whole = NSMakeRect(destination.origin.x - source.origin.x * kx, destination.origin.y - source.origin.y * ky,
                            extent.width * kx, extent.height * ky);
  CGContextSaveGState(cg);
  CGContextClipToRect(cg, destination);
  CGContextSetBlendMode(cg, qlx_blendModeForOperation(operation));
  CGContextSetAlpha(cg, std::clamp(fraction, 0.0, 1.0));
  CGContextDrawImage(cg, whole, image);
  CGContextRestoreGState(cg);
}

void lockFocus(id self, SEL) {
  ImageState& state = kState.of(self);
  // A repeated lockFocus does nothing, so a single unlockFocus ends the focus.
  if (state.focusContext) return;
  // Fractions round up, so a width of 10.2 gets 11 pixels. Negative sizes become 0 before the cast
  // to an unsigned type; no bitmap can be made for 0, and the image then stays unfocused.
  const size_t width = static_cast<size_t>(std::ceil(std::max(state.size.width, 0.0)));
  const size_t height = static_cast<size_t>(std::ceil(std::max(state.size.height, 0.0)));
  CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
  CGContextRef cg = CGBitmapContextCreate(nullptr, width, height, 8, 0, space, kBackingStoreBitmapInfo);
  CGColorSpaceRelease(space);
  if (!cg) return;
  state.focusContext = NSGraphicsContext::alloc()->initWithCGContext(cg, NO);
  // The wrapper holds its own reference, so the one from creation is given up.
  CGContextRelease(cg);
  // Retained because setCurrentContext releases the context it replaces.
  state.contextBeforeFocus = objc_retain(NSGraphicsContext::currentContext());
  NSGraphicsContext::setCurrentContext(state.focusContext);
  // Starts from the existing picture, so new drawing adds to it. With no representation yet this
  // draws nothing.
  static_cast<NSImage*>(self)->drawInRect(NSMakeRect(0, 0, static_cast<double>(width), static_cast<double>(height)),
                                          NSZeroRect, NSCompositingOperationCopy, 1.0);
}

void unlockFocus(id self, SEL) {
  ImageState& state = kState.of(self);
  if (!state.focusContext) return;
  NSGraphicsContext::setCurrentContext(state.contextBeforeFocus);
  objc_release(state.contextBeforeFocus);
  state.contextBeforeFocus = nil;
  // The picture must be taken before focusContext is released, since that may free the bitmap.
  CGImageRef drawn = CGBitmapContextCreateImage(state.focusContext->CGContext());
  state.focusContext->release();
  state.focusContext = nil;
  NSBitmapImageRep* rep = NSBitmapImageRep::alloc()->initWithCGImage(drawn);
  CGImageRelease(drawn);
  // On failure the earlier representations stay in place.
  if (!rep) return;
  for (NSImageRep* old : state.representations) old->release();
  // The reference from alloc passes to the list, so no retain is needed.
  state.representations.assign(1, rep);
}

void deallocImage(id self, SEL) {
  ImageState& state = kState.of(self);
  // Covers an image destroyed while still focused; otherwise both contexts are nil.
  objc_release(state.focusContext);
  objc_release(state.contextBeforeFocus);
  for (NSImageRep* rep : state.representations) rep->release();
  kState.destroy(self);
  objc::sendSuper<void>(NSObject::class_(), self, OBJC_SEL("dealloc"));
}

}  // namespace

// Registered with the other framework classes, after the root class.
__attribute__((constructor(102))) static void qlx_registerNSImage() {
  kState.makeClass(
      NSObject::class_(),
      {Function<&initWithSize>("initWithSize:"), Function<&initImage>("init"), Function<&size>("size"),
       Function<&setSize>("setSize:"), Function<&addRepresentation>("addRepresentation:"),
       Function<&removeRepresentation>("removeRepresentation:"), Function<&representations>("representations"),
       Function<&drawInRect>("drawInRect:fromRect:operation:fraction:"), Function<&lockFocus>("lockFocus"),
       Function<&unlockFocus>("unlockFocus"), Function<&deallocImage>("dealloc")});
}
