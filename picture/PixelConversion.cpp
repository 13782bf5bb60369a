/*
 * Works out where the rows of open pictures lie and runs a row kernel over them in bands; rows are
 * addressed by index alone, so bands share no cursor.
 */
#include "picture/PixelConversion.h"

#include "picture/RowBands.h"

namespace {

constexpr uint8_t kZeroPixel[kSourceBytesPerPixel] = {};
constexpr PixelChannels kZeroChannels = {0, 0, 0, 0};

}  // namespace

PixelRows RowsOf(const PictureReader& reader) {
  const PixelChannels* channels = PixelChannelsOfFormat(reader.Format());
  // Both the row distance and the step are 0, so any row and pixel reads the same zero word, and
  // the step of 0 makes the kernel choice fall back to the reference.
  if (!channels) return PixelRows{kZeroPixel, 0, nullptr, kZeroChannels, 0};
  const bool gd = reader.Format() == kPictureFormatGDTrueColor;
  return PixelRows{reader.Pixelbase(), static_cast<size_t>(reader.BytesPerRow()), gd ? reader.RowTable() : nullptr,
                   *channels, kSourceBytesPerPixel};
}

size_t TouchedBytes(const BitmapTarget& target, size_t width, size_t height, size_t sources) {
  // With 400 target bytes per row, width 100, height 10 and two sources: (400 + 2 * 4 * 100) * 10
  // = 12000.
  return (target.bytesPerRow + sources * kSourceBytesPerPixel * width) * height;
}

void ComposeMaskedRows(const MaskedConversion& c, size_t bands) {
  RunBands(c.height, bands, [&c](RowBand band) {
    for (size_t y = band.first; y < band.end; ++y)
      c.kernel(c.picture.row(y), c.mask.row(y), c.target.data + y * c.target.bytesPerRow, c.target.bytesPerPixel,
               c.width);
  });
}

void CopyOpaqueRows(const OpaqueConversion& c, size_t bands) {
  RunBands(c.height, bands, [&c](RowBand band) {
    for (size_t y = band.first; y < band.end; ++y)
      c.kernel(c.picture.row(y), c.target.data + y * c.target.bytesPerRow, c.target.bytesPerPixel, c.width);
  });
}
