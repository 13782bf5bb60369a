// A full "Update" of a 3840 x 2160 picture with its mask: the conversion to an image and the
// window's display into its backing store, as a program's call runs it; the conversion alone
// (NewNSImage) and the display alone, to show what each part costs.
#include "bench/paths/PathsBench.h"
#include "cocoa/OverlayNSWindow.h"
#include "hostapi/OverlayClassData.h"
#include "picture/NewNSImage.h"
#include "platform/Foundation.h"
#include "platform/appkit/NSImage.h"
#include "platform/testing/WindowServerControl.h"
#include "simhost/Host.h"
#include "simhost/pictures/Pictures.h"

namespace {

// Both benchmarks take their pictures from picture() with the same size and seeds, 7 for the
// picture and 13 for the mask, so their figures can be set side by side. BM_Update goes through
// the host, which creates the overlay, sets Pict and Mask and calls Update by name; BM_NewNSImage
// hands the native handles straight to the conversion. The set-up stays outside the timed loops.
constexpr PictureSize kLarge = kPictureSizes[2];

// A desktop picture in the host's default layout with varying colours.
simhost::Value picture(const PictureSize& size, uint8_t seed) {
  simhost::PictureOptions options;
  options.width = static_cast<int64_t>(size.width);
  options.height = static_cast<int64_t>(size.height);
  options.form = simhost::NativeForm::CGContext;
  simhost::Value p = simhost::newPicture(options);
  CGContextRef context = simhost::pictureState(p).context;
  auto* data = static_cast<uint8_t*>(CGBitmapContextGetData(context));
  const size_t bytes = CGBitmapContextGetBytesPerRow(context) * size.height;
  // The shift gives each group of four bytes one value, its index times the seed modulo 256: with
  // seed 7, bytes 148 to 151 hold 37 * 7 = 259, stored as 3.
  for (size_t i = 0; i < bytes; ++i) data[i] = static_cast<uint8_t>((i >> 2) * seed);
  return p;
}

// An overlay over the whole screen of the large size, its picture and mask set.
simhost::Value largeOverlay() {
  simhost::Host& host = simhost::Host::shared();
  platform_testing::windowServer().setScreenFrames({NSMakeRect(0, 0, kLarge.width, kLarge.height)});
  simhost::Value overlay = host.newInstance("OverlayQLX");
  const auto w = static_cast<int64_t>(kLarge.width), h = static_cast<int64_t>(kLarge.height);
  host.call(overlay, "Constructor",
            {simhost::Value(int64_t{0}), simhost::Value(int64_t{0}), simhost::Value(w), simhost::Value(h),
             simhost::Value(int64_t{0}), simhost::Value(int64_t{0}), simhost::Value(int64_t{0})});
  host.set(overlay, "Pict", picture(kLarge, 7));
  host.set(overlay, "Mask", picture(kLarge, 13));
  return overlay;
}

void BM_Update(benchmark::State& state) {
  simhost::Host& host = simhost::Host::shared();
  NSAutoreleasePool* outer = NSAutoreleasePool::alloc()->init();
  simhost::Value overlay = largeOverlay();
  for (auto _ : state) {
    NSAutoreleasePool* pool = NSAutoreleasePool::alloc()->init();
    host.call(overlay, "Update");
    pool->release();
  }
  host.call(overlay, "Close");
  outer->release();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kLarge.pixels() * 12));
}

// The window's display of the image one Update put in its view: the background, the view's
// clearing and its copy of the image into the backing store.
void BM_Display(benchmark::State& state) {
  simhost::Host& host = simhost::Host::shared();
  NSAutoreleasePool* outer = NSAutoreleasePool::alloc()->init();
  simhost::Value overlay = largeOverlay();
  host.call(overlay, "Update");
  OverlayNSWindow* window = OverlayData(overlay.object())->WindowHandle;
  for (auto _ : state) {
    NSAutoreleasePool* pool = NSAutoreleasePool::alloc()->init();
    window->display();
    pool->release();
  }
  host.call(overlay, "Close");
  outer->release();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kLarge.pixels() * 8));
}

void BM_NewNSImage(benchmark::State& state) {
  simhost::Value p = picture(kLarge, 7), mask = picture(kLarge, 13);
  for (auto _ : state) {
    NSAutoreleasePool* pool = NSAutoreleasePool::alloc()->init();
    NSImage* image = NewNSImage(simhost::pictureHandle(p), simhost::pictureHandle(mask));
    if (!image) state.SkipWithError("NewNSImage answered null");
    // SkipWithError does not leave the loop body, so this line also runs after a failure;
    // objc_release does nothing for null.
    objc_release(image);
    pool->release();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kLarge.pixels() * 12));
}

}  // namespace

void RegisterUpdateBenchmarks() {
  RegisterPathBenchmark("Update/" + kLarge.name(), BM_Update);
  RegisterPathBenchmark("NewNSImage masked/" + kLarge.name(), BM_NewNSImage);
  RegisterPathBenchmark("display/" + kLarge.name(), BM_Display);
}
