#include "platform/appkit/NSBitmapImageRep.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/appkit/AppKitPrivate.h"

OBJC_FRAMEWORK_CLASS_IMPLEMENTATION(
    NSBitmapImageRep, NSImageRep, OBJC_METHOD(NSBitmapImageRep, "bitmapData", bitmapDataImp),
    OBJC_METHOD(NSBitmapImageRep,
                "initWithBitmapDataPlanes:pixelsWide:pixelsHigh:bitsPerSample:samplesPerPixel:"
                "hasAlpha:isPlanar:colorSpaceName:bytesPerRow:bitsPerPixel:",
                initWithBitmapDataPlanesImp),
    OBJC_METHOD(NSBitmapImageRep, "initWithCGImage:", initWithCGImageImp),
    OBJC_METHOD(NSBitmapImageRep, "hasAlpha", hasAlphaImp), OBJC_METHOD(NSBitmapImageRep, "CGImage", CGImageImp))

namespace {
NSString* immortalString(const char* text) {
  NSString* string = NSString::alloc()->initWithUTF8String(text);
  string->makeImmortal();
  return string;
}

bool isRGB(NSString* name) {
  return name && (name->isEqualToString(NSCalibratedRGBColorSpace) || name->isEqualToString(NSDeviceRGBColorSpace));
}
bool isWhite(NSString* name) {
  return name && (name->isEqualToString(NSCalibratedWhiteColorSpace) || name->isEqualToString(NSDeviceWhiteColorSpace));
}

constexpr NSInteger kRowAlignment = 16;
}  // namespace

NSString* const NSCalibratedRGBColorSpace = immortalString("NSCalibratedRGBColorSpace");
NSString* const NSDeviceRGBColorSpace = immortalString("NSDeviceRGBColorSpace");
NSString* const NSCalibratedWhiteColorSpace = immortalString("NSCalibratedWhiteColorSpace");
NSString* const NSDeviceWhiteColorSpace = immortalString("NSDeviceWhiteColorSpace");

NSBitmapImageRep* NSBitmapImageRep::initWithBitmapDataPlanesImp(unsigned char** planes, NSInteger pixelsWide,
                                                                NSInteger pixelsHigh, NSInteger bitsPerSample,
                                                                NSInteger samplesPerPixel, BOOL hasAlpha, BOOL isPlanar,
                                                                NSString* colorSpaceName, NSInteger bytesPerRow,
                                                                NSInteger bitsPerPixel) {
  NSInteger colourSamples = isRGB(colorSpaceName) ? 3 : isWhite(colorSpaceName) ? 1 : 0;
  bool valid = pixelsWide > 0 && pixelsHigh > 0 && bitsPerSample == 8 && !isPlanar && colourSamples &&
               samplesPerPixel == colourSamples + (hasAlpha ? 1 : 0) && bytesPerRow >= 0 && bitsPerPixel >= 0;
  if (valid) {
    if (bitsPerPixel == 0) bitsPerPixel = bitsPerSample * samplesPerPixel;
    valid = bitsPerPixel >= bitsPerSample * samplesPerPixel && bitsPerPixel % 8 == 0;
  }
  // Rows and the whole buffer must be addressable without overflow.
  NSInteger minimumRow = 0;
  if (valid) {
    valid = pixelsWide <= std::numeric_limits<NSInteger>::max() / bitsPerPixel;
    if (valid) minimumRow = (pixelsWide * bitsPerPixel + 7) / 8;
  }
  if (valid && bytesPerRow == 0) {
    valid = minimumRow <= std::numeric_limits<NSInteger>::max() - kRowAlignment;
    bytesPerRow = (minimumRow + kRowAlignment - 1) / kRowAlignment * kRowAlignment;
  }
  valid = valid && bytesPerRow >= minimumRow && bytesPerRow <= std::numeric_limits<NSInteger>::max() / pixelsHigh;
  if (!valid || NSImageInitFails(getClass())) {
    release();
    return nil;
  }
  pixelsWide_ = pixelsWide;
  pixelsHigh_ = pixelsHigh;
  size_ = NSMakeSize(static_cast<double>(pixelsWide), static_cast<double>(pixelsHigh));
  samplesPerPixel_ = samplesPerPixel;
  hasAlpha_ = hasAlpha;
  bitsPerPixel_ = bitsPerPixel;
  bytesPerRow_ = bytesPerRow;
  colorSpaceName_ = objc_retain(colorSpaceName);
  if (planes && planes[0]) {
    data_ = planes[0];
  } else if (!allocateBuffer()) {
    release();
    return nil;
  }
  return this;
}

namespace {
void freeBuffer(void*, const void* data, size_t) { std::free(const_cast<void*>(data)); }

// A provider that owns a buffer of that size (a copy of from, or holding whatever the memory
// held: the real OS promises nothing, and its allocator hands out recently freed large blocks
// again as they are); null when memory runs out.
CGDataProviderRef newBuffer(size_t bytes, const unsigned char* from) {
  void* data = std::malloc(bytes ? bytes : 1);
  if (!data) return nullptr;
  if (from) std::memcpy(data, from, bytes);
  CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, data, bytes, freeBuffer);
  if (!provider) std::free(data);
  return provider;
}
}  // namespace

bool NSBitmapImageRep::allocateBuffer() {
  buffer_ = newBuffer(static_cast<size_t>(bytesPerRow_) * static_cast<size_t>(pixelsHigh_), nullptr);
  data_ = buffer_ ? static_cast<unsigned char*>(const_cast<void*>(buffer_->bytes())) : nullptr;
  return data_ != nullptr;
}

void NSBitmapImageRep::detachSharedImage() {
  if (!sharedImage_) return;
  // Held only here (and the buffer only by the image and here): nobody sees later writes.
  if (sharedImage_->retainCount() > 1 || buffer_->retainCount() > 2) {
    CGDataProviderRef copy = newBuffer(buffer_->size(), data_);
    if (!copy) return;
    CGDataProviderRelease(buffer_);
    buffer_ = copy;
    data_ = static_cast<unsigned char*>(const_cast<void*>(buffer_->bytes()));
  }
  CGImageRelease(sharedImage_);
  sharedImage_ = nullptr;
}

NSBitmapImageRep* NSBitmapImageRep::initWithCGImageImp(CGImageRef image) {
  size_t width = image ? CGImageGetWidth(image) : 0, height = image ? CGImageGetHeight(image) : 0;
  if (!width || !height || width > (1u << 20) || height > (1u << 20) || NSImageInitFails(getClass())) {
    release();
    return nil;
  }
  image_ = CGImageRetain(image);
  pixelsWide_ = static_cast<NSInteger>(width);
  pixelsHigh_ = static_cast<NSInteger>(height);
  size_ = NSMakeSize(static_cast<double>(width), static_cast<double>(height));
  samplesPerPixel_ = 4;
  bitsPerPixel_ = 32;
  bytesPerRow_ = (pixelsWide_ * 4 + kRowAlignment - 1) / kRowAlignment * kRowAlignment;
  CGImageAlphaInfo alpha = CGImageGetAlphaInfo(image);
  hasAlpha_ = alpha != kCGImageAlphaNone && alpha != kCGImageAlphaNoneSkipFirst && alpha != kCGImageAlphaNoneSkipLast;
  colorSpaceName_ = objc_retain(NSCalibratedRGBColorSpace);
  return this;
}

void NSBitmapImageRep::materialize() {
  if (!image_ || data_) return;
  if (!allocateBuffer()) return;
  CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
  CGContextRef context =
      CGBitmapContextCreate(data_, static_cast<size_t>(pixelsWide_), static_cast<size_t>(pixelsHigh_), 8,
                            static_cast<size_t>(bytesPerRow_), space, kCGImageAlphaPremultipliedLast);
  CGColorSpaceRelease(space);
  if (context) {
    CGContextSetBlendMode(context, kCGBlendModeCopy);
    CGContextDrawImage(context, CGRectMake(0, 0, static_cast<double>(pixelsWide_), static_cast<double>(pixelsHigh_)),
                       image_);
    CGContextRelease(context);
  }
  // From now on the buffer is the representation's pixels; the caller may change them.
  CGImageRelease(image_);
  image_ = nullptr;
}

unsigned char* NSBitmapImageRep::bitmapDataImp() {
  materialize();
  detachSharedImage();
  return sharedImage_ ? nullptr : data_;
}

CGImageRef NSBitmapImageRep::CGImageImp() {
  if (image_) return image_;
  if (!data_) return nullptr;
  if (sharedImage_) return objc_autorelease(CGImageRetain(sharedImage_));
  const size_t width = static_cast<size_t>(pixelsWide_), height = static_cast<size_t>(pixelsHigh_);
  const unsigned char* bytes = data_;
  size_t rowBytes = static_cast<size_t>(bytesPerRow_);
  size_t bitsPerPixel = static_cast<size_t>(bitsPerPixel_);
  // RGB in 24 or 32 bits is taken as it lies; grey is widened to RGB with the same alpha, and
  // pixels wider than their samples are repacked, both into 32-bit RGBA.
  const bool grey = samplesPerPixel_ < 3;
  std::vector<unsigned char> rgba;
  if (grey || (bitsPerPixel != 24 && bitsPerPixel != 32)) {
    const size_t pixelBytes = bitsPerPixel / 8;
    rgba.resize(width * height * 4);
    for (size_t y = 0; y < height; ++y) {
      for (size_t x = 0; x < width; ++x) {
        const unsigned char* p = data_ + y * rowBytes + x * pixelBytes;
        unsigned char* q = &rgba[(y * width + x) * 4];
        q[0] = p[0];
        q[1] = grey ? p[0] : p[1];
        q[2] = grey ? p[0] : p[2];
        q[3] = hasAlpha_ ? p[grey ? 1 : 3] : 255;
      }
    }
    bytes = rgba.data(), rowBytes = width * 4, bitsPerPixel = 32;
  }
  const CGBitmapInfo info =
      hasAlpha_ ? kCGImageAlphaPremultipliedLast : (bitsPerPixel == 32 ? kCGImageAlphaNoneSkipLast : kCGImageAlphaNone);
  // The own buffer as it lies is shared; any other pixels are copied.
  const bool shares = buffer_ && bytes == data_;
  CGDataProviderRef provider =
      shares ? CGDataProviderRetain(buffer_) : CGDataProviderCreateWithCopyOfData(bytes, rowBytes * height);
  CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
  CGImageRef image = CGImageCreate(width, height, 8, bitsPerPixel, rowBytes, space, info, provider, nullptr, true,
                                   kCGRenderingIntentDefault);
  CGColorSpaceRelease(space);
  CGDataProviderRelease(provider);
  if (shares && image) sharedImage_ = CGImageRetain(image);
  return objc_autorelease(image);
}

void NSBitmapImageRep::dealloc() {
  CGImageRelease(sharedImage_);
  sharedImage_ = nullptr;
  CGDataProviderRelease(buffer_);
  buffer_ = nullptr;
  data_ = nullptr;
  if (image_) CGImageRelease(image_);
  image_ = nullptr;
  objc_release(colorSpaceName_);
  colorSpaceName_ = nil;
  NSImageRep::dealloc();
}
