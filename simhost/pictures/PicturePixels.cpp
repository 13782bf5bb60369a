// Pixels of host pictures: the two native forms read and written as straight RGBA, Core
// Graphics images of pictures, and drawing one picture into another. All composition and
// scaling goes through the Core Graphics stand-in; gd pictures are converted on the way in and
// out.
#include <gd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/appkit/NSImage.h"
#include "platform/testing/CGPixels.h"
#include "simhost/pictures/PicturesInternal.h"

namespace simhost {

namespace {

constexpr CGBitmapInfo kStraightRGBA =
    static_cast<CGBitmapInfo>(kCGImageAlphaLast) | kCGBitmapByteOrder32Big;  // R G B A in memory

// gd counts alpha the other way round and in 7 bits: 255 gives 0 (opaque), 0 gives 127
// (transparent) and 128 gives 63.
int alphaToGD(uint8_t alpha) { return 127 - (alpha * 127 + 127) / 255; }

bool isGD(const PictureState& s) {
  return s.gd && (s.form == NativeForm::GDTrueColor || s.form == NativeForm::GDPalette);
}

RGBA gdPixel(gdImagePtr im, int x, int y) {
  // A removed row has a null pointer, which gdImageGetPixel would follow.
  if (im->trueColor && !im->tpixels[y]) return RGBA{};  // a row taken out of the record
  const int c = gdImageGetPixel(im, x, y);
  return RGBA{static_cast<uint8_t>(gdImageRed(im, c)), static_cast<uint8_t>(gdImageGreen(im, c)),
              static_cast<uint8_t>(gdImageBlue(im, c)), alphaFromGD(gdImageAlpha(im, c))};
}

void setGDPixel(gdImagePtr im, int x, int y, RGBA p) {
  const int a = alphaToGD(p.a);
  if (im->trueColor) {
    // Written straight into the row so that gd's blending setting plays no part and the pixel,
    // alpha included, replaces the old one. Writes to a removed row are dropped.
    if (im->tpixels[y]) im->tpixels[y][x] = gdTrueColorAlpha(p.r, p.g, p.b, a);
    return;
  }
  // In a palette image the colour is looked up, added if there is room, or replaced by the closest
  // entry, so a pixel may read back slightly different.
  gdImageSetPixel(im, x, y, gdImageColorResolveAlpha(im, p.r, p.g, p.b, a));
}

// Straight RGBA rows of a gd picture.
std::vector<uint8_t> gdToRGBA(gdImagePtr im) {
  const int w = gdImageSX(im), h = gdImageSY(im);
  std::vector<uint8_t> bytes(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const RGBA p = gdPixel(im, x, y);
      // Relies on RGBA being four bytes in the order r, g, b, a, the same layout that
      // kStraightRGBA describes.
      std::memcpy(&bytes[(static_cast<size_t>(y) * w + x) * 4], &p, 4);
    }
  return bytes;
}

// Expects width * height * 4 bytes, rows from the top without padding.
void rgbaToGD(const uint8_t* bytes, gdImagePtr im) {
  const int w = gdImageSX(im), h = gdImageSY(im);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      RGBA p;
      std::memcpy(&p, bytes + (static_cast<size_t>(y) * w + x) * 4, 4);
      setGDPixel(im, x, y, p);
    }
  }
}

void freeCopy(void*, const void* data, size_t) { std::free(const_cast<void*>(data)); }

// The image gets its own copy of the bytes because it can outlive the caller's vector. The caller
// owns the result.
CGImageRef imageOfRGBA(const std::vector<uint8_t>& bytes, size_t w, size_t h) {
  // malloc(0) may return null, which would look like a failure; asking for at least one byte
  // avoids that.
  void* copy = std::malloc(bytes.size() ? bytes.size() : 1);
  if (!copy) return nullptr;
  if (!bytes.empty()) std::memcpy(copy, bytes.data(), bytes.size());
  CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
  CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, copy, bytes.size(), freeCopy);
  CGImageRef image =
      CGImageCreate(w, h, 8, 32, w * 4, space, kStraightRGBA, provider, nullptr, true, kCGRenderingIntentDefault);
  // The image holds the provider from here on, so the copy is freed by freeCopy when the image
  // lets go of it, not on this line.
  CGDataProviderRelease(provider);
  CGColorSpaceRelease(space);
  return image;
}

// A straight RGBA context over the caller's bytes.
CGContextRef contextOverRGBA(std::vector<uint8_t>& bytes, size_t w, size_t h) {
  // The context draws directly into the vector, which therefore has to outlive it and must not be
  // resized meanwhile.
  CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
  CGContextRef c = CGBitmapContextCreate(bytes.data(), w, h, 8, w * 4, space, kStraightRGBA);
  CGColorSpaceRelease(space);
  return c;
}

// The rectangle (x, y, w, h) of an image (measured from the top) as an image of its own.
CGImageRef cropped(CGImageRef image, double x, double y, double w, double h, double imageHeight) {
  // Fractions round up so that no part of the rectangle is lost: 10.5 wide becomes 11 pixels.
  const size_t pw = static_cast<size_t>(std::ceil(w)), ph = static_cast<size_t>(std::ceil(h));
  CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
  CGContextRef part = CGBitmapContextCreate(nullptr, pw, ph, 8, 0, space, kCGImageAlphaPremultipliedLast);
  CGColorSpaceRelease(space);
  if (!part) return nullptr;
  CGContextSetBlendMode(part, kCGBlendModeCopy);
  CGContextSetInterpolationQuality(part, kCGInterpolationNone);
  const double fullW = static_cast<double>(CGImageGetWidth(image));
  // Shifts the whole image so that the wanted part lands on the small context. With an image 100
  // high, y = 10 and h = 20, the origin is -70: the context then shows image rows 10 to 30 from
  // the top.
  CGContextDrawImage(part, CGRectMake(-x, y + h - imageHeight, fullW, imageHeight), image);
  CGImageRef out = CGBitmapContextCreateImage(part);
  CGContextRelease(part);
  return out;
}

RGBA unpremultiply(CGPixelRGBA p) {
  // Without alpha there is no colour to recover, and the division below would be by zero.
  if (p.a == 0) return RGBA{0, 0, 0, 0};
  // Adding half the divisor rounds to nearest: c = 64 with alpha 128 gives 128. The cap covers a
  // colour byte larger than its alpha.
  auto back = [&](uint8_t c) { return static_cast<uint8_t>(std::min(255, (c * 255 + p.a / 2) / p.a)); };
  return RGBA{back(p.r), back(p.g), back(p.b), p.a};
}

}  // namespace

// The reverse of alphaToGD, rounded to nearest: 0 gives 255, 127 gives 0 and 63 gives 129. A gd
// alpha survives the trip to 8 bits and back unchanged, so drawPicture can convert a whole gd
// picture without altering untouched alpha. The other way is not exact: 128 returns as 129.
uint8_t alphaFromGD(int gdAlpha) { return static_cast<uint8_t>(((127 - gdAlpha) * 255 + 63) / 127); }

// The caller supplies width * height * 4 bytes of straight RGBA; the size is not passed and cannot
// be checked.
void writeRGBA(REALpicture picture, const uint8_t* bytes) {
  PictureState& s = pictureState(picture);
  const size_t w = static_cast<size_t>(s.width), h = static_cast<size_t>(s.height);
  if (s.context) {
    // Going through an image lets Core Graphics convert to whatever byte order and alpha format
    // the context was made with.
    CGImageRef image = imageOfRGBA(std::vector<uint8_t>(bytes, bytes + w * h * 4), w, h);
    // Copy mode replaces the old pixels instead of blending over them. The state is restored
    // because drawPicture later relies on the context's usual blending.
    CGContextSaveGState(s.context);
    CGContextSetBlendMode(s.context, kCGBlendModeCopy);
    CGContextSetInterpolationQuality(s.context, kCGInterpolationNone);
    CGContextDrawImage(s.context, CGRectMake(0, 0, double(w), double(h)), image);
    CGContextRestoreGState(s.context);
    CGImageRelease(image);
  } else if (isGD(s)) {
    rgbaToGD(bytes, s.gd);
  }
  dropDerived(s);
}

// The caller owns the image. A picture without a native form gives null.
CGImageRef imageOfPicture(const PictureState& s) {
  if (s.context) return CGBitmapContextCreateImage(s.context);
  if (isGD(s)) return imageOfRGBA(gdToRGBA(s.gd), gdImageSX(s.gd), gdImageSY(s.gd));
  return nullptr;
}

CGImageRef maskedImageOfPicture(const PictureState& s) {
  CGImageRef image = imageOfPicture(s);
  // A mask counts only for a picture without its own alpha channel.
  if (!image || s.hasAlphaChannel || !s.mask) return image;
  const PictureState& m = pictureState(s.mask);
  // A mask of another size is ignored, and the picture is then used unmasked.
  CGImageRef mask = m.width == s.width && m.height == s.height ? imageOfPicture(m) : nullptr;
  if (!mask) return image;
  CGImageRef masked = CGImageCreateWithMask(image, mask);
  CGImageRelease(mask);
  if (!masked) return image;
  // Just one image leaves this function: the plain one is released only once the masked one
  // exists.
  CGImageRelease(image);
  return masked;
}

void drawPicture(REALpicture dest, REALpicture source, double x, double y, double w, double h, double sx, double sy,
                 double sw, double sh) {
  PictureState& d = pictureState(dest);
  const PictureState& s = pictureState(source);
  // With a source 200 wide and sx = 50, an sw of -10000 becomes 150.
  if (sw <= 0) sw = static_cast<double>(s.width) - sx;
  if (sh <= 0) sh = static_cast<double>(s.height) - sy;
  // sw or sh can still be zero or less here, when sx or sy lies at or beyond the source's edge.
  if (w == 0 || h == 0 || sw <= 0 || sh <= 0) return;
  CGImageRef image = maskedImageOfPicture(s);
  if (!image) return;
  std::vector<uint8_t> gdBytes;
  // Retained so that the release at the end balances for the picture's own context as well as for
  // a temporary one.
  CGContextRef target = d.context ? CGContextRetain(d.context) : nullptr;
  if (!target && isGD(d)) {
    // A gd destination is copied out to RGBA, drawn on there and written back below.
    gdBytes = gdToRGBA(d.gd);
    target = contextOverRGBA(gdBytes, static_cast<size_t>(d.width), static_cast<size_t>(d.height));
  }
  // Only the source rectangle is drawn: cut out first, so that scaling does not blend in the
  // pixels around it.
  if (sx != 0 || sy != 0 || sw != double(s.width) || sh != double(s.height)) {
    CGImageRef part = cropped(image, sx, sy, sw, sh, static_cast<double>(s.height));
    CGImageRelease(image);
    image = part;
  }
  // On a destination 100 high, y = 10 and h = 30 put the rectangle's lower edge at 60.
  if (target && image) {
    // Host rectangles are measured from the top; the context's user space from the bottom.
    CGContextDrawImage(target, CGRectMake(x, static_cast<double>(d.height) - y - h, w, h), image);
    // The bytes are filled only for a gd destination; without this step the drawing would stay in
    // the temporary copy.
    if (!gdBytes.empty()) rgbaToGD(gdBytes.data(), d.gd);
    dropDerived(d);
  }
  CGContextRelease(target);
  CGImageRelease(image);
}

RGBA pixelAt(REALpicture picture, int64_t x, int64_t y) {
  const PictureState& s = pictureState(picture);
  if (x < 0 || y < 0 || x >= s.width || y >= s.height) return RGBA{};
  // The context's colours are multiplied by alpha, so at low alpha the colour read can differ from
  // the one set.
  if (s.context)
    return unpremultiply(CGBitmapContextGetPixel(s.context, static_cast<size_t>(x), static_cast<size_t>(y)));
  if (isGD(s)) return gdPixel(s.gd, static_cast<int>(x), static_cast<int>(y));
  return RGBA{};
}

void setPixel(REALpicture picture, int64_t x, int64_t y, RGBA p) {
  PictureState& s = pictureState(picture);
  if (x < 0 || y < 0 || x >= s.width || y >= s.height) return;
  if (s.context) {
    CGContextSaveGState(s.context);
    CGContextSetBlendMode(s.context, kCGBlendModeCopy);
    CGContextSetRGBFillColor(s.context, p.r / 255.0, p.g / 255.0, p.b / 255.0, p.a / 255.0);
    // User space counts from the bottom: in a picture 100 high, row 0 is filled at y = 99.
    CGContextFillRect(s.context, CGRectMake(static_cast<double>(x), static_cast<double>(s.height - 1 - y), 1, 1));
    CGContextRestoreGState(s.context);
  } else if (isGD(s)) {
    setGDPixel(s.gd, static_cast<int>(x), static_cast<int>(y), p);
  }
  dropDerived(s);
}

void fillPicture(REALpicture picture, RGBA p) {
  PictureState& s = pictureState(picture);
  if (s.context) {
    CGContextSaveGState(s.context);
    CGContextSetBlendMode(s.context, kCGBlendModeCopy);
    CGContextSetRGBFillColor(s.context, p.r / 255.0, p.g / 255.0, p.b / 255.0, p.a / 255.0);
    CGContextFillRect(s.context, CGRectMake(0, 0, static_cast<double>(s.width), static_cast<double>(s.height)));
    CGContextRestoreGState(s.context);
  } else if (isGD(s)) {
    // Setting pixels one by one keeps the alpha as given and passes over removed rows.
    for (int64_t y = 0; y < s.height; ++y)
      for (int64_t x = 0; x < s.width; ++x) setGDPixel(s.gd, static_cast<int>(x), static_cast<int>(y), p);
  }
  dropDerived(s);
}

// Called wherever pixels or the mask change here, so that the next handle request builds a fresh
// NSImage. Pixels written through a locked handle do not pass this way; clearCache is what drops
// the image then. Releasing nil does nothing.
void dropDerived(PictureState& s) {
  objc_release(s.nativeImage);
  s.nativeImage = nullptr;
}

}  // namespace simhost
