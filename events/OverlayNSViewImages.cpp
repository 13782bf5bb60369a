// The view's ownership of the image it paints. Setting and painting the images belong to the
// drawing unit; this file only releases what the view holds.
#include "events/OverlayNSView.h"
#include "platform/appkit/NSImage.h"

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
