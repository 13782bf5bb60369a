// The graphics state and drawing: rectangle fills and clears, images scaled into rectangles.
#include <algorithm>
#include <cmath>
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
  CGContextDrawingTarget target(c);
  if (!target.image()) return;
  pixman_image_composite32(op, source, mask, target.image(), box.x0, box.y0, box.x0, box.y0, box.x0, box.y0,
                           box.x1 - box.x0, box.y1 - box.y0);
}

PixmanImage solid(CGFloat r, CGFloat g, CGFloat b, CGFloat a) {
  const pixman_color_t colour = {channel16(r * a), channel16(g * a), channel16(b * a), channel16(a)};
  return PixmanImage(pixman_image_create_solid_fill(&colour));
}

}  // namespace

void CGContextSaveGState(CGContextRef c) {
  if (c) c->state()->saved.push_back(c->state()->gstate);
}

void CGContextRestoreGState(CGContextRef c) {
  if (!c || c->state()->saved.empty()) return;
  c->state()->gstate = c->state()->saved.back();
  c->state()->saved.pop_back();
}

void CGContextSetRGBFillColor(CGContextRef c, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha) {
  if (!c) return;
  CGFloat* fill = c->state()->gstate.fill;
  fill[0] = red;
  fill[1] = green;
  fill[2] = blue;
  fill[3] = alpha;
}

void CGContextSetGrayFillColor(CGContextRef c, CGFloat gray, CGFloat alpha) {
  CGContextSetRGBFillColor(c, gray, gray, gray, alpha);
}

void CGContextSetAlpha(CGContextRef c, CGFloat alpha) {
  if (c) c->state()->gstate.alpha = std::clamp<CGFloat>(alpha, 0, 1);
}

void CGContextSetBlendMode(CGContextRef c, CGBlendMode mode) {
  if (c) c->state()->gstate.blendMode = mode;
}

void CGContextSetInterpolationQuality(CGContextRef c, CGInterpolationQuality quality) {
  if (c) c->state()->gstate.interpolation = quality;
}

CGInterpolationQuality CGContextGetInterpolationQuality(CGContextRef c) {
  return c ? c->state()->gstate.interpolation : kCGInterpolationDefault;
}

void CGContextConcatCTM(CGContextRef c, CGAffineTransform t) {
  if (c) c->state()->gstate.ctm = CGAffineTransformConcat(t, c->state()->gstate.ctm);
}
void CGContextTranslateCTM(CGContextRef c, CGFloat tx, CGFloat ty) {
  CGContextConcatCTM(c, CGAffineTransformMakeTranslation(tx, ty));
}
void CGContextScaleCTM(CGContextRef c, CGFloat sx, CGFloat sy) {
  CGContextConcatCTM(c, CGAffineTransformMakeScale(sx, sy));
}
CGAffineTransform CGContextGetCTM(CGContextRef c) { return c ? c->state()->gstate.ctm : CGAffineTransformIdentity; }

void CGContextClipToRect(CGContextRef c, CGRect rect) {
  if (c) c->state()->gstate.clip = deviceBox(c->state(), rect);
}

CGRect CGContextGetClipBoundingBox(CGContextRef c) {
  if (!c) return CGRectNull;
  const CGContextPrivate* s = c->state();
  const CGDeviceBox& b = s->gstate.clip;
  if (b.empty()) return CGRectNull;
  const CGRect device = CGRectMake(b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0);
  return CGRectApplyAffineTransform(device, CGAffineTransformInvert(deviceTransform(s)));
}

void CGContextFillRect(CGContextRef c, CGRect rect) {
  if (!c) return;
  CGContextPrivate* s = c->state();
  const CGFloat* f = s->gstate.fill;
  PixmanImage colour = solid(f[0], f[1], f[2], std::clamp<CGFloat>(f[3], 0, 1) * s->gstate.alpha);
  if (colour) composite(s, blendOperator(s->gstate.blendMode), colour.get(), nullptr, deviceBox(s, rect));
}

void CGContextClearRect(CGContextRef c, CGRect rect) {
  if (!c) return;
  PixmanImage none = solid(0, 0, 0, 0);
  if (none) composite(c->state(), PIXMAN_OP_CLEAR, none.get(), nullptr, deviceBox(c->state(), rect));
}

void CGContextDrawImage(CGContextRef c, CGRect rect, CGImageRef image) {
  if (!c || !image) return;
  CGContextPrivate* s = c->state();
  rect = CGRectStandardize(rect);
  if (rect.size.width == 0 || rect.size.height == 0) return;
  PixmanImage source = CGImageMakePixmanSource(image);
  if (!source) return;
  const CGFloat iw = static_cast<CGFloat>(image->state()->width), ih = static_cast<CGFloat>(image->state()->height);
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
