// The conversions in bands of rows over the cores give the one-thread conversion's bytes: every
// pair of picture and mask formats, every kernel set cached and streaming, an odd size, band
// counts that do not divide the rows and more bands than rows. NewNSImage bands a large picture
// and leaves the host's and Cocoa's work, and every line of the log, to the calling thread.
#include <gd.h>

#include <algorithm>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "picture/NewNSImage.h"
#include "picture/PixelConversion.h"
#include "picture/RowBands.h"
#include "tests/pictures/NSImageTest.h"

namespace {

using simhost::ApplicationKind;
using simhost::NativeForm;
using simhost::PictureOptions;
using simhost::Value;

constexpr int64_t kWidth = 37, kHeight = 23;
// 22 bands leave one band of two rows; 23 give a row each; 40 are more than the rows.
constexpr size_t kBandCounts[] = {2, 3, 4, 7, 22, 23, 40};

constexpr CGBitmapInfo little(CGImageAlphaInfo alpha) { return static_cast<CGBitmapInfo>(alpha) | kCGBitmapByteOrder32Little; }
constexpr CGBitmapInfo kDesktopFormats[] = {
    kCGImageAlphaPremultipliedLast,         kCGImageAlphaPremultipliedFirst,         kCGImageAlphaLast,
    kCGImageAlphaFirst,                     kCGImageAlphaNoneSkipLast,               kCGImageAlphaNoneSkipFirst,
    little(kCGImageAlphaPremultipliedLast), little(kCGImageAlphaPremultipliedFirst), little(kCGImageAlphaLast),
    little(kCGImageAlphaFirst),             little(kCGImageAlphaNoneSkipLast),       little(kCGImageAlphaNoneSkipFirst),
};

// A picture every byte of which is noise (a desktop layout, or gd true colour).
Value noisePicture(int64_t w, int64_t h, NativeForm form, CGBitmapInfo info, uint32_t seed,
                   bool hostHasImage = false) {
  PictureOptions options;
  options.width = w;
  options.height = h;
  options.form = form;
  if (form == NativeForm::CGContext) options.bitmapInfo = info;
  options.hostHasNativeImage = hostHasImage;
  Value p = simhost::newPicture(options);
  const simhost::PictureState& s = simhost::pictureState(p);
  std::mt19937 noise(seed);
  for (int64_t y = 0; y < h; ++y) {
    auto* row = s.context ? static_cast<uint8_t*>(CGBitmapContextGetData(s.context)) +
                                y * CGBitmapContextGetBytesPerRow(s.context)
                          : reinterpret_cast<uint8_t*>(s.gd->tpixels[y]);
    for (int64_t i = 0; i < 4 * w; ++i) row[i] = static_cast<uint8_t>(noise());
  }
  return p;
}

// A kernel a conversion may run: a set's, with cached or streaming stores.
struct KernelChoice {
  const PixelKernelSet* set;
  size_t touchedBytes;
  std::string name() const { return std::string(set->name) + (touchedBytes ? " streaming" : " cached"); }
};

std::vector<KernelChoice> kernelChoices() {
  std::vector<KernelChoice> choices;
  for (size_t i = 0; i < kPixelKernelSetCount; ++i) {
    if (!kPixelKernelSets[i]->available()) continue;
    choices.push_back({kPixelKernelSets[i], 0});
    choices.push_back({kPixelKernelSets[i], SIZE_MAX});
  }
  return choices;
}

// The rows of an output, each bytesPerRow long, on which two outputs differ.
std::string differingRows(const std::vector<uint8_t>& got, const std::vector<uint8_t>& expected, size_t bytesPerRow) {
  std::string rows;
  for (size_t y = 0; y * bytesPerRow < got.size(); ++y) {
    if (!std::equal(got.begin() + y * bytesPerRow, got.begin() + (y + 1) * bytesPerRow, expected.begin() + y * bytesPerRow))
      rows += " " + std::to_string(y);
  }
  return rows.empty() ? " none" : rows;
}

// One conversion of open readers into a buffer of padded rows: the masked composition when a
// mask is given, else the opaque copy.
struct Conversion {
  PixelRows picture, mask;
  bool masked;
  size_t width, height;

  size_t pixelBytes() const { return masked ? kMaskedBytesPerPixel : kOpaqueBytesPerPixel; }
  size_t bytesPerRow() const { return pixelBytes() * width + 5; }

  void run(const KernelChoice& k, size_t bands, std::vector<uint8_t>& out, size_t rowBytes = 0) const {
    const BitmapTarget target{out.data(), rowBytes ? rowBytes : bytesPerRow(), pixelBytes()};
    if (masked) {
      ComposeMaskedRows({picture, mask, target, width, height,
                         MaskedRowKernelFor(*k.set, picture.kind(), mask.kind(), pixelBytes(), k.touchedBytes)},
                        bands);
    } else {
      CopyOpaqueRows({picture, target, width, height,
                      OpaqueRowKernelFor(*k.set, picture.kind(), pixelBytes(), k.touchedBytes)},
                     bands);
    }
  }
};

class PictureBands : public PictureTest {
 protected:
  // Every kernel choice and band count against the one-thread conversion, over an output of
  // noise that must survive where nothing is written.
  void expectBandsGiveTheOneThreadBytes(const Value& p, const Value* mask, const std::string& what) {
    PictureReader pixels, maskPixels;
    ASSERT_TRUE(pixels.GetPictureReader(handle(p)));
    if (mask) {
      ASSERT_TRUE(maskPixels.GetPictureReader(handle(*mask)));
    }
    const Conversion c{RowsOf(pixels), mask ? RowsOf(maskPixels) : PixelRows{}, mask != nullptr,
                       static_cast<size_t>(pixels.Width()), static_cast<size_t>(pixels.Height())};
    std::mt19937 noise(7);
    std::vector<uint8_t> start(c.bytesPerRow() * c.height);
    for (uint8_t& byte : start) byte = static_cast<uint8_t>(noise());
    for (const KernelChoice& k : kernelChoices()) {
      std::vector<uint8_t> oneThread = start;
      c.run(k, 1, oneThread);
      for (size_t bands : kBandCounts) {
        std::vector<uint8_t> banded = start;
        c.run(k, bands, banded);
        ASSERT_TRUE(banded == oneThread) << what << ", " << k.name() << ", " << bands << " bands over " << c.height
                                         << " rows: rows differing from the one-thread conversion:"
                                         << differingRows(banded, oneThread, c.bytesPerRow());
      }
    }
  }
};

// Cut by the rule, the bands are whole rows in order, each row in one band, their sizes
// differing by a row at most.
TEST_F(PictureBands, BandsAreConsecutiveWholeRowsOfAlmostEqualSize) {
  for (size_t rows = 1; rows <= 40; ++rows) {
    for (size_t bands = 1; bands <= rows; ++bands) {
      size_t next = 0, smallest = rows, largest = 0;
      for (size_t i = 0; i < bands; ++i) {
        const RowBand band = BandOf(rows, bands, i);
        ASSERT_EQ(band.first, next) << rows << " rows, band " << i << " of " << bands;
        ASSERT_LT(band.first, band.end) << rows << " rows, band " << i << " of " << bands << " is empty";
        smallest = std::min(smallest, band.end - band.first);
        largest = std::max(largest, band.end - band.first);
        next = band.end;
      }
      EXPECT_EQ(next, rows) << bands << " bands end before the last of " << rows << " rows";
      EXPECT_LE(largest - smallest, 1u) << rows << " rows in " << bands << " bands";
    }
  }
}

// Below the size the benchmark chose a conversion stays on one thread; above it, bands of about
// kBandBytes each, never more than the rows.
TEST_F(PictureBands, TheBandCountFollowsTheBytesAConversionTouches) {
  EXPECT_EQ(ConversionBands(1000, kBandedConversionBytes - 1), 1u);
  EXPECT_EQ(ConversionBands(1000, kBandedConversionBytes), kBandedConversionBytes / kBandBytes);
  EXPECT_EQ(ConversionBands(1000, kBandedConversionBytes + 1), kBandedConversionBytes / kBandBytes + 1);
  EXPECT_EQ(ConversionBands(3, size_t{1} << 30), 3u);
  EXPECT_EQ(ConversionBands(1, size_t{1} << 30), 1u);
}

TEST_F(PictureBands, EveryDesktopFormatPairInBandsGivesTheOneThreadBytes) {
  uint32_t seed = 0;
  for (CGBitmapInfo pf : kDesktopFormats) {
    Value p = noisePicture(kWidth, kHeight, NativeForm::CGContext, pf, ++seed);
    expectBandsGiveTheOneThreadBytes(p, nullptr, "opaque copy of format " + std::to_string(pf));
    for (CGBitmapInfo mf : kDesktopFormats) {
      Value mask = noisePicture(kWidth, kHeight, NativeForm::CGContext, mf, ++seed);
      expectBandsGiveTheOneThreadBytes(p, &mask, "picture " + std::to_string(pf) + ", mask " + std::to_string(mf));
    }
  }
}

class ConsolePictureBands : public PictureBands {
  ApplicationKind kind() const override { return ApplicationKind::Console; }
};

// gd pictures are reached through their table of rows, whole or damaged (rows missing from the
// table, at a band's edge and inside one, in the picture and in the mask).
TEST_F(ConsolePictureBands, GDTrueColourInBandsGivesTheOneThreadBytes) {
  Value p = noisePicture(kWidth, kHeight, NativeForm::GDTrueColor, 0, 1);
  Value mask = noisePicture(kWidth, kHeight, NativeForm::GDTrueColor, 0, 2);
  expectBandsGiveTheOneThreadBytes(p, nullptr, "gd opaque copy");
  expectBandsGiveTheOneThreadBytes(p, &mask, "gd picture and mask");
  simhost::removeGDRow(handle(p), 0);
  simhost::removeGDRow(handle(p), 11);
  simhost::removeGDRow(handle(mask), 12);
  simhost::removeGDRow(handle(mask), kHeight - 1);
  expectBandsGiveTheOneThreadBytes(p, nullptr, "damaged gd opaque copy");
  expectBandsGiveTheOneThreadBytes(p, &mask, "damaged gd picture and mask");
}

// A picture large enough to be cut into bands, converted by NewNSImage with debugging on: the
// same bytes as one thread gives, and every line of the log (the host's entries, the readers'
// notes on their rows) written from the calling thread.
TEST_F(PictureBands, NewNSImageBandsALargePictureAndLogsOnlyFromTheCallingThread) {
  constexpr int64_t w = 517, h = 611;
  ASSERT_GT(ConversionBands(h, TouchedBytes({nullptr, 3 * w, 3}, w, h, 1)), 1u) << "the opaque copy is banded";
  Value p = noisePicture(w, h, NativeForm::CGContext, kCGImageAlphaNoneSkipFirst, 3);
  Value mask = noisePicture(w, h, NativeForm::CGContext, kCGImageAlphaNoneSkipFirst, 4);
  std::vector<std::thread::id> loggedFrom;
  std::vector<std::string> lines;
  platform_testing::setLogCapture([&](const std::string& line) {
    loggedFrom.push_back(std::this_thread::get_id());
    lines.push_back(line);
  });
  debugOn();
  Image masked(NewNSImage(handle(p), handle(mask)));
  Image opaque(NewNSImage(handle(p), nullptr));
  setDebugging(false);
  platform_testing::setLogCapture(nullptr);

  for (const std::thread::id& id : loggedFrom) EXPECT_EQ(id, std::this_thread::get_id());
  const auto pastTheEnd = [](const std::string& line) { return line.rfind("y too big: 611 of 611 in GetRow", 0) == 0; };
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), pastTheEnd), 3) << "each reader's cursor walked every row";

  PictureReader pixels, maskPixels;
  ASSERT_TRUE(pixels.GetPictureReader(handle(p)));
  ASSERT_TRUE(maskPixels.GetPictureReader(handle(mask)));
  const KernelChoice widest{&ActivePixelKernels(), 0};
  for (const auto& [image, c] : {std::pair{repOf(masked), Conversion{RowsOf(pixels), RowsOf(maskPixels), true, w, h}},
                                 std::pair{repOf(opaque), Conversion{RowsOf(pixels), {}, false, w, h}}}) {
    ASSERT_NE(image, nullptr);
    const size_t rowBytes = static_cast<size_t>(image->bytesPerRow());
    std::vector<uint8_t> oneThread(rowBytes * h), got(rowBytes * h);
    c.run(widest, 1, oneThread, rowBytes);
    for (int64_t y = 0; y < h; ++y) {
      const uint8_t* row = image->bitmapData() + y * rowBytes;
      std::copy(row, row + c.pixelBytes() * w, got.begin() + y * rowBytes);
    }
    EXPECT_TRUE(got == oneThread) << (c.masked ? "masked" : "opaque")
                                  << ": rows differing from the one-thread conversion:"
                                  << differingRows(got, oneThread, rowBytes);
  }
}

}  // namespace
