/*
 * Keeps an image's pixels in one of three forms: memory the caller owns, a buffer of its own held
 * by a data provider, or a Core Graphics image not yet drawn. The initialisers choose the form,
 * and bitmapData turns the third into the second on first use. CGImage lends its own buffer to the
 * image it makes where the pixel layout allows, and bitmapData ends that sharing before it hands
 * out a writable pointer. The reference counts of image and provider decide whether ending it
 * needs a copy, so each retain and release here matters to that test.
 */
#include "platform/appkit/NSBitmapImageRep.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/appkit/AppKitPrivate.h"
#include "platform/corefoundation/CFBase.h"
#include "platform/coregraphics/CGDataProviderCopy.h"

using runtime_class::Function;

namespace {

// The +1 from alloc is never given back: the string serves as a constant for the whole process.
NSString* immortalString(const char* text) {
  NSString* string = NSString::alloc()->initWithUTF8String(text);
  string->makeImmortal();
  return string;
}

}  // namespace

NSString* const NSCalibratedRGBColorSpace = immortalString("NSCalibratedRGBColorSpace");
NSString* const NSDeviceRGBColorSpace = immortalString("NSDeviceRGBColorSpace");
NSString* const NSCalibratedWhiteColorSpace = immortalString("NSCalibratedWhiteColorSpace");
NSString* const NSDeviceWhiteColorSpace = immortalString("NSDeviceWhiteColorSpace");

namespace {

// Built by the initialisers and destroyed in deallocBitmap. At most one of image and sharedImage
// is set: the first is the source of the pixels, the second a view of them.
struct BitmapState {
  // Points into buffer, or at the caller's plane when buffer is null; null while only image holds
  // the pixels.
  unsigned char* data = nullptr;
  // The owner of data (bufferBytes long) when the representation made the buffer; the shared
  // image holds it too.
  CGDataProviderRef buffer = nullptr;
  // Kept because a copy made on detaching needs the length, row padding included.
  size_t bufferBytes = 0;
  // The image last made over buffer, with one reference of our own; null when nothing shares the
  // buffer.
  CGImageRef sharedImage = nullptr;
  // The distance between row starts, padding included, so it may exceed the width times the pixel
  // size.
  NSInteger bytesPerRow = 0;
  NSInteger bitsPerPixel = 0;
  NSInteger samplesPerPixel = 0;
  NSString* colorSpaceName = nil;
  // The image the representation was made from, until its pixels are first asked for.
  CGImageRef image = nullptr;
};

// Initialised at compile time, so the registration that runs at load can use it whatever the order
// of the other initialisers.
constinit const IvarState<BitmapState> kState("NSBitmapImageRep");

NSBitmapImageRep* repOf(id self) { return static_cast<NSBitmapImageRep*>(self); }

// Compares the text, not the pointer, so a caller's own string of the same content counts. nil is
// neither RGB nor white, which makes the initialiser refuse it.
bool isRGB(NSString* name) {
  return name && (name->isEqualToString(NSCalibratedRGBColorSpace) || name->isEqualToString(NSDeviceRGBColorSpace));
}
bool isWhite(NSString* name) {
  return name && (name->isEqualToString(NSCalibratedWhiteColorSpace) || name->isEqualToString(NSDeviceWhiteColorSpace));
}

constexpr NSInteger kRowAlignment = 16;

// What init leaves to NSImageRep: the sizes in pixels and points, and the alpha flag.
id initImageRep(id self, NSInteger pixelsWide, NSInteger pixelsHigh, BOOL hasAlpha) {
  // Runs the superclass's init first; the setters then work on an initialised object. One pixel is
  // given one point.
  NSBitmapImageRep* rep = repOf(objc::sendSuper<id>(NSImageRep::class_(), self, OBJC_SEL("init")));
  rep->setPixelsWide(pixelsWide);
  rep->setPixelsHigh(pixelsHigh);
  rep->setSize(NSMakeSize(static_cast<double>(pixelsWide), static_cast<double>(pixelsHigh)));
  rep->setAlpha(hasAlpha);
  return rep;
}

// An initialiser owns the reference that alloc gave, so a failing one must release it before it
// answers nil.
id fail(id self) {
  repOf(self)->release();
  return nil;
}

// Runs when the last holder of the provider lets go, which may be an image that outlived the
// representation. It pairs with the malloc in takeNewBuffer.
void freeBuffer(void*, const void* data, size_t) { std::free(const_cast<void*>(data)); }

// A buffer of that size owned by a new provider (a copy of from, or holding whatever the memory
// held: the real OS promises nothing, and its allocator hands out recently freed large blocks
// again as they are); false, the state untouched, when memory runs out.
bool takeNewBuffer(BitmapState& state, size_t bytes, const unsigned char* from) {
  // malloc(0) may answer null, which would look like a lack of memory, so at least one byte is
  // asked for.
  void* data = std::malloc(bytes ? bytes : 1);
  if (!data) return false;
  if (from) std::memcpy(data, from, bytes);
  CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, data, bytes, freeBuffer);
  // Without a provider nobody else would free the block.
  if (!provider) {
    std::free(data);
    return false;
  }
  // Released only after the copy, because from may point into this very buffer.
  CGDataProviderRelease(state.buffer);
  state.buffer = provider;
  state.bufferBytes = bytes;
  state.data = static_cast<unsigned char*>(data);
  return true;
}

// The product cannot overflow: both initialisers bound the row length and the height before they
// get here or to materialize.
bool allocateBuffer(BitmapState& state, NSInteger pixelsHigh) {
  return takeNewBuffer(state, static_cast<size_t>(state.bytesPerRow) * static_cast<size_t>(pixelsHigh), nullptr);
}

id initWithBitmapDataPlanes(id self, SEL, unsigned char** planes, NSInteger pixelsWide, NSInteger pixelsHigh,
                            NSInteger bitsPerSample, NSInteger samplesPerPixel, BOOL hasAlpha, BOOL isPlanar,
                            NSString* colorSpaceName, NSInteger bytesPerRow, NSInteger bitsPerPixel) {
  // Zero stands for an unsupported colour space and fails the check below.
  NSInteger colourSamples = isRGB(colorSpaceName) ? 3 : isWhite(colorSpaceName) ? 1 : 0;
  bool valid = pixelsWide > 0 && pixelsHigh > 0 && bitsPerSample == 8 && !isPlanar && colourSamples &&
               samplesPerPixel == colourSamples + (hasAlpha ? 1 : 0) && bytesPerRow >= 0 && bitsPerPixel >= 0;
  if (valid) {
    // Zero asks for tightly packed pixels: RGB with alpha gives 8 * 4 = 32 bits. A larger value
    // leaves unused bytes after the samples, but must be whole bytes.
    if (bitsPerPixel == 0) bitsPerPixel = bitsPerSample * samplesPerPixel;
    valid = bitsPerPixel >= bitsPerSample * samplesPerPixel && bitsPerPixel % 8 == 0;
  }
  // Rows and the whole buffer must be addressable without overflow.
  NSInteger minimumRow = 0;
  if (valid) {
    // Divides instead of multiplying, so the test itself cannot overflow; bitsPerPixel is at least
    // 8 here.
    valid = pixelsWide <= std::numeric_limits<NSInteger>::max() / bitsPerPixel;
    if (valid) minimumRow = (pixelsWide * bitsPerPixel + 7) / 8;
  }
  if (valid && bytesPerRow == 0) {
    valid = minimumRow <= std::numeric_limits<NSInteger>::max() - kRowAlignment;
    // Rounds up to a multiple of 16: 5 pixels of 24 bits need 15 bytes and get 16, 5 pixels of 32
    // bits need 20 and get 32.
    bytesPerRow = (minimumRow + kRowAlignment - 1) / kRowAlignment * kRowAlignment;
  }
  valid = valid && bytesPerRow >= minimumRow && bytesPerRow <= std::numeric_limits<NSInteger>::max() / pixelsHigh;
  // Bad arguments are tested first, so they do not use up an armed failure.
  if (!valid || NSImageInitFails(repOf(self)->getClass())) return fail(self);
  self = initImageRep(self, pixelsWide, pixelsHigh, hasAlpha);
  BitmapState& state = kState.build(self);
  state.samplesPerPixel = samplesPerPixel;
  state.bitsPerPixel = bitsPerPixel;
  state.bytesPerRow = bytesPerRow;
  state.colorSpaceName = objc_retain(colorSpaceName);
  // Only the first plane is read, as the data is meshed. The memory stays the caller's: with
  // buffer left null it is not freed here, and it must outlive its use by the representation.
  if (planes && planes[0]) {
    state.data = planes[0];
  } else if (!allocateBuffer(state, pixelsHigh)) {
    return fail(self);
  }
  return self;
}

id initWithCGImage(id self, SEL, CGImageRef image) {
  size_t width = image ? CGImageGetWidth(image) : 0, height = image ? CGImageGetHeight(image) : 0;
  // The limit of 2^20 pixels a side keeps a row within 2^22 bytes and the buffer within 2^42.
  if (!width || !height || width > (1u << 20) || height > (1u << 20) || NSImageInitFails(repOf(self)->getClass())) {
    return fail(self);
  }
  CGImageAlphaInfo alpha = CGImageGetAlphaInfo(image);
  const BOOL hasAlpha =
      alpha != kCGImageAlphaNone && alpha != kCGImageAlphaNoneSkipFirst && alpha != kCGImageAlphaNoneSkipLast;
  self = initImageRep(self, static_cast<NSInteger>(width), static_cast<NSInteger>(height), hasAlpha);
  BitmapState& state = kState.build(self);
  // Nothing is drawn yet. The layout set below describes the buffer that materialize will make,
  // whatever the image's own format is.
  state.image = CGImageRetain(image);
  state.samplesPerPixel = 4;
  state.bitsPerPixel = 32;
  state.bytesPerRow = (static_cast<NSInteger>(width) * 4 + kRowAlignment - 1) / kRowAlignment * kRowAlignment;
  state.colorSpaceName = objc_retain(NSCalibratedRGBColorSpace);
  return self;
}

// Draws the image the representation was made from into a buffer of its own, once.
void materialize(id self, BitmapState& state) {
  if (!state.image || state.data) return;
  const NSInteger wide = repOf(self)->pixelsWide(), high = repOf(self)->pixelsHigh();
  // When memory runs out the image stays, so CGImage still answers it and a later bitmapData tries
  // again.
  if (!allocateBuffer(state, high)) return;
  CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
  CGContextRef context =
      CGBitmapContextCreate(state.data, static_cast<size_t>(wide), static_cast<size_t>(high), 8,
                            static_cast<size_t>(state.bytesPerRow), space, kCGImageAlphaPremultipliedLast);
  CGColorSpaceRelease(space);
  if (context) {
    // Copy mode replaces the destination; normal blending would mix transparent pixels with the
    // buffer's unspecified content.
    CGContextSetBlendMode(context, kCGBlendModeCopy);
    CGContextDrawImage(context, CGRectMake(0, 0, static_cast<double>(wide), static_cast<double>(high)), state.image);
    CGContextRelease(context);
  }
  // From now on the buffer is the representation's pixels; the caller may change them.
  CGImageRelease(state.image);
  state.image = nullptr;
}

void detachSharedImage(BitmapState& state) {
  if (!state.sharedImage) return;
  // Held only here (and the buffer only by the image and here): nobody sees later writes.
  if (CFGetRetainCount(state.sharedImage) > 1 || CFGetRetainCount(state.buffer) > 2) {
    // The old image keeps the old provider, and the representation moves to the copy. If the copy
    // fails, sharedImage stays set as the sign that writing is not allowed.
    if (!takeNewBuffer(state, state.bufferBytes, state.data)) return;
  }
  CGImageRelease(state.sharedImage);
  state.sharedImage = nullptr;
}

unsigned char* bitmapData(id self, SEL) {
  BitmapState& state = kState.of(self);
  materialize(self, state);
  detachSharedImage(state);
  // A sharedImage still set means the detaching copy failed: null is answered rather than a
  // pointer that would alter someone's image. A copy moves the pixels, so callers must not reuse a
  // pointer from before a call to CGImage.
  return state.sharedImage ? nullptr : state.data;
}

CGImageRef autoreleased(CGImageRef image) {
  if (image) CFAutorelease(image);
  return image;
}

CGImageRef cgImage(id self, SEL) {
  BitmapState& state = kState.of(self);
  if (state.image) return state.image;
  if (!state.data) return nullptr;
  // The pool's reference counts as another holder, so bitmapData copies the pixels until the pool
  // drains.
  if (state.sharedImage) return autoreleased(CGImageRetain(state.sharedImage));
  const BOOL hasAlpha = repOf(self)->hasAlpha();
  const size_t width = static_cast<size_t>(repOf(self)->pixelsWide());
  const size_t height = static_cast<size_t>(repOf(self)->pixelsHigh());
  const unsigned char* bytes = state.data;
  size_t rowBytes = static_cast<size_t>(state.bytesPerRow);
  size_t bitsPerPixel = static_cast<size_t>(state.bitsPerPixel);
  // RGB in 24 or 32 bits is taken as it lies; grey is widened to RGB with the same alpha, and
  // pixels wider than their samples are repacked, both into 32-bit RGBA.
  const bool grey = state.samplesPerPixel < 3;
  std::vector<unsigned char> rgba;
  // Grey 100 with alpha 128 becomes 100, 100, 100, 128; without alpha the last byte is 255.
  if (grey || (bitsPerPixel != 24 && bitsPerPixel != 32)) {
    const size_t pixelBytes = bitsPerPixel / 8;
    rgba.resize(width * height * 4);
    for (size_t y = 0; y < height; ++y) {
      for (size_t x = 0; x < width; ++x) {
        // The source steps by its padded rows and full pixel size, while the result is packed
        // without padding.
        const unsigned char* p = state.data + y * rowBytes + x * pixelBytes;
        unsigned char* q = &rgba[(y * width + x) * 4];
        q[0] = p[0];
        q[1] = grey ? p[0] : p[1];
        q[2] = grey ? p[0] : p[2];
        q[3] = hasAlpha ? p[grey ? 1 : 3] : 255;
      }
    }
    bytes = rgba.data(), rowBytes = width * 4, bitsPerPixel = 32;
  }
  const CGBitmapInfo info =
      hasAlpha ? kCGImageAlphaPremultipliedLast : (bitsPerPixel == 32 ? kCGImageAlphaNoneSkipLast : kCGImageAlphaNone);
  // The own buffer as it lies is shared; any other pixels are copied.
  const bool shares = state.buffer && bytes == state.data;
  // The copy is needed because rgba dies on return and the caller's memory is not ours to keep
  // alive.
  CGDataProviderRef provider =
      shares ? CGDataProviderRetain(state.buffer) : CGDataProviderCreateWithCopyOfData(bytes, rowBytes * height);
  CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
  CGImageRef image = CGImageCreate(width, height, 8, bitsPerPixel, rowBytes, space, info, provider, nullptr, true,
                                   kCGRenderingIntentDefault);
  CGColorSpaceRelease(space);
  // The image holds its own reference, so a shared buffer is left with two holders, the number
  // detachSharedImage expects.
  CGDataProviderRelease(provider);
  // Only a sharing image is kept. A converted or copied one would miss later writes to the pixels,
  // so it is made anew on each call.
  if (shares && image) state.sharedImage = CGImageRetain(image);
  return autoreleased(image);
}

NSInteger bytesPerRow(id self, SEL) { return kState.of(self).bytesPerRow; }
NSInteger bitsPerPixel(id self, SEL) { return kState.of(self).bitsPerPixel; }
// Constant, as the initialisers accept or produce nothing else.
NSInteger bitsPerSample(id, SEL) { return 8; }
NSInteger samplesPerPixel(id self, SEL) { return kState.of(self).samplesPerPixel; }
BOOL isPlanar(id, SEL) { return NO; }
NSString* colorSpaceName(id self, SEL) { return kState.of(self).colorSpaceName; }

void deallocBitmap(id self, SEL) {
  BitmapState& state = kState.of(self);
  // Null members are fine here. Releasing the provider frees the pixels only if no image still
  // uses them.
  CGImageRelease(state.sharedImage);
  CGDataProviderRelease(state.buffer);
  CGImageRelease(state.image);
  objc_release(state.colorSpaceName);
  // The state goes before the superclass's dealloc, after which the object may not be touched.
  kState.destroy(self);
  objc::sendSuper<void>(NSImageRep::class_(), self, OBJC_SEL("dealloc"));
}

}  // namespace

// Registered with the other framework classes, after the root class and its superclass.
__attribute__((constructor(102))) static void qlx_registerNSBitmapImageRep() {
  // The selector strings must match those the header sends, or the calls find no method.
  kState.makeClass(
      qlx_registerNSImageRep(),
      {Function<&initWithBitmapDataPlanes>(
           "initWithBitmapDataPlanes:pixelsWide:pixelsHigh:bitsPerSample:samplesPerPixel:hasAlpha:isPlanar:"
           "colorSpaceName:bytesPerRow:bitsPerPixel:"),
       Function<&initWithCGImage>("initWithCGImage:"), Function<&bitmapData>("bitmapData"),
       Function<&cgImage>("CGImage"), Function<&bytesPerRow>("bytesPerRow"), Function<&bitsPerPixel>("bitsPerPixel"),
       Function<&bitsPerSample>("bitsPerSample"), Function<&samplesPerPixel>("samplesPerPixel"),
       Function<&isPlanar>("isPlanar"), Function<&colorSpaceName>("colorSpaceName"),
       Function<&deallocBitmap>("dealloc")});
}
