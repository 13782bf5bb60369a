// The view's ownership of the image it paints. Setting and painting the images belong to the
// drawing unit; this file only releases what the view holds.
#include "events/OverlayNSView.h"

void OverlayNSView::clearImages() {
  if (currentCGImage_) {
    CGImageRelease(currentCGImage_);
    currentCGImage_ = nullptr;
  }
}
