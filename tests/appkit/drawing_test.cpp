// Drawing: display cycles that draw views into the window's backing store with the window's
// context current, NSRectFill, NSColor, NSImage and NSBitmapImageRep.
#include <gmock/gmock.h>

#include <cstring>
#include <vector>

#include "platform/coregraphics/CGDataProviderCopy.h"
#include "platform/testing/CGPixels.h"
#include "tests/appkit/appkit_support.h"

namespace {

class AppKitDrawingTest : public AppKitTest {
 protected:
  // The backing store's pixel at (x, y) in window coordinates (y up).
  static CGPixelRGBA at(NSWindow* window, size_t x, size_t y) {
    // The context exists only once the window has drawn, so a test must display the window before
    // it reads pixels.
    CGContextRef cg = window->graphicsContext()->CGContext();
    // Bitmap rows count from the top, window y from the bottom: in a store 50 high, y 10 is row
    // 39.
    return CGBitmapContextGetPixel(cg, x, CGBitmapContextGetHeight(cg) - 1 - y);
  }
  // Compares exactly, without tolerance, and on premultiplied values: half-transparent red is 128,
  // 0, 0, 128.
  static bool is(CGPixelRGBA p, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    return p.r == r && p.g == g && p.b == b && p.a == a;
  }
};

TEST_F(AppKitDrawingTest, DisplayDrawsEachViewAtItsPlaceClippedToItsSuperview) {
  NSWindow* window = NSWindow::alloc()->initWithContentRect(NSMakeRect(0, 0, 100, 50), 0, NSBackingStoreBuffered, NO);
  // With a clear background, a pixel that no view painted reads as four zeros.
  window->setBackgroundColor(NSColor::clearColor());
  RecordingView* red = RecordingView::make(NSMakeRect(10, 10, 40, 30), "red", nullptr);
  RecordingView* blue = RecordingView::make(NSMakeRect(30, 20, 40, 40), "blue", nullptr);
  red->recording().fill = NSColor::redColor();
  blue->recording().fill = NSColor::blueColor();
  window->contentView()->addSubview(red);
  // Blue's origin is in red's coordinates, so in the window it starts at (40, 30) and would reach
  // (80, 70). Red ends at (50, 40), which leaves a visible square of 10 by 10.
  red->addSubview(blue);  // reaches past red's corner: clipped there
  // The backing store is made by the first drawing, not with the window.
  EXPECT_EQ(window->graphicsContext(), nullptr);
  window->display();
  ASSERT_NE(window->graphicsContext(), nullptr);
  EXPECT_TRUE(red->recording().contextWasCurrent);
  EXPECT_EQ(NSGraphicsContext::currentContext(), nullptr);  // put back after drawing
  EXPECT_TRUE(NSEqualRects(red->recording().lastDirtyRect, NSMakeRect(0, 0, 40, 30)));
  // The dirty rectangle is in the view's own coordinates and already cut to the visible part.
  EXPECT_TRUE(NSEqualRects(blue->recording().lastDirtyRect, NSMakeRect(0, 0, 10, 10)));
  // Probes sit on both sides of the clip: red's top edge is at y 40, so (45, 39) is blue and (45,
  // 41) stays clear.
  struct Probe {
    size_t x, y;
    uint8_t r, g, b, a;
  } probes[] = {
      {5, 5, 0, 0, 0, 0},                              // background: clear
      {10, 10, 255, 0, 0, 255},                        // red's corner
      {35, 35, 255, 0, 0, 255},                        // red left of blue
      {45, 35, 0, 0, 255, 255},                        // blue inside red
      {45, 39, 0, 0, 255, 255}, {45, 41, 0, 0, 0, 0},  // blue above red: clipped
      {55, 35, 0, 0, 0, 0},                            // blue right of red: clipped
  };
  for (const Probe& p : probes) {
    CGPixelRGBA px = at(window, p.x, p.y);
    EXPECT_TRUE(is(px, p.r, p.g, p.b, p.a))
        << p.x << "," << p.y << ": " << int(px.r) << " " << int(px.g) << " " << int(px.b) << " " << int(px.a);
  }
  window->release();
}

TEST_F(AppKitDrawingTest, DisplayCyclesDrawVisibleWindowsThatNeedIt) {
  NSWindow* window = NSWindow::alloc()->initWithContentRect(NSMakeRect(0, 0, 20, 20), 0, NSBackingStoreBuffered, NO);
  RecordingView* view = RecordingView::make(NSMakeRect(0, 0, 20, 20), "v", nullptr);
  window->contentView()->addSubview(view);
  // The new view needs display, but a cycle passes over windows that are not on screen.
  server().runDisplayCycle();
  EXPECT_EQ(view->recording().drawCount, 0);  // hidden
  window->orderFront(nil);
  EXPECT_EQ(view->recording().drawCount, 0);  // drawn in the next cycle, not while ordering
  server().runDisplayCycle();
  EXPECT_EQ(view->recording().drawCount, 1);
  // The previous cycle cleared the view's need for display, so this one leaves the count at 1.
  server().runDisplayCycle();
  EXPECT_EQ(view->recording().drawCount, 1);
  view->setNeedsDisplay(YES);
  // Marking a view also marks its window, which is where a cycle can tell that there is work.
  EXPECT_TRUE(window->viewsNeedDisplay());
  server().runDisplayCycle();
  EXPECT_EQ(view->recording().drawCount, 2);
  EXPECT_FALSE(view->needsDisplay());
  // Injected events end with a display cycle, like a turn of the event loop.
  view->setNeedsDisplay(YES);
  server().moveMouse(NSMakePoint(5, 5));
  EXPECT_EQ(view->recording().drawCount, 3);
  // display draws whether or not anything needs it.
  window->display();
  EXPECT_EQ(view->recording().drawCount, 4);
  window->release();
}

TEST_F(AppKitDrawingTest, ResizingMakesANewBackingStoreOfTheNewSize) {
  // A width of 20.5 is rounded up to 21, so the half-covered last column has pixels too.
  NSWindow* window = NSWindow::alloc()->initWithContentRect(NSMakeRect(0, 0, 20.5, 10), 0, NSBackingStoreBuffered, NO);
  window->display();
  EXPECT_EQ(CGBitmapContextGetWidth(window->graphicsContext()->CGContext()), 21u);
  window->setFrame(NSMakeRect(0, 0, 30, 40), YES);
  // The context is fetched again after the resize, because one kept from before would belong to
  // the old store.
  EXPECT_EQ(CGBitmapContextGetWidth(window->graphicsContext()->CGContext()), 30u);
  EXPECT_EQ(CGBitmapContextGetHeight(window->graphicsContext()->CGContext()), 40u);
  // The default background is an opaque light grey.
  EXPECT_EQ(at(window, 0, 0).a, 255);
  window->release();
}

TEST_F(AppKitDrawingTest, RectFillReplacesWhatIsThereSoClearColorClears) {
  NSWindow* window = NSWindow::alloc()->initWithContentRect(NSMakeRect(0, 0, 20, 20), 0, NSBackingStoreBuffered, NO);
  RecordingView* view = RecordingView::make(NSMakeRect(0, 0, 20, 20), "v", nullptr);
  view->recording().fill = NSColor::clearColor();
  window->contentView()->addSubview(view);
  // The window paints green first and the view fills over it. If the clear colour were blended,
  // the green would stay; replacing leaves four zeros.
  window->setBackgroundColor(NSColor::greenColor());
  window->display();
  EXPECT_TRUE(is(at(window, 5, 5), 0, 0, 0, 0));
  // Half of 255 is 127.5, stored as 128 in both red and alpha. Blending would have kept about half
  // the green and an alpha of 255.
  view->recording().fill = NSColor::colorWithCalibratedRed(1, 0, 0, 0.5);
  window->display();
  EXPECT_TRUE(is(at(window, 5, 5), 128, 0, 0, 128));  // copied, premultiplied: not blended with green
  window->release();
}

TEST_F(AppKitDrawingTest, CurrentContextIsPerThreadAndRetainedWhileCurrent) {
  CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
  CGContextRef cg = CGBitmapContextCreate(nullptr, 4, 4, 8, 0, space, kCGImageAlphaPremultipliedLast);
  // The bitmap context keeps its own reference to the colour space, so the local one can go at
  // once.
  CGColorSpaceRelease(space);
  NSGraphicsContext* context = NSGraphicsContext::graphicsContextWithCGContext(cg, NO);
  EXPECT_EQ(context->CGContext(), cg);
  EXPECT_EQ(context->graphicsPort(), cg);
  // The retain count is compared with this starting value, because the absolute number depends on
  // who else holds the autoreleased context.
  NSUInteger before = context->retainCount();
  NSGraphicsContext::setCurrentContext(context);
  EXPECT_EQ(context->retainCount(), before + 1);
  // Starts as the non-null context, so the null expected below can only come from the other
  // thread. The join makes the value ready to read.
  NSGraphicsContext* elsewhere = context;
  std::thread([&] { elsewhere = NSGraphicsContext::currentContext(); }).join();
  EXPECT_EQ(elsewhere, nullptr);
  // saveGraphicsState / restoreGraphicsState bracket the Core Graphics state.
  context->saveGraphicsState();
  // If restoring did not undo these two settings, the white fill below would store an alpha of
  // about 128 instead of 255.
  CGContextSetAlpha(cg, 0.5);
  CGContextSetBlendMode(cg, kCGBlendModeCopy);
  context->restoreGraphicsState();
  // set() acts on the current context, so the colour must be chosen before the context is put
  // away.
  NSColor::whiteColor()->set();
  CGContextFillRect(cg, CGRectMake(0, 0, 4, 4));
  EXPECT_EQ(CGBitmapContextGetPixel(cg, 0, 0).a, 255);
  NSGraphicsContext::setCurrentContext(nil);
  EXPECT_EQ(context->retainCount(), before);
  CGContextRelease(cg);
}

TEST_F(AppKitDrawingTest, BitmapRepresentationsValidateTheirLayout) {
  struct Case {
    const char* name;
    NSInteger width, height, bitsPerSample, samples;
    BOOL alpha, planar;
    NSString* space;
    // Zero lets the representation choose. The rows it chooses are rounded up to a multiple of 16
    // bytes: 5 RGBA pixels need 20 and get 32, 5 RGB pixels need 15 and get 16. A given row length
    // is kept if it is large enough, so 24 passes and 19 fails.
    NSInteger bytesPerRow, bitsPerPixel;
    // The two overflow cases fail at different steps. A width of 2^61 at 4 bytes a pixel already
    // overflows the row length; 2^20 pixels give a row of 2^22 bytes, which overflows only when
    // multiplied by the 2^45 rows.
    bool valid;
    NSInteger expectedBytesPerRow, expectedBitsPerPixel;
  } cases[] = {
      {"RGBA chosen by the rep", 5, 3, 8, 4, YES, NO, NSCalibratedRGBColorSpace, 0, 0, true, 32, 32},
      {"RGB chosen by the rep", 5, 3, 8, 3, NO, NO, NSCalibratedRGBColorSpace, 0, 0, true, 16, 24},
      {"RGB in 32-bit pixels", 5, 3, 8, 3, NO, NO, NSDeviceRGBColorSpace, 0, 32, true, 32, 32},
      {"given row bytes", 5, 3, 8, 4, YES, NO, NSCalibratedRGBColorSpace, 24, 0, true, 24, 32},
      {"grey with alpha", 5, 3, 8, 2, YES, NO, NSCalibratedWhiteColorSpace, 0, 0, true, 16, 16},
      {"row bytes too small", 5, 3, 8, 4, YES, NO, NSCalibratedRGBColorSpace, 19, 0, false, 0, 0},
      {"pixels too small", 5, 3, 8, 4, YES, NO, NSCalibratedRGBColorSpace, 0, 24, false, 0, 0},
      {"16 bits per sample", 5, 3, 16, 4, YES, NO, NSCalibratedRGBColorSpace, 0, 0, false, 0, 0},
      {"planar", 5, 3, 8, 4, YES, YES, NSCalibratedRGBColorSpace, 0, 0, false, 0, 0},
      {"samples do not match", 5, 3, 8, 3, YES, NO, NSCalibratedRGBColorSpace, 0, 0, false, 0, 0},
      {"no colour space", 5, 3, 8, 4, YES, NO, nil, 0, 0, false, 0, 0},
      {"no pixels", 0, 3, 8, 4, YES, NO, NSCalibratedRGBColorSpace, 0, 0, false, 0, 0},
      {"negative height", 5, -1, 8, 4, YES, NO, NSCalibratedRGBColorSpace, 0, 0, false, 0, 0},
      {"size overflows", NSInteger{1} << 61, 4, 8, 4, YES, NO, NSCalibratedRGBColorSpace, 0, 0, false, 0, 0},
      {"buffer overflows", 1 << 20, NSInteger{1} << 45, 8, 4, YES, NO, NSCalibratedRGBColorSpace, 0, 0, false, 0, 0},
  };
  for (const Case& c : cases) {
    NSBitmapImageRep* rep =
        NSBitmapImageRep::alloc()->initWithBitmapDataPlanes(nullptr, c.width, c.height, c.bitsPerSample, c.samples,
                                                            c.alpha, c.planar, c.space, c.bytesPerRow, c.bitsPerPixel);
    EXPECT_EQ(rep != nullptr, c.valid) << c.name;
    // A refused layout has no object to inspect or release.
    if (!rep) continue;
    EXPECT_EQ(rep->bytesPerRow(), c.expectedBytesPerRow) << c.name;
    EXPECT_EQ(rep->bitsPerPixel(), c.expectedBitsPerPixel) << c.name;
    EXPECT_EQ(rep->pixelsWide(), c.width);
    EXPECT_TRUE(NSEqualSizes(rep->size(), NSMakeSize(5, 3)));
    // The buffer's content is unspecified, but every byte of every row is the caller's to write.
    unsigned char* data = rep->bitmapData();
    ASSERT_NE(data, nullptr);
    // Includes the padding at the end of rows: the first case has 3 rows of 32 bytes, 96 in all,
    // though its pixels fill only 60.
    const size_t bytes = static_cast<size_t>(rep->bytesPerRow() * c.height);
    std::vector<unsigned char> written(bytes);
    // Steps of 7 modulo 256 do not repeat within 256 bytes, so in these small buffers a shifted or
    // doubled row would show.
    for (size_t i = 0; i < bytes; ++i) written[i] = static_cast<unsigned char>(i * 7 + 1);
    std::memcpy(data, written.data(), bytes);
    // Asks for the buffer again, which shows that the bytes went into the representation's own
    // storage and not a temporary copy.
    EXPECT_EQ(std::memcmp(rep->bitmapData(), written.data(), bytes), 0) << c.name;
    rep->release();
  }
  // Over the caller's memory, which it neither copies nor frees.
  unsigned char pixels[2 * 4] = {1, 2, 3, 4, 5, 6, 7, 8};
  // Samples are interleaved, so a single plane holds them all.
  unsigned char* planes[1] = {pixels};
  NSBitmapImageRep* rep = NSBitmapImageRep::alloc()->initWithBitmapDataPlanes(planes, 2, 1, 8, 4, YES, NO,
                                                                              NSCalibratedRGBColorSpace, 8, 32);
  EXPECT_EQ(rep->bitmapData(), pixels);
  rep->release();
}

TEST_F(AppKitDrawingTest, RepresentationImagesReadEverySampleLayoutAsRGBA) {
  struct Case {
    const char* name;
    NSInteger samples;
    BOOL alpha;
    NSString* space;
    // May exceed what the samples need; the extra bytes are skipped. The fifth byte, 7, of the
    // 40-bit pixel is dropped, and the 99 after RGB is not taken for alpha.
    NSInteger bitsPerPixel;
    // Its size also serves as the row length, since each image is one pixel wide.
    std::vector<unsigned char> pixel;
    // Grey is repeated into red, green and blue, and a layout without alpha reads as 255. Samples
    // with alpha count as premultiplied already, so they come through unchanged.
    CGPixelRGBA expected;
  } cases[] = {
      {"RGBA", 4, YES, NSCalibratedRGBColorSpace, 32, {128, 64, 0, 128}, {128, 64, 0, 128}},
      {"RGB", 3, NO, NSDeviceRGBColorSpace, 24, {10, 20, 30}, {10, 20, 30, 255}},
      {"RGB in 32 bits", 3, NO, NSCalibratedRGBColorSpace, 32, {10, 20, 30, 99}, {10, 20, 30, 255}},
      {"RGBA in 40 bits", 4, YES, NSCalibratedRGBColorSpace, 40, {128, 64, 0, 128, 7}, {128, 64, 0, 128}},
      {"grey", 1, NO, NSCalibratedWhiteColorSpace, 8, {77}, {77, 77, 77, 255}},
      {"grey with alpha", 2, YES, NSDeviceWhiteColorSpace, 16, {60, 128}, {60, 60, 60, 128}},
  };
  // Not const, because the plane pointer must be writable. The representation reads this memory in
  // place, and is released before the case goes away.
  for (Case& c : cases) {
    unsigned char* planes[1] = {c.pixel.data()};
    NSBitmapImageRep* rep = NSBitmapImageRep::alloc()->initWithBitmapDataPlanes(
        planes, 1, 1, 8, c.samples, c.alpha, NO, c.space, static_cast<NSInteger>(c.pixel.size()), c.bitsPerPixel);
    ASSERT_NE(rep, nullptr) << c.name;
    CGImageRef image = rep->CGImage();
    ASSERT_NE(image, nullptr) << c.name;
    const CGPixelRGBA p = CGImageGetPixel(image, 0, 0);
    EXPECT_TRUE(is(p, c.expected.r, c.expected.g, c.expected.b, c.expected.a))
        << c.name << ": " << int(p.r) << " " << int(p.g) << " " << int(p.b) << " " << int(p.a);
    rep->release();
  }
}

// An 8 x 1 image, four red pixels then four blue, in premultiplied RGBA, as an NSImage of the
// given size.
NSImage* redBlueImage(NSSize size) {
  // Null planes make the representation allocate its own buffer. The single row holds 8 pixels of
  // 4 bytes, 32 in all, so x alone gives the offset.
  NSBitmapImageRep* rep = NSBitmapImageRep::alloc()->initWithBitmapDataPlanes(nullptr, 8, 1, 8, 4, YES, NO,
                                                                              NSCalibratedRGBColorSpace, 0, 0);
  unsigned char* p = rep->bitmapData();
  for (int x = 0; x < 8; ++x) {
    const unsigned char red[4] = {255, 0, 0, 255}, blue[4] = {0, 0, 255, 255};
    std::copy(x < 4 ? red : blue, (x < 4 ? red : blue) + 4, p + 4 * x);
  }
  NSImage* image = NSImage::alloc()->initWithSize(size);
  // The image keeps its own reference, so the one from alloc is released next.
  image->addRepresentation(rep);
  rep->release();
  return objc_autorelease(image);
}

// The image is not retained here, so it must outlive the drawing. An empty source rectangle stands
// for the whole image.
struct ImageViewFields {
  NSImage* image = nullptr;
  NSRect destination{}, source{};
  NSCompositingOperation operation = NSCompositingOperationCopy;
  double fraction = 1;
};
// Replaces drawRect: without calling the recording one, so drawCount, lastDirtyRect and fill play
// no part here. Other selectors still reach RecordingView's methods.
class ImageView : public RuntimeSubclass<ImageView, RecordingView, ImageViewFields> {
 public:
  static constexpr const char* kClassName = "ImageView";
  static std::vector<runtime_class::Method> methods() { return {answer<&ImageView::drawRectImp>("drawRect:")}; }

 private:
  void drawRectImp(NSRect dirty) {
    const ImageViewFields& f = fields();
    // Clears first, so the result comes from the image alone and not from the window's opaque
    // background.
    NSColor::clearColor()->set();
    NSRectFill(dirty);
    f.image->drawInRect(f.destination, f.source, f.operation, f.fraction);
  }
};

TEST_F(AppKitDrawingTest, ImagesDrawScaledFromTheirSourceRectangle) {
  struct Case {
    const char* name;
    // In the image's points, not its pixels: the image is 100 points wide with 8 pixels, so the
    // first 50 points cover the 4 red ones.
    NSRect source;
    double fraction;
    // Both columns lie in the middle of a half, away from x 100 where scaling may mix red and
    // blue.
    CGPixelRGBA left, right;  // at x 50 and x 150 of a 200 x 100 view
  } cases[] = {
      {"whole image stretched", NSZeroRect, 1, {255, 0, 0, 255}, {0, 0, 255, 255}},
      {"left half", NSMakeRect(0, 0, 50, 50), 1, {255, 0, 0, 255}, {255, 0, 0, 255}},
      {"right half", NSMakeRect(50, 0, 50, 50), 1, {0, 0, 255, 255}, {0, 0, 255, 255}},
      {"half transparent", NSZeroRect, 0.5, {128, 0, 0, 128}, {0, 0, 128, 128}},
  };
  for (const Case& c : cases) {
    NSWindow* window =
        NSWindow::alloc()->initWithContentRect(NSMakeRect(0, 0, 200, 100), 0, NSBackingStoreBuffered, NO);
    ImageView* view = ImageView::alloc();
    // Built by hand because the inherited make would allocate a plain RecordingView.
    view->initWithFrame(NSMakeRect(0, 0, 200, 100));
    view->fields().image = redBlueImage(NSMakeSize(100, 50));  // 12.5 points per pixel
    view->fields().destination = view->bounds();
    view->fields().source = c.source;
    view->fields().fraction = c.fraction;
    window->contentView()->addSubview(view);
    // The content view now owns it; the pointer stays good until the window is released.
    view->release();
    window->display();
    CGPixelRGBA left = at(window, 50, 50), right = at(window, 150, 50);
    EXPECT_TRUE(is(left, c.left.r, c.left.g, c.left.b, c.left.a))
        << c.name << " left " << int(left.r) << " " << int(left.g) << " " << int(left.b) << " " << int(left.a);
    EXPECT_TRUE(is(right, c.right.r, c.right.g, c.right.b, c.right.a))
        << c.name << " right " << int(right.r) << " " << int(right.g) << " " << int(right.b) << " " << int(right.a);
    window->release();
  }
}

TEST_F(AppKitDrawingTest, RepresentationFromACGImageGivesPremultipliedRGBA) {
  // A 2 x 1 image, straight alpha first (ARGB): half-transparent white, opaque green.
  const uint8_t argb[8] = {128, 255, 255, 255, 255, 0, 255, 0};
  // The provider has its own copy of the bytes, and the image in turn keeps the provider and
  // colour space, so the local references can be dropped early.
  CGDataProviderRef provider = CGDataProviderCreateWithCopyOfData(argb, sizeof argb);
  CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
  CGImageRef image =
      CGImageCreate(2, 1, 8, 32, 8, space, kCGImageAlphaFirst, provider, nullptr, false, kCGRenderingIntentDefault);
  CGColorSpaceRelease(space);
  CGDataProviderRelease(provider);
  ASSERT_NE(image, nullptr);
  NSBitmapImageRep* rep = NSBitmapImageRep::alloc()->initWithCGImage(image);
  CGImageRelease(image);
  ASSERT_NE(rep, nullptr);
  EXPECT_EQ(rep->pixelsWide(), 2);
  EXPECT_TRUE(rep->hasAlpha());
  EXPECT_EQ(rep->bitsPerPixel(), 32);
  const unsigned char* p = rep->bitmapData();
  // Alpha moves from first to last and the colours are multiplied by it: 255 * 128 / 255 gives 128
  // for the white pixel. The opaque green keeps its values.
  EXPECT_THAT(std::vector<int>(p, p + 8), ::testing::ElementsAre(128, 128, 128, 128, 0, 255, 0, 255));
  EXPECT_EQ(NSBitmapImageRep::alloc()->initWithCGImage(nullptr), nullptr);
  rep->release();
}

}  // namespace

namespace {

// The first pixel of an image, as drawn.
CGPixelRGBA firstPixel(CGImageRef image) { return CGImageGetPixel(image, 0, 0); }

}  // namespace

// The representation's image shares its buffer: pixels written after it was let go show in the
// next image, while an image someone still holds keeps what it showed.
TEST_F(AppKitDrawingTest, ARepresentationsImageKeepsItsPixelsWhileHeld) {
  NSBitmapImageRep* rep = NSBitmapImageRep::alloc()->initWithBitmapDataPlanes(nullptr, 3, 2, 8, 4, YES, NO,
                                                                              NSCalibratedRGBColorSpace, 0, 0);
  ASSERT_NE(rep, nil);
  const uint8_t red[4] = {255, 0, 0, 255}, green[4] = {0, 255, 0, 255}, blue[4] = {0, 0, 255, 255};
  // Only the first pixel is written, as the test reads no other.
  std::memcpy(rep->bitmapData(), red, 4);
  NSAutoreleasePool* pool = NSAutoreleasePool::alloc()->init();
  // The extra reference lets this image outlive the pool, which takes the autoreleased one with
  // it.
  CGImageRef held = CGImageRetain(rep->CGImage());
  pool->release();
  // While the image is held, asking for the buffer must yield separate storage, or this write
  // would turn the held image green. Code that writes pixels should therefore fetch the pointer
  // again after handing out an image.
  std::memcpy(rep->bitmapData(), green, 4);
  EXPECT_TRUE(is(firstPixel(held), 255, 0, 0, 255)) << "a held image changed with the representation";
  // A pool of its own lets this image go before the next write; otherwise it would still count as
  // held.
  pool = NSAutoreleasePool::alloc()->init();
  EXPECT_TRUE(is(firstPixel(rep->CGImage()), 0, 255, 0, 255));
  pool->release();
  // The held image keeps the earlier red buffer and has no claim on the current one, so this
  // pointer can stay the same through the next image.
  unsigned char* data = rep->bitmapData();
  std::memcpy(data, blue, 4);
  pool = NSAutoreleasePool::alloc()->init();
  EXPECT_TRUE(is(firstPixel(rep->CGImage()), 0, 0, 255, 255)) << "an image let go shows the pixels written since";
  pool->release();
  EXPECT_EQ(rep->bitmapData(), data) << "nobody held the image: no copy";
  CGImageRelease(held);
  rep->release();
}
