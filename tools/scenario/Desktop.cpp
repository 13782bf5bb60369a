#include "tools/scenario/Desktop.h"

#include <gd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>

#include "platform/appkit/NSGraphicsContext.h"
#include "platform/appkit/NSScreen.h"
#include "platform/appkit/NSView.h"
#include "platform/appkit/NSWindow.h"
#include "platform/testing/WindowServerControl.h"

namespace {

// The desktop's window level: the lowest level but 20, below every window of a program.
constexpr NSWindowLevel kDesktopWindowLevel = std::numeric_limits<int32_t>::min() + 20;

class DesktopPictureView : public NSView {
 public:
  OBJC_CLASS_INTERFACE(DesktopPictureView)
  // Keeps its own reference to the image.
  DesktopPictureView* initWithImage(NSRect frame, CGImageRef image) {
    initWithFrame(frame);
    image_ = CGImageRetain(image);
    return this;
  }
  NSView* hitTest(NSPoint) { return nil; }
  BOOL isOpaque() { return YES; }
  void drawRect(NSRect) {
    NSGraphicsContext* current = NSGraphicsContext::currentContext();
    if (current && image_) CGContextDrawImage(current->CGContext(), bounds(), image_);
  }
  void dealloc() {
    CGImageRelease(image_);
    NSView::dealloc();
  }

 protected:
  DesktopPictureView() = default;

 private:
  CGImageRef image_ = nullptr;
};

OBJC_CLASS_IMPLEMENTATION(DesktopPictureView, NSView, OBJC_METHOD(DesktopPictureView, "hitTest:", hitTest),
                          OBJC_METHOD(DesktopPictureView, "isOpaque", isOpaque),
                          OBJC_METHOD(DesktopPictureView, "drawRect:", drawRect))

// The PNG file as an opaque image (+1), or null.
CGImageRef readOpaqueImage(const std::string& path, std::string& error) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    error = "cannot read " + path + ": " + std::strerror(errno);
    return nullptr;
  }
  gdImagePtr png = gdImageCreateFromPng(file);
  std::fclose(file);
  if (!png) {
    error = "the picture does not load: " + path + " is not a PNG file";
    return nullptr;
  }
  if (!png->trueColor) gdImagePaletteToTrueColor(png);
  int width = gdImageSX(png), height = gdImageSY(png);
  CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
  CGContextRef context = CGBitmapContextCreate(nullptr, width, height, 8, 0, space, kCGImageAlphaNoneSkipFirst);
  CGColorSpaceRelease(space);
  CGImageRef image = nullptr;
  if (context) {
    auto* bytes = static_cast<uint8_t*>(CGBitmapContextGetData(context));
    size_t stride = CGBitmapContextGetBytesPerRow(context);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        int c = png->tpixels[y][x];
        uint8_t* p = bytes + y * stride + 4 * x;  // padding, red, green, blue
        p[0] = 255;
        p[1] = static_cast<uint8_t>(gdTrueColorGetRed(c));
        p[2] = static_cast<uint8_t>(gdTrueColorGetGreen(c));
        p[3] = static_cast<uint8_t>(gdTrueColorGetBlue(c));
      }
    }
    image = CGBitmapContextCreateImage(context);
    CGContextRelease(context);
  }
  gdImageDestroy(png);
  if (!image) error = "the picture does not load: " + path + " is too large";
  return image;
}

}  // namespace

namespace scenario {

std::vector<NSWindow*> makeDesktopPictureWindows(const std::string& pngPath, std::string& error) {
  std::vector<NSWindow*> windows;
  CGImageRef image = readOpaqueImage(pngPath, error);
  if (!image) return windows;
  for (NSScreen* screen : platform_testing::windowServer().screens()) {
    NSRect frame = screen->frame();
    NSWindow* window =
        NSWindow::alloc()->initWithContentRect(frame, NSWindowStyleMaskBorderless, NSBackingStoreBuffered, NO);
    if (!window) continue;
    window->setReleasedWhenClosed(NO);
    window->setLevel(kDesktopWindowLevel);
    window->setOpaque(YES);
    window->setIgnoresMouseEvents(YES);
    DesktopPictureView* view =
        DesktopPictureView::alloc()->initWithImage(NSMakeRect(0, 0, frame.size.width, frame.size.height), image);
    window->contentView()->addSubview(view);
    view->release();
    window->orderFront(nil);
    windows.push_back(window);
  }
  CGImageRelease(image);
  return windows;
}

}  // namespace scenario
