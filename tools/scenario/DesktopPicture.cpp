/*
 * Reads a PNG file once into an opaque Core Graphics image and shows it on the screens in
 * borderless windows at the desktop's level. The drawing is done by a view class made at run time,
 * whose instances keep the image in a state attached through kDesktopPicture. Each view retains
 * the image and gives it back in its dealloc, so the loader's reference can go as soon as the
 * windows are made.
 */
#include "tools/scenario/DesktopPicture.h"

#include <gd.h>

#include <limits>

#include "platform/appkit/NSGraphicsContext.h"
#include "platform/appkit/NSScreen.h"
#include "platform/appkit/NSView.h"
#include "platform/appkit/NSWindow.h"
#include "platform/objc/NSObjectPrivate.h"
#include "platform/testing/WindowServerControl.h"
#include "tools/scenario/PngFile.h"

using runtime_class::Function;

namespace {

// The desktop's window level: the lowest level but 20, below every window of a program.
constexpr NSWindowLevel kDesktopWindowLevel = std::numeric_limits<int32_t>::min() + 20;

// The desktop picture's view, a subclass of NSView made at run time: it draws its image over
// its bounds, is opaque and takes no events.
struct DesktopPictureState {
  CGImageRef image = nullptr;  // owned
};
// Constant-initialised, so it does not depend on the order of other static initialisers. build()
// sets up a view's state and destroy() ends it.
constinit const IvarState<DesktopPictureState> kDesktopPicture("DesktopPictureView");

// A nil answer to hitTest: tells AppKit that neither this view nor a subview lies under the point.
NSView* takeNoEvents(id, SEL, NSPoint) { return nil; }
// An opaque view promises to fill its bounds, which holds here because the image has no alpha and
// is drawn over all of them.
BOOL answerYes(id, SEL) { return YES; }

// Ignores the dirty rectangle and draws the whole image, stretched to the bounds without keeping
// its proportions.
void drawPicture(id self, SEL, NSRect) {
  NSGraphicsContext* current = NSGraphicsContext::currentContext();
  CGImageRef image = kDesktopPicture.of(self).image;
  if (current && image) CGContextDrawImage(current->CGContext(), static_cast<NSView*>(self)->bounds(), image);
}

// The image goes before the state that points to it, and NSView's dealloc comes last because it
// frees the object.
void deallocPicture(id self, SEL) {
  CGImageRelease(kDesktopPicture.of(self).image);
  kDesktopPicture.destroy(self);
  objc::sendSuper<void>(NSView::class_(), self, OBJC_SEL("dealloc"));
}

Class desktopPictureViewClass() {
  // Made once, on the first call: a class name can be registered with the runtime a single time.
  static const Class cls = kDesktopPicture.makeClass(
      NSView::class_(), {Function<&takeNoEvents>("hitTest:"), Function<&answerYes>("isOpaque"),
                         Function<&drawPicture>("drawRect:"), Function<&deallocPicture>("dealloc")});
  return cls;
}

// A new view (+1) keeping its own reference to the image.
NSView* newDesktopPictureView(NSRect frame, CGImageRef image) {
  // alloc is sent to the run-time class, as NSView's own alloc would make a plain NSView.
  auto* view = static_cast<NSView*>(objc::sendClass<id>(desktopPictureViewClass(), OBJC_SEL("alloc")));
  if (!view->initWithFrame(frame)) return nil;
  kDesktopPicture.build(view).image = CGImageRetain(image);
  return view;
}

// The PNG file as an opaque image (+1), or null. It is at most as large as the largest screen.
CGImageRef readOpaqueImage(const std::string& path, std::string& error) {
  scenario::GDImage read = scenario::readPNG({path, "a desktop picture", 8192}, error);
  if (!read) return nullptr;
  gdImagePtr png = read.get();
  // A palette image has no tpixels rows, which the loop below reads.
  if (!png->trueColor) gdImagePaletteToTrueColor(png);
  int width = gdImageSX(png), height = gdImageSY(png);
  CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
  // With null memory and 0 bytes per row Core Graphics allocates the bitmap and picks the stride,
  // which may include padding and so is asked for below.
  CGContextRef context = CGBitmapContextCreate(nullptr, width, height, 8, 0, space, kCGImageAlphaNoneSkipFirst);
  CGColorSpaceRelease(space);
  CGImageRef image = nullptr;
  if (context) {
    auto* bytes = static_cast<uint8_t*>(CGBitmapContextGetData(context));
    size_t stride = CGBitmapContextGetBytesPerRow(context);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        // The alpha gd keeps in the pixel is dropped: a transparent pixel shows its stored colour.
        int c = png->tpixels[y][x];
        uint8_t* p = bytes + y * stride + 4 * x;  // padding, red, green, blue
        p[0] = 255;
        p[1] = static_cast<uint8_t>(gdTrueColorGetRed(c));
        p[2] = static_cast<uint8_t>(gdTrueColorGetGreen(c));
        p[3] = static_cast<uint8_t>(gdTrueColorGetBlue(c));
      }
    }
    // The image keeps its content independently of the context, which can then be released.
    image = CGBitmapContextCreateImage(context);
    CGContextRelease(context);
  }
  // Reached with a null image when either the context or the image could not be made.
  if (!image)
    error = "the picture does not load: " + path + " (" + std::to_string(width) + " x " + std::to_string(height) +
            "): out of memory for the desktop's image of it";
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
    // The view's frame is in the window's coordinates, so it starts at (0, 0) even for a screen
    // whose frame starts at x = 800.
    NSView* view = newDesktopPictureView(NSMakeRect(0, 0, frame.size.width, frame.size.height), image);
    window->contentView()->addSubview(view);
    // The content view retains its subview, so the reference from alloc is given up here.
    objc_release(view);
    // Shows the window without making it key, so the keyboard focus stays where it was.
    window->orderFront(nil);
    windows.push_back(window);
  }
  CGImageRelease(image);
  return windows;
}

}  // namespace scenario
