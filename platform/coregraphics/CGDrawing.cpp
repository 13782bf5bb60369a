// The graphics state and drawing: rectangle fills and clears, images scaled into rectangles.
#if defined(__x86_64__)
#include <tmmintrin.h>
#elif defined(__aarch64__)
#include <arm_neon.h>
#endif

#include <dispatch/dispatch.h>
#include <sys/sysctl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/coregraphics/CGPrivate.h"

CGContextDrawingTarget::CGContextDrawingTarget(CGContextPrivate* c) : context_(c) {
  const int w = static_cast<int>(c->width), h = static_cast<int>(c->height);
  if (!c->layout.straightAlpha) {
    image_.reset(pixman_image_create_bits(c->layout.format, w, h, static_cast<uint32_t*>(c->data),
                                          static_cast<int>(c->bytesPerRow)));
    return;
  }
  // Drawing composes premultiplied colour: work on a premultiplied copy.
  working_.resize(c->width * c->height);
  image_.reset(pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, working_.data(), w * 4));
  PixmanImage source = CGMakePixmanSource(c->layout, c->data, c->width, c->height, c->bytesPerRow);
  if (image_ && source)
    pixman_image_composite32(PIXMAN_OP_SRC, source.get(), nullptr, image_.get(), 0, 0, 0, 0, 0, 0, w, h);
}

CGContextDrawingTarget::~CGContextDrawingTarget() {
  if (!context_->layout.straightAlpha || !image_) return;
  // pixman has no operation that divides by alpha, so the way back to straight colour is this
  // one loop: c * 255 / a rounded to nearest, which restores every value premultiplying made.
  for (uint32_t& word : working_) {
    const uint32_t a = word >> 24;
    if (a == 0 || a == 255) continue;
    uint32_t out = a << 24;
    for (int shift = 0; shift < 24; shift += 8) {
      const uint32_t c = (word >> shift) & 0xFF;
      out |= std::min<uint32_t>(255, (c * 255 + a / 2) / a) << shift;
    }
    word = out;
  }
  const int w = static_cast<int>(context_->width), h = static_cast<int>(context_->height);
  // The words now hold straight colour; SRC between 8-bit formats only moves channels.
  PixmanImage memory(pixman_image_create_bits(context_->layout.format, w, h, static_cast<uint32_t*>(context_->data),
                                              static_cast<int>(context_->bytesPerRow)));
  if (memory) pixman_image_composite32(PIXMAN_OP_SRC, image_.get(), nullptr, memory.get(), 0, 0, 0, 0, 0, 0, w, h);
}

namespace {

// User space to pixman's device space (rows from the top of the memory).
CGAffineTransform deviceTransform(const CGContextPrivate* c) {
  return CGAffineTransformConcat(c->gstate.ctm, CGAffineTransform{1, 0, 0, -1, 0, static_cast<CGFloat>(c->height)});
}

int32_t roundEdge(CGFloat v) {
  const CGFloat r = std::floor(v + 0.5);
  return static_cast<int32_t>(std::clamp<CGFloat>(r, -1e9, 1e9));
}

// The pixels a user-space rectangle covers, within the clip: edges rounded to whole pixels.
CGDeviceBox deviceBox(const CGContextPrivate* c, CGRect rect) {
  const CGRect d = CGRectApplyAffineTransform(CGRectStandardize(rect), deviceTransform(c));
  CGDeviceBox box{roundEdge(CGRectGetMinX(d)), roundEdge(CGRectGetMinY(d)), roundEdge(CGRectGetMaxX(d)),
                  roundEdge(CGRectGetMaxY(d))};
  const CGDeviceBox& clip = c->gstate.clip;
  box.x0 = std::max(box.x0, clip.x0);
  box.y0 = std::max(box.y0, clip.y0);
  box.x1 = std::min(box.x1, clip.x1);
  box.y1 = std::min(box.y1, clip.y1);
  return box;
}

pixman_op_t blendOperator(CGBlendMode mode) {
  switch (mode) {
    case kCGBlendModeCopy:
      return PIXMAN_OP_SRC;
    case kCGBlendModeClear:
      return PIXMAN_OP_CLEAR;
    case kCGBlendModeNormal:
    default:
      return PIXMAN_OP_OVER;
  }
}

// A component 0..1 as the 16-bit value whose top byte pixman keeps: the nearest 8-bit value.
uint16_t channel16(CGFloat v) {
  const long byte = std::lround(std::clamp<CGFloat>(v, 0, 1) * 255);
  return static_cast<uint16_t>(byte * 257);
}

void composite(CGContextPrivate* c, pixman_op_t op, pixman_image_t* source, pixman_image_t* mask,
               const CGDeviceBox& box) {
  if (box.empty()) return;
  CGContextSettlePixels(c);
  c->knownClear = false;
  CGContextDrawingTarget target(c);
  if (!target.image()) return;
  pixman_image_composite32(op, source, mask, target.image(), box.x0, box.y0, box.x0, box.y0, box.x0, box.y0,
                           box.x1 - box.x0, box.y1 - box.y0);
}

PixmanImage solid(CGFloat r, CGFloat g, CGFloat b, CGFloat a) {
  const pixman_color_t colour = {channel16(r * a), channel16(g * a), channel16(b * a), channel16(a)};
  return PixmanImage(pixman_image_create_solid_fill(&colour));
}

bool coversWhole(const CGContextPrivate* c, const CGDeviceBox& box) {
  return box.x0 <= 0 && box.y0 <= 0 && box.x1 >= static_cast<int32_t>(c->width) &&
         box.y1 >= static_cast<int32_t>(c->height);
}

// A fill of a solid colour. Clearing, or copying transparent black, into premultiplied pixels
// writes zero bytes: where every byte is known to be zero already that changes nothing, and over
// the whole bitmap it is left pending until something reads or draws.
void fillSolid(CGContextPrivate* c, pixman_op_t op, CGFloat r, CGFloat g, CGFloat b, CGFloat a,
               const CGDeviceBox& box) {
  const bool zeros = (op == PIXMAN_OP_CLEAR || (op == PIXMAN_OP_SRC && channel16(a) == 0)) &&
                     !c->layout.straightAlpha && PIXMAN_FORMAT_A(c->layout.format) > 0;
  if (zeros && c->knownClear) return;
  if (zeros && !c->memoryHandedOut && coversWhole(c, box)) {
    c->knownClear = c->clearPending = true;
    return;
  }
  PixmanImage colour = solid(r, g, b, a);
  if (!colour) return;
  composite(c, op, colour.get(), nullptr, box);
  c->knownClear = zeros && !c->memoryHandedOut && coversWhole(c, box);
}

// Where a 32-bit pixman format keeps each 8-bit channel, as byte positions in memory (the words
// are little-endian); alpha at -1 for a format that ignores its fourth byte. False for formats of
// other sizes or types.
struct ByteChannels {
  int red, green, blue, alpha;
};

bool byteChannels(pixman_format_code_t format, ByteChannels* out) {
  if (PIXMAN_FORMAT_BPP(format) != 32 || PIXMAN_FORMAT_R(format) != 8 || PIXMAN_FORMAT_G(format) != 8 ||
      PIXMAN_FORMAT_B(format) != 8)
    return false;
  const int a = PIXMAN_FORMAT_A(format);
  if (a != 0 && a != 8) return false;
  switch (PIXMAN_FORMAT_TYPE(format)) {
    case PIXMAN_TYPE_ARGB:
      *out = {2, 1, 0, 3};
      break;
    case PIXMAN_TYPE_ABGR:
      *out = {0, 1, 2, 3};
      break;
    case PIXMAN_TYPE_BGRA:
      *out = {1, 2, 3, 0};
      break;
    case PIXMAN_TYPE_RGBA:
      *out = {3, 2, 1, 0};
      break;
    default:
      return false;
  }
  if (a == 0) out->alpha = -1;
  return true;
}

// A copy between 8-bit premultiplied layouts only moves channels (alpha 255 where the source has
// none), which is what pixman's SRC gives: one byte shuffle of four pixels at a time where the
// processor has it (SSSE3 on x86-64, Advanced SIMD's table lookup on arm64), else byte by byte,
// the reference the shuffles match. On x86-64 the stores bypass the cache for large bitmaps, whose
// rows nothing reads back soon.
class ChannelCopy {
 public:
  ChannelCopy(const ByteChannels& from, const ByteChannels& to) {
    const int source[4] = {from.red, from.green, from.blue, from.alpha};
    const int target[4] = {to.red, to.green, to.blue, to.alpha};
    for (int i = 0; i < 16; ++i) shuffle_[i] = 0x80;
    for (int c = 0; c < 4; ++c) {
      opaque_[target[c]] = source[c] < 0 ? 0xFF : 0;
      for (int p = 0; p < 4; ++p) {
        shuffle_[4 * p + target[c]] = source[c] < 0 ? 0x80 : static_cast<uint8_t>(4 * p + source[c]);
        opaque16_[4 * p + target[c]] = opaque_[target[c]];
      }
    }
  }

  void row(const uint8_t* from, uint8_t* to, size_t pixels, bool stream) const {
    for (size_t x = vectorRow(from, to, pixels, stream); x < pixels; ++x) one(from + 4 * x, to + 4 * x);
  }

 private:
#if defined(__x86_64__)
  // The pixels copied with byte shuffles, from the start of the row; the rest are left.
  size_t vectorRow(const uint8_t* from, uint8_t* to, size_t pixels, bool stream) const {
    static const bool shuffles = __builtin_cpu_supports("ssse3");
    if (!shuffles) return 0;
    size_t x = 0;
    if (stream) {
      for (; x < pixels && (reinterpret_cast<uintptr_t>(to + 4 * x) & 15) != 0; ++x) one(from + 4 * x, to + 4 * x);
      stream = (reinterpret_cast<uintptr_t>(to + 4 * x) & 15) == 0;
    }
    return shuffleRow(from, to, x, pixels, stream);
  }

  __attribute__((target("ssse3"))) size_t shuffleRow(const uint8_t* from, uint8_t* to, size_t x, size_t pixels,
                                                     bool stream) const {
    const __m128i shuffle = _mm_loadu_si128(reinterpret_cast<const __m128i*>(shuffle_));
    const __m128i opaque = _mm_loadu_si128(reinterpret_cast<const __m128i*>(opaque16_));
    for (; x + 4 <= pixels; x += 4) {
      const __m128i words = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 4 * x));
      const __m128i out = _mm_or_si128(_mm_shuffle_epi8(words, shuffle), opaque);
      auto* target = reinterpret_cast<__m128i*>(to + 4 * x);
      if (stream) {
        _mm_stream_si128(target, out);
      } else {
        _mm_storeu_si128(target, out);
      }
    }
    if (stream) _mm_sfence();
    return x;
  }
#elif defined(__aarch64__)
  // The table lookup gives 0 for the out-of-range index 0x80, as the SSSE3 shuffle does.
  size_t vectorRow(const uint8_t* from, uint8_t* to, size_t pixels, bool) const {
    const uint8x16_t shuffle = vld1q_u8(shuffle_), opaque = vld1q_u8(opaque16_);
    size_t x = 0;
    for (; x + 4 <= pixels; x += 4) vst1q_u8(to + 4 * x, vorrq_u8(vqtbl1q_u8(vld1q_u8(from + 4 * x), shuffle), opaque));
    return x;
  }
#else
  size_t vectorRow(const uint8_t*, uint8_t*, size_t, bool) const { return 0; }
#endif

  void one(const uint8_t* from, uint8_t* to) const {
    for (int b = 0; b < 4; ++b) to[b] = shuffle_[b] == 0x80 ? opaque_[b] : from[shuffle_[b]];
  }

  uint8_t shuffle_[16], opaque16_[16] = {}, opaque_[4] = {};
};

// The last-level cache, as the OS's sysctl describes it; 8 MiB when it does not say.
size_t lastLevelCache() {
  static const size_t bytes = [] {
    int64_t value = 0;
    size_t size = sizeof value;
    if (sysctlbyname("hw.l3cachesize", &value, &size, nullptr, 0) != 0 || size != sizeof value || value <= 0) {
      return size_t{8} << 20;
    }
    return static_cast<size_t>(value);
  }();
  return bytes;
}

// Rows of a channel copy, from the first of each side.
struct RowsCopy {
  const ChannelCopy* copy;
  const uint8_t* source;
  uint8_t* target;
  size_t sourceRow, targetRow, pixels, rows;
  bool stream;
};

// A copy of more than this many bytes read and written goes over the cores, through the global
// dispatch queue, in bands of about kCopyBandBytes: a window's display of a large image costs a
// copy at the machine's bandwidth, not at one core's.
constexpr size_t kBandedCopyBytes = size_t{2} << 20, kCopyBandBytes = size_t{512} << 10;

void copyRowsOverTheCores(const RowsCopy& rows) {
  const size_t bytes = 8 * rows.pixels * rows.rows;
  const size_t bands = bytes < kBandedCopyBytes ? 1 : std::min(rows.rows, (bytes + kCopyBandBytes - 1) / kCopyBandBytes);
  struct Job {
    const RowsCopy* rows;
    size_t bands;
  } job{&rows, bands};
  auto band = [](void* context, size_t i) {
    const Job& j = *static_cast<const Job*>(context);
    const RowsCopy& r = *j.rows;
    for (size_t y = i * r.rows / j.bands; y < (i + 1) * r.rows / j.bands; ++y)
      r.copy->row(r.source + y * r.sourceRow, r.target + y * r.targetRow, r.pixels, r.stream);
  };
  if (bands == 1) {
    band(&job, 0);
  } else {
    dispatch_apply_f(bands, dispatch_get_global_queue(QOS_CLASS_USER_INTERACTIVE, 0), &job, band);
  }
}

// An image copied pixel for pixel (the device-to-image mapping a whole-pixel translation) at full
// alpha between 8-bit premultiplied layouts: the channels moved without pixman's general path.
// False when the drawing is not of that kind, and nothing is drawn.
bool copyPixelForPixel(CGContextPrivate* c, const CGImagePrivate* image, const CGAffineTransform& back,
                       const CGDeviceBox& box) {
  ByteChannels from, to;
  if (c->gstate.blendMode != kCGBlendModeCopy || c->gstate.alpha < 1 || image->maskedImage || box.empty() ||
      c->layout.straightAlpha || image->layout.straightAlpha || !byteChannels(image->layout.format, &from) ||
      !byteChannels(c->layout.format, &to) || to.alpha < 0)
    return false;
  if (back.a != 1 || back.b != 0 || back.c != 0 || back.d != 1 || back.tx != std::floor(back.tx) ||
      back.ty != std::floor(back.ty))
    return false;
  const double left = box.x0 + back.tx, top = box.y0 + back.ty;
  if (left < 0 || top < 0 || box.x1 + back.tx > static_cast<double>(image->width) ||
      box.y1 + back.ty > static_cast<double>(image->height))
    return false;
  // Every pixel replaced: a clear not yet written need not be.
  if (coversWhole(c, box)) c->clearPending = false;
  CGContextSettlePixels(c);
  const ChannelCopy copy(from, to);
  const size_t pixels = static_cast<size_t>(box.x1 - box.x0);
  const bool stream = 2 * 4 * pixels * static_cast<size_t>(box.y1 - box.y0) > lastLevelCache() / 2;
  const auto* source = static_cast<const uint8_t*>(CGState(image->provider)->data) +
                       static_cast<size_t>(top) * image->bytesPerRow + 4 * static_cast<size_t>(left);
  auto* target =
      static_cast<uint8_t*>(c->data) + static_cast<size_t>(box.y0) * c->bytesPerRow + 4 * static_cast<size_t>(box.x0);
  copyRowsOverTheCores({&copy, source, target, image->bytesPerRow, c->bytesPerRow, pixels,
                        static_cast<size_t>(box.y1 - box.y0), stream});
  c->knownClear = false;
  return true;
}

}  // namespace

void CGContextSaveGState(CGContextRef c) {
  if (c) CGState(c)->saved.push_back(CGState(c)->gstate);
}

void CGContextRestoreGState(CGContextRef c) {
  if (!c || CGState(c)->saved.empty()) return;
  CGState(c)->gstate = CGState(c)->saved.back();
  CGState(c)->saved.pop_back();
}

void CGContextSetRGBFillColor(CGContextRef c, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha) {
  if (!c) return;
  CGFloat* fill = CGState(c)->gstate.fill;
  fill[0] = red;
  fill[1] = green;
  fill[2] = blue;
  fill[3] = alpha;
}

void CGContextSetGrayFillColor(CGContextRef c, CGFloat gray, CGFloat alpha) {
  CGContextSetRGBFillColor(c, gray, gray, gray, alpha);
}

void CGContextSetAlpha(CGContextRef c, CGFloat alpha) {
  if (c) CGState(c)->gstate.alpha = std::clamp<CGFloat>(alpha, 0, 1);
}

void CGContextSetBlendMode(CGContextRef c, CGBlendMode mode) {
  if (c) CGState(c)->gstate.blendMode = mode;
}

void CGContextSetInterpolationQuality(CGContextRef c, CGInterpolationQuality quality) {
  if (c) CGState(c)->gstate.interpolation = quality;
}

CGInterpolationQuality CGContextGetInterpolationQuality(CGContextRef c) {
  return c ? CGState(c)->gstate.interpolation : kCGInterpolationDefault;
}

void CGContextConcatCTM(CGContextRef c, CGAffineTransform t) {
  if (c) CGState(c)->gstate.ctm = CGAffineTransformConcat(t, CGState(c)->gstate.ctm);
}
void CGContextTranslateCTM(CGContextRef c, CGFloat tx, CGFloat ty) {
  CGContextConcatCTM(c, CGAffineTransformMakeTranslation(tx, ty));
}
void CGContextScaleCTM(CGContextRef c, CGFloat sx, CGFloat sy) {
  CGContextConcatCTM(c, CGAffineTransformMakeScale(sx, sy));
}
CGAffineTransform CGContextGetCTM(CGContextRef c) { return c ? CGState(c)->gstate.ctm : CGAffineTransformIdentity; }

void CGContextClipToRect(CGContextRef c, CGRect rect) {
  if (c) CGState(c)->gstate.clip = deviceBox(CGState(c), rect);
}

CGRect CGContextGetClipBoundingBox(CGContextRef c) {
  if (!c) return CGRectNull;
  const CGContextPrivate* s = CGState(c);
  const CGDeviceBox& b = s->gstate.clip;
  if (b.empty()) return CGRectNull;
  const CGRect device = CGRectMake(b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0);
  return CGRectApplyAffineTransform(device, CGAffineTransformInvert(deviceTransform(s)));
}

void CGContextFillRect(CGContextRef c, CGRect rect) {
  if (!c) return;
  CGContextPrivate* s = CGState(c);
  const CGFloat* f = s->gstate.fill;
  fillSolid(s, blendOperator(s->gstate.blendMode), f[0], f[1], f[2], std::clamp<CGFloat>(f[3], 0, 1) * s->gstate.alpha,
            deviceBox(s, rect));
}

void CGContextClearRect(CGContextRef c, CGRect rect) {
  if (c) fillSolid(CGState(c), PIXMAN_OP_CLEAR, 0, 0, 0, 0, deviceBox(CGState(c), rect));
}

void CGContextDrawImage(CGContextRef c, CGRect rect, CGImageRef image) {
  if (!c || !image) return;
  CGContextPrivate* s = CGState(c);
  rect = CGRectStandardize(rect);
  if (rect.size.width == 0 || rect.size.height == 0) return;
  PixmanImage source = CGImageMakePixmanSource(image);
  if (!source) return;
  const CGFloat iw = static_cast<CGFloat>(CGState(image)->width), ih = static_cast<CGFloat>(CGState(image)->height);
  // Image pixels (rows from the top) to user space, then to device space; pixman wants the way
  // back, from destination pixels to image pixels.
  const CGAffineTransform imageToUser = {
      rect.size.width / iw, 0, 0, -rect.size.height / ih, rect.origin.x, rect.origin.y + rect.size.height};
  const CGAffineTransform back = CGAffineTransformInvert(CGAffineTransformConcat(imageToUser, deviceTransform(s)));
  pixman_f_transform_t f;
  pixman_f_transform_init_identity(&f);
  f.m[0][0] = back.a;
  f.m[0][1] = back.c;
  f.m[0][2] = back.tx;
  f.m[1][0] = back.b;
  f.m[1][1] = back.d;
  f.m[1][2] = back.ty;
  if (copyPixelForPixel(s, CGState(image), back, deviceBox(s, rect))) return;
  pixman_transform_t t;
  if (!pixman_transform_from_pixman_f_transform(&t, &f)) return;
  pixman_image_set_transform(source.get(), &t);
  // Edge pixels repeat outward instead of fading into nothing; the box keeps drawing inside.
  pixman_image_set_repeat(source.get(), PIXMAN_REPEAT_PAD);
  pixman_image_set_filter(
      source.get(), s->gstate.interpolation == kCGInterpolationNone ? PIXMAN_FILTER_NEAREST : PIXMAN_FILTER_BILINEAR,
      nullptr, 0);
  PixmanImage alpha;
  if (s->gstate.alpha < 1) alpha = solid(0, 0, 0, s->gstate.alpha);
  composite(s, blendOperator(s->gstate.blendMode), source.get(), alpha.get(), deviceBox(s, rect));
}

void CGContextFlush(CGContextRef) {}
