// Core Graphics: geometry, bitmap contexts over caller or own memory, images, drawing images
// scaled into rectangles, rectangle fills, blend modes and the graphics-state stack. Contexts,
// images, colour spaces and data providers are Core Foundation objects, reached only through
// these functions: CFRetain, CFRelease and CFGetRetainCount work on them, and the live-object
// ledger counts them like any other object.
//
// User space has its origin at the bottom left of a context and y growing upward, as on the real
// OS: row 0 in memory is the top row of the picture. All pixel work (format conversion,
// compositing, scaling) is done by pixman.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/corefoundation/CFBase.h"

// The functions and constants have C linkage, as the real framework's do.
extern "C" {

// As the real headers define it: double where pointers and longs are 64 bits wide, float
// otherwise.
#if defined(__LP64__) && __LP64__
typedef double CGFloat;
#define CGFLOAT_IS_DOUBLE 1
#else
typedef float CGFloat;
#define CGFLOAT_IS_DOUBLE 0
#endif

struct CGPoint {
  CGFloat x;
  CGFloat y;
};
struct CGSize {
  CGFloat width;
  CGFloat height;
};
struct CGRect {
  CGPoint origin;
  CGSize size;
};
// Maps (x, y) to (a x + c y + tx, b x + d y + ty).
struct CGAffineTransform {
  CGFloat a, b, c, d, tx, ty;
};

inline CGPoint CGPointMake(CGFloat x, CGFloat y) { return CGPoint{x, y}; }
inline CGSize CGSizeMake(CGFloat width, CGFloat height) { return CGSize{width, height}; }
inline CGRect CGRectMake(CGFloat x, CGFloat y, CGFloat width, CGFloat height) {
  return CGRect{{x, y}, {width, height}};
}
extern const CGPoint CGPointZero;
extern const CGSize CGSizeZero;
extern const CGRect CGRectZero;
extern const CGAffineTransform CGAffineTransformIdentity;

// Rectangles with a negative width or height are standardised (origin moved, sizes positive)
// by the functions below, as the real ones do.
CGRect CGRectStandardize(CGRect rect);
CGFloat CGRectGetMinX(CGRect rect);
CGFloat CGRectGetMinY(CGRect rect);
CGFloat CGRectGetMaxX(CGRect rect);
CGFloat CGRectGetMaxY(CGRect rect);
CGFloat CGRectGetMidX(CGRect rect);
CGFloat CGRectGetMidY(CGRect rect);
CGFloat CGRectGetWidth(CGRect rect);
CGFloat CGRectGetHeight(CGRect rect);
bool CGRectIsEmpty(CGRect rect);
bool CGRectEqualToRect(CGRect a, CGRect b);
bool CGPointEqualToPoint(CGPoint a, CGPoint b);
bool CGSizeEqualToSize(CGSize a, CGSize b);
bool CGRectContainsPoint(CGRect rect, CGPoint point);
bool CGRectIntersectsRect(CGRect a, CGRect b);
// The common part, or CGRectNull when there is none.
CGRect CGRectIntersection(CGRect a, CGRect b);
// The null rectangle (infinite origin, zero size); CGRectIsNull tells it apart.
extern const CGRect CGRectNull;
bool CGRectIsNull(CGRect rect);
CGRect CGRectUnion(CGRect a, CGRect b);
CGRect CGRectOffset(CGRect rect, CGFloat dx, CGFloat dy);
CGRect CGRectInset(CGRect rect, CGFloat dx, CGFloat dy);
// The smallest rectangle with integer coordinates that contains rect.
CGRect CGRectIntegral(CGRect rect);

CGAffineTransform CGAffineTransformMake(CGFloat a, CGFloat b, CGFloat c, CGFloat d, CGFloat tx, CGFloat ty);
CGAffineTransform CGAffineTransformMakeTranslation(CGFloat tx, CGFloat ty);
CGAffineTransform CGAffineTransformMakeScale(CGFloat sx, CGFloat sy);
// t1 applied first, then t2.
CGAffineTransform CGAffineTransformConcat(CGAffineTransform t1, CGAffineTransform t2);
CGAffineTransform CGAffineTransformInvert(CGAffineTransform t);
CGPoint CGPointApplyAffineTransform(CGPoint point, CGAffineTransform t);
CGRect CGRectApplyAffineTransform(CGRect rect, CGAffineTransform t);

// ---- Bitmap layout -------------------------------------------------------------------------

enum CGImageAlphaInfo : uint32_t {
  kCGImageAlphaNone = 0,
  kCGImageAlphaPremultipliedLast = 1,
  kCGImageAlphaPremultipliedFirst = 2,
  kCGImageAlphaLast = 3,
  kCGImageAlphaFirst = 4,
  kCGImageAlphaNoneSkipLast = 5,
  kCGImageAlphaNoneSkipFirst = 6,
  kCGImageAlphaOnly = 7,
};

enum CGImageByteOrderInfo : uint32_t {
  kCGImageByteOrderMask = 0x7000,
  kCGImageByteOrderDefault = 0u << 12,
  kCGImageByteOrder16Little = 1u << 12,
  kCGImageByteOrder32Little = 2u << 12,
  kCGImageByteOrder16Big = 3u << 12,
  kCGImageByteOrder32Big = 4u << 12,
};

// Options that combine with | (and with an alpha info) into one number.
typedef uint32_t CGBitmapInfo;
enum : uint32_t {
  kCGBitmapAlphaInfoMask = 0x1F,
  kCGBitmapFloatInfoMask = 0xF00,
  kCGBitmapFloatComponents = 1u << 8,
  kCGBitmapByteOrderMask = kCGImageByteOrderMask,
  kCGBitmapByteOrderDefault = kCGImageByteOrderDefault,
  kCGBitmapByteOrder16Little = kCGImageByteOrder16Little,
  kCGBitmapByteOrder32Little = kCGImageByteOrder32Little,
  kCGBitmapByteOrder16Big = kCGImageByteOrder16Big,
  kCGBitmapByteOrder32Big = kCGImageByteOrder32Big,
};

// Supported layouts (anything else makes the creating function answer NULL):
//   8 bits per component, 32 bits per pixel, alpha info 0 to 6, byte order default, 32Big or
//     32Little (default is big: the components lie in memory in the order the alpha info names
//     them; 32Little reverses the four bytes). Alpha info 0 at 32 bits is treated like 5.
//   8 bits per component, 24 bits per pixel, alpha info 0 (images only), RGB in memory.
//   8 bits per component, 8 bits per pixel, alpha info 7 (alpha only), colour space NULL.
//   5 bits per component, 16 bits per pixel, alpha info 6 (x1r5g5b5), byte order 16Little.
// Contexts also need bytesPerRow a multiple of 4 and caller memory aligned to 4 bytes (pixman
// addresses whole words); images may have any bytesPerRow.
// Alpha infos 3 and 4 hold colour that is not premultiplied; the others hold premultiplied
// colour.

// ---- Objects -------------------------------------------------------------------------------

enum CGColorSpaceModel : int32_t {
  kCGColorSpaceModelUnknown = -1,
  kCGColorSpaceModelMonochrome = 0,
  kCGColorSpaceModelRGB = 1,
};

// The retain and release functions of every kind below accept NULL (and do nothing with it).
typedef struct CGColorSpace* CGColorSpaceRef;
typedef struct CGDataProvider* CGDataProviderRef;
typedef struct CGImage* CGImageRef;
typedef struct CGContext* CGContextRef;

// Each call answers a new colour space (+1).
CGColorSpaceRef CGColorSpaceCreateDeviceRGB(void);
CGColorSpaceModel CGColorSpaceGetModel(CGColorSpaceRef space);
size_t CGColorSpaceGetNumberOfComponents(CGColorSpaceRef space);
CGColorSpaceRef CGColorSpaceRetain(CGColorSpaceRef space);
void CGColorSpaceRelease(CGColorSpaceRef space);

// Bytes handed to an image. The release callback (may be NULL) is called with info and data
// when the provider is deallocated.
typedef void (*CGDataProviderReleaseDataCallback)(void* info, const void* data, size_t size);
CGDataProviderRef CGDataProviderCreateWithData(void* info, const void* data, size_t size,
                                               CGDataProviderReleaseDataCallback releaseData);
CGDataProviderRef CGDataProviderRetain(CGDataProviderRef provider);
void CGDataProviderRelease(CGDataProviderRef provider);

enum CGColorRenderingIntent : int32_t {
  kCGRenderingIntentDefault = 0,
  kCGRenderingIntentAbsoluteColorimetric = 1,
  kCGRenderingIntentRelativeColorimetric = 2,
  kCGRenderingIntentPerceptual = 3,
  kCGRenderingIntentSaturation = 4,
};

enum CGBlendMode : int32_t {
  kCGBlendModeNormal = 0,  // source over
  kCGBlendModeClear = 16,
  kCGBlendModeCopy = 17,  // the source replaces the destination
};
enum CGInterpolationQuality : int32_t {
  kCGInterpolationDefault = 0,
  kCGInterpolationNone = 1,  // nearest pixel
  kCGInterpolationLow = 2,
  kCGInterpolationMedium = 4,
  kCGInterpolationHigh = 3,
};

// ---- Bitmap contexts -----------------------------------------------------------------------

// data NULL: the context allocates (and owns) zero-filled memory. bytesPerRow 0: the context
// chooses (width times bytes per pixel, rounded up to a multiple of 4). A new context (+1) or
// NULL when the layout is not supported or bytesPerRow is too small for width.
CGContextRef CGBitmapContextCreate(void* data, size_t width, size_t height, size_t bitsPerComponent, size_t bytesPerRow,
                                   CGColorSpaceRef space, uint32_t bitmapInfo);
void* CGBitmapContextGetData(CGContextRef context);
size_t CGBitmapContextGetWidth(CGContextRef context);
size_t CGBitmapContextGetHeight(CGContextRef context);
size_t CGBitmapContextGetBitsPerComponent(CGContextRef context);
size_t CGBitmapContextGetBitsPerPixel(CGContextRef context);
size_t CGBitmapContextGetBytesPerRow(CGContextRef context);
CGImageAlphaInfo CGBitmapContextGetAlphaInfo(CGContextRef context);
CGBitmapInfo CGBitmapContextGetBitmapInfo(CGContextRef context);
CGColorSpaceRef CGBitmapContextGetColorSpace(CGContextRef context);
// An image holding a copy of the context's pixels as they are now (+1).
CGImageRef CGBitmapContextCreateImage(CGContextRef context);

CGContextRef CGContextRetain(CGContextRef context);
void CGContextRelease(CGContextRef context);

// ---- Images --------------------------------------------------------------------------------

// The image reads its pixels from the provider, which it retains. decode must be NULL.
CGImageRef CGImageCreate(size_t width, size_t height, size_t bitsPerComponent, size_t bitsPerPixel, size_t bytesPerRow,
                         CGColorSpaceRef space, CGBitmapInfo bitmapInfo, CGDataProviderRef provider,
                         const CGFloat* decode, bool shouldInterpolate, CGColorRenderingIntent intent);
// The image drawn through a mask image of the same size: the mask's sample (its first colour
// component, red) acts as an inverse alpha, so white hides the image and black shows it. The
// mask's own alpha is not used. NULL when either is NULL, the mask has no colour (alpha only)
// or the sizes differ.
CGImageRef CGImageCreateWithMask(CGImageRef image, CGImageRef mask);
size_t CGImageGetWidth(CGImageRef image);
size_t CGImageGetHeight(CGImageRef image);
size_t CGImageGetBitsPerComponent(CGImageRef image);
size_t CGImageGetBitsPerPixel(CGImageRef image);
size_t CGImageGetBytesPerRow(CGImageRef image);
CGImageAlphaInfo CGImageGetAlphaInfo(CGImageRef image);
CGBitmapInfo CGImageGetBitmapInfo(CGImageRef image);
CGColorSpaceRef CGImageGetColorSpace(CGImageRef image);
CGDataProviderRef CGImageGetDataProvider(CGImageRef image);
CGImageRef CGImageRetain(CGImageRef image);
void CGImageRelease(CGImageRef image);

// ---- Drawing -------------------------------------------------------------------------------

// The graphics state: fill colour (opaque black at first), global alpha (1), blend mode
// (normal), interpolation quality, the current transformation (identity at first: one unit one
// pixel, origin bottom left) and the clip (the whole context at first).
void CGContextSaveGState(CGContextRef context);
void CGContextRestoreGState(CGContextRef context);
void CGContextSetRGBFillColor(CGContextRef context, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);
void CGContextSetGrayFillColor(CGContextRef context, CGFloat gray, CGFloat alpha);
void CGContextSetAlpha(CGContextRef context, CGFloat alpha);
void CGContextSetBlendMode(CGContextRef context, CGBlendMode mode);
void CGContextSetInterpolationQuality(CGContextRef context, CGInterpolationQuality quality);
CGInterpolationQuality CGContextGetInterpolationQuality(CGContextRef context);
void CGContextTranslateCTM(CGContextRef context, CGFloat tx, CGFloat ty);
void CGContextScaleCTM(CGContextRef context, CGFloat sx, CGFloat sy);
void CGContextConcatCTM(CGContextRef context, CGAffineTransform transform);
CGAffineTransform CGContextGetCTM(CGContextRef context);
// Intersects the clip with the rectangle (user space; its device bounding box is used).
void CGContextClipToRect(CGContextRef context, CGRect rect);
CGRect CGContextGetClipBoundingBox(CGContextRef context);
// Fills with the fill colour and the global alpha in the current blend mode.
void CGContextFillRect(CGContextRef context, CGRect rect);
// Makes the rectangle fully transparent (zero bytes in formats with alpha).
void CGContextClearRect(CGContextRef context, CGRect rect);
// Draws the whole image scaled into rect: the image's top row at the top of the rectangle
// (its maximum y). Scaling interpolates unless the quality is kCGInterpolationNone; edges are
// not blended with what lies outside the image.
void CGContextDrawImage(CGContextRef context, CGRect rect, CGImageRef image);
// Makes any drawing visible in the memory; drawing here is immediate, so it does nothing.
void CGContextFlush(CGContextRef context);

}  // extern "C"
