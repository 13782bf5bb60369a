// The one image the view paints, an NSImage or a Core Graphics image, and the view's ownership
// of it.
#include <AppKit/AppKit.h>

#include "events/OverlayNSView.h"

// The new image is retained before the old one goes, so setting the current image again keeps
// it alive.
void OverlayNSView::setNSImage(NSImage* image) {
  objc_retain(image);
  clearImages();
  currentNSImage_ = image;
}

void OverlayNSView::setCGImage(CGImageRef image) {
  if (image) CGImageRetain(image);
  clearImages();
  currentCGImage_ = image;
}

void OverlayNSView::clearImages() {
  if (currentCGImage_) {
    CGImageRelease(currentCGImage_);
    currentCGImage_ = nullptr;
  }
  if (currentNSImage_) {
    currentNSImage_->release();
    currentNSImage_ = nil;
  }
}
