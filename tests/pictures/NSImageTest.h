// Helpers for the tests of NewNSImage: the result held and released, its representation's
// pixels read only through the representation's row length and pixel size, painted pictures,
// and the function's own debug lines.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/appkit/NSBitmapImageRep.h"
#include "platform/appkit/NSImage.h"
#include "tests/pictures/PictureTest.h"

struct ImageReleaser {
  void operator()(NSImage* image) const { image->release(); }
};
using Image = std::unique_ptr<NSImage, ImageReleaser>;

inline NSBitmapImageRep* repOf(const Image& image) {
  return image ? static_cast<NSBitmapImageRep*>(image->representations()->firstObject()) : nullptr;
}

// The samples of pixel (x, y).
inline std::vector<uint8_t> bytesAt(NSBitmapImageRep* rep, int64_t x, int64_t y) {
  const uint8_t* p = rep->bitmapData() + y * rep->bytesPerRow() + x * (rep->bitsPerPixel() / 8);
  return std::vector<uint8_t>(p, p + rep->samplesPerPixel());
}

// Every pixel's samples, row by row.
inline std::vector<std::vector<uint8_t>> allBytes(NSBitmapImageRep* rep) {
  std::vector<std::vector<uint8_t>> out;
  for (int64_t y = 0; y < rep->pixelsHigh(); ++y)
    for (int64_t x = 0; x < rep->pixelsWide(); ++x) out.push_back(bytesAt(rep, x, y));
  return out;
}

// The colours of paintDistinct as samples, followed by the given alpha (none when negative).
inline std::vector<std::vector<uint8_t>> paintedSamples(int64_t w, int64_t h, int alpha) {
  std::vector<std::vector<uint8_t>> out;
  for (int64_t y = 0; y < h; ++y) {
    for (int64_t x = 0; x < w; ++x) {
      const simhost::RGBA c = distinctColour(x, y);
      out.push_back({c.r, c.g, c.b});
      if (alpha >= 0) out.back().push_back(static_cast<uint8_t>(alpha));
    }
  }
  return out;
}

inline simhost::Value paintedPicture(int64_t w, int64_t h, bool hostHasImage = true,
                                     simhost::NativeForm form = simhost::NativeForm::ByApplication) {
  simhost::PictureOptions options;
  options.width = w;
  options.height = h;
  options.form = form;
  options.hostHasNativeImage = hostHasImage;
  simhost::Value p = simhost::newPicture(options);
  paintDistinct(simhost::pictureHandle(p));
  return p;
}

// The lines NewNSImage itself writes, by label, in order.
inline std::vector<std::string> pathTrace(const std::vector<std::string>& lines) {
  static const char* const kLabels[] = {"NewNSImage",
                                        "GetPictureReader picture...",
                                        "GetPictureReader mask...",
                                        "width",
                                        "height",
                                        "CopyPictureOSHandleNSImage...",
                                        "NSImage",
                                        "MyREALCopyPictureCGImage...",
                                        "w",
                                        "h",
                                        "MyREALGetPictureMask...",
                                        "Picture has mask, so redirect",
                                        "PictureReader..."};
  std::vector<std::string> out;
  for (const std::string& line : lines) {
    for (const std::string label : kLabels) {
      if (line.compare(0, label.size(), label) == 0 && (line.size() == label.size() || line[label.size()] == ' '))
        out.push_back(label);
    }
  }
  return out;
}
