// The one image the view paints, an NSImage or a Core Graphics image, and the view's ownership
// of it.
#include <AppKit/AppKit.h>

#include "cocoa/OverlayNSView.h"

NSImage* OverlayNSView::currentNSImageImp() const { return fields().currentNSImage; }
CGImageRef OverlayNSView::currentCGImageImp() const { return fields().currentCGImage; }

// The new image is retained before the old one goes, so setting the current image again keeps
// it alive.
void OverlayNSView::setNSImageImp(NSImage* image) {
  objc_retain(image);
  clearImages();
  ivars().currentNSImage = image;
}

void OverlayNSView::setCGImageImp(CGImageRef image) {
  if (image) CGImageRetain(image);
  clearImages();
  ivars().currentCGImage = image;
}

void OverlayNSView::clearImagesImp() {
  if (ivars().currentCGImage) {
    CGImageRelease(ivars().currentCGImage);
    ivars().currentCGImage = nullptr;
  }
  if (ivars().currentNSImage) {
    ivars().currentNSImage->release();
    ivars().currentNSImage = nil;
  }
}
