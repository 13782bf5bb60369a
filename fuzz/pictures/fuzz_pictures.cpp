// Picture readers opened on pictures of random sizes, layouts, row lengths and gd records (true
// colour and palette, rows missing, descriptions that claim more or less than the record), in
// both application kinds and both byte orders of desktop pictures (the host's own copies made in
// the order each input picks); every row of an open picture is read, and a few past the end.
// The sanitizers catch any read outside the pixel memory; the harness checks that a palette
// image never opens, that an open picture's rows lie where its form says, that the colours read
// at the positions of the reader's format are the colours painted, and that the ledger balances
// after every input.
//
// The application kind is process-wide in the plugin and detected once; the harness sets the
// plugin's flags to the kind each input asks for, as a process of that kind would have them.
#include <fuzzer/FuzzedDataProvider.h>
#include <gd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "hostapi/DebugLog.h"
#include "hostapi/Globals.h"
#include "picture/PictureEditor.h"
#include "picture/PictureFormats.h"
#include "platform/Foundation.h"
#include "platform/testing/LogCapture.h"
#include "plugin/PluginMain.h"
#include "simhost/Host.h"
#include "simhost/Ledger.h"
#include "simhost/pictures/Pictures.h"

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "fuzz_pictures: %s\n", what);
  std::abort();
}

volatile uint32_t sink;

// Touches every byte of a row as the image conversion reads it.
void readRow(const uint8_t* row, int64_t width) {
  uint32_t sum = 0;
  for (int64_t i = 0; i < width * 4; ++i) sum += row[i];
  sink = sink + sum;
}

// An opaque colour for every pixel, varied by the input.
simhost::RGBA paintedColour(uint8_t seed, int64_t x, int64_t y) {
  return simhost::RGBA{uint8_t(seed + 37 * x + 11 * y), uint8_t(seed * 3 + 5 * x + 53 * y), uint8_t(seed ^ (x * y)),
                       255};
}

void paint(REALpicture p, uint8_t seed) {
  const simhost::PictureState& s = simhost::pictureState(p);
  for (int64_t y = 0; y < s.height; ++y)
    for (int64_t x = 0; x < s.width; ++x) simhost::setPixel(p, x, y, paintedColour(seed, x, y));
}

// Whether the colours painted survive in the picture's own pixels exactly: not in an alpha-only
// or 16-bit context, and not in an image set or vector picture, which is opened through a
// representation of its own.
bool keepsColours(const simhost::PictureState& s) {
  if (s.type != simhost::kMutableBitmap && s.type != simhost::kImmutableBitmap) return false;
  if (!s.context) return true;
  return CGBitmapContextGetBitsPerPixel(s.context) == 32 && CGBitmapContextGetAlphaInfo(s.context) != kCGImageAlphaOnly;
}

// Whether the colours of row y of the open picture, read at the positions its format gives, are
// the colours painted.
bool rowHasPaintedColours(const PictureReader& r, int64_t y, uint8_t seed) {
  const PixelChannels* c = PixelChannelsOfFormat(r.Format());
  for (int64_t x = 0; x < r.Width(); ++x) {
    const uint8_t* p = r.Row() + 4 * x;
    const simhost::RGBA painted = paintedColour(seed, x, y);
    if (p[c->red] != painted.r || p[c->green] != painted.g || p[c->blue] != painted.b) return false;
  }
  return true;
}

simhost::Value desktopPicture(FuzzedDataProvider& in, int64_t w, int64_t h, uint8_t seed) {
  static const CGBitmapInfo kOrders[] = {kCGBitmapByteOrderDefault, kCGBitmapByteOrder32Big, kCGBitmapByteOrder32Little,
                                         kCGBitmapByteOrder16Little};
  simhost::PictureOptions options;
  options.width = w;
  options.height = h;
  options.form = simhost::NativeForm::CGContext;
  options.hasAlphaChannel = in.ConsumeBool();
  options.type = in.ConsumeIntegralInRange<int32_t>(0, 3);
  options.representationScales = {in.ConsumeIntegralInRange<int>(1, 3) * 0.5};
  const bool sixteen = in.ConsumeIntegralInRange<int>(0, 7) == 0;
  options.bitsPerComponent = sixteen ? 5 : 8;
  options.bitmapInfo = sixteen ? (static_cast<CGBitmapInfo>(kCGImageAlphaNoneSkipFirst) | kCGBitmapByteOrder16Little)
                               : (in.ConsumeIntegralInRange<uint32_t>(0, 7) | in.PickValueInArray(kOrders));
  const size_t minimum = static_cast<size_t>(w) * (sixteen ? 2 : 4);
  options.bytesPerRow = in.ConsumeBool() ? 0 : (minimum + 3) / 4 * 4 + 4 * in.ConsumeIntegralInRange<size_t>(0, 16);
  options.hostHasNativeImage = in.ConsumeBool();
  simhost::Value p = simhost::newPicture(options);
  if (REALpicture picture = simhost::pictureHandle(p)) paint(picture, seed);
  return p;
}

simhost::Value gdPicture(FuzzedDataProvider& in, int64_t w, int64_t h, uint8_t seed) {
  simhost::PictureOptions options;
  options.width = w;
  options.height = h;
  options.form =
      in.ConsumeIntegralInRange<int>(0, 3) == 0 ? simhost::NativeForm::GDPalette : simhost::NativeForm::GDTrueColor;
  options.type = in.ConsumeBool() ? simhost::kMutableBitmap : in.ConsumeIntegralInRange<int32_t>(0, 3);
  options.hasAlphaChannel = in.ConsumeBool();
  simhost::Value p = simhost::newPicture(options);
  REALpicture picture = simhost::pictureHandle(p);
  if (!picture) return p;
  paint(picture, seed);
  simhost::PictureState& s = simhost::pictureState(picture);
  // Rows taken out of the record.
  const int missing = in.ConsumeIntegralInRange<int>(0, 3);
  for (int i = 0; i < missing; ++i) simhost::removeGDRow(picture, in.ConsumeIntegralInRange<int>(0, int(h) - 1));
  // A description that claims another size than the record has.
  if (in.ConsumeBool()) {
    s.width = in.ConsumeIntegralInRange<int64_t>(-2, w + 3);
    s.height = in.ConsumeIntegralInRange<int64_t>(-2, h + 3);
  }
  if (in.ConsumeIntegralInRange<int>(0, 7) == 0) s.lock.nilHandle = true;
  if (in.ConsumeIntegralInRange<int>(0, 7) == 0) s.lock.reportedType = in.ConsumeIntegral<uint8_t>();
  return p;
}

void checkOpen(const PictureReader& r, const simhost::PictureState& s) {
  if (r.Format() == kPictureFormatGDTrueColor) {
    if (!s.gd || !s.gd->trueColor) fail("a gd picture opened without true colour");
    if (r.Width() > s.gd->sx || r.Height() > s.gd->sy) fail("the reader's size exceeds the gd record");
  } else if (!PixelChannelsOfFormat(r.Format())) {
    fail("an open picture has an unknown format");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  platform_testing::setLogCapture([](const std::string&) {});
  simhost::HostConfig config;
  config.version = 2021.0;
  config.beforeLoad = [] { simhost::setApplicationKind(simhost::ApplicationKind::None); };
  simhost::Host::shared().attach(REALPluginMain, config);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  NSAutoreleasePool* pool = NSAutoreleasePool::alloc()->init();
  const simhost::LedgerCounts before = simhost::Ledger::now();
  const bool console = in.ConsumeBool();
  CheckedApplication = true;
  IsConsole = console;
  IsDesktop = !console;
  DebuggingEnabled = in.ConsumeIntegralInRange<int>(0, 15) == 0 ? 1 : 0;
  const int64_t w = in.ConsumeIntegralInRange<int64_t>(1, 48);
  const int64_t h = in.ConsumeIntegralInRange<int64_t>(1, 48);
  simhost::setDesktopByteOrder(in.ConsumeBool() ? kCGBitmapByteOrder32Little : kCGBitmapByteOrderDefault);
  const uint8_t seed = in.ConsumeIntegral<uint8_t>();
  {
    simhost::Value p = console ? gdPicture(in, w, h, seed) : desktopPicture(in, w, h, seed);
    if (REALpicture picture = simhost::pictureHandle(p)) {
      const bool palette = simhost::pictureState(picture).form == simhost::NativeForm::GDPalette;
      const bool colours = keepsColours(simhost::pictureState(picture));
      PictureReader r;
      if (r.GetPictureReader(picture)) {
        if (palette && r.Picture() == picture) fail("a palette image opened");
        checkOpen(r, simhost::pictureState(r.Picture()));
        const int64_t extra = in.ConsumeIntegralInRange<int64_t>(0, 12);
        for (int64_t y = 0; y < r.Height() + extra; ++y) {
          if (r.Row()) readRow(r.Row(), r.Width());
          if (colours && r.Row() && y < r.Height() && !rowHasPaintedColours(r, y, seed))
            fail("a colour read back differs from the one painted");
          r.AddPixelRow();
        }
      }
      r.clear();
    }
  }
  DebuggingEnabled = 0;
  simhost::Host::shared().takeExceptions();
  simhost::pictureCalls().clear();
  pool->release();
  simhost::LedgerCounts after = simhost::Ledger::now();
  after.platformObjects += 1;  // the pool was alive at the start
  if (!(before == after)) {
    std::fprintf(stderr, "%s\n", simhost::Ledger::difference(before, after).c_str());
    fail("the ledger does not balance");
  }
  return 0;
}
