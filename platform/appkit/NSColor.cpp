#include "platform/appkit/NSColor.h"

#include <algorithm>
#include <cmath>

#include "platform/appkit/NSGraphicsContext.h"
#include "platform/foundation/NSString.h"

OBJC_FRAMEWORK_CLASS_IMPLEMENTATION(NSColor, NSObject, OBJC_METHOD(NSColor, "set", setImp),
                                    OBJC_CLASS_METHOD(NSColor, "clearColor", clearColorImp))

namespace {
double clampComponent(double value) {
  if (std::isnan(value)) return 0;
  return std::clamp(value, 0.0, 1.0);
}
}  // namespace

NSColor* NSColor::shared(double red, double green, double blue, double alpha) {
  NSColor* color = NSColor::alloc();
  color->red_ = red;
  color->green_ = green;
  color->blue_ = blue;
  color->alpha_ = alpha;
  color->makeImmortal();
  return color;
}

NSColor* NSColor::clearColorImp() {
  static NSColor* color = shared(0, 0, 0, 0);
  return color;
}
NSColor* NSColor::blackColor() {
  static NSColor* color = shared(0, 0, 0, 1);
  return color;
}
NSColor* NSColor::whiteColor() {
  static NSColor* color = shared(1, 1, 1, 1);
  return color;
}
NSColor* NSColor::grayColor() {
  static NSColor* color = shared(0.5, 0.5, 0.5, 1);
  return color;
}
NSColor* NSColor::redColor() {
  static NSColor* color = shared(1, 0, 0, 1);
  return color;
}
NSColor* NSColor::greenColor() {
  static NSColor* color = shared(0, 1, 0, 1);
  return color;
}
NSColor* NSColor::blueColor() {
  static NSColor* color = shared(0, 0, 1, 1);
  return color;
}
NSColor* NSColor::windowBackgroundColor() {
  static NSColor* color = shared(236.0 / 255, 236.0 / 255, 236.0 / 255, 1);
  return color;
}

NSColor* NSColor::colorWithCalibratedRed(double red, double green, double blue, double alpha) {
  NSColor* color = NSColor::alloc();
  color->red_ = clampComponent(red);
  color->green_ = clampComponent(green);
  color->blue_ = clampComponent(blue);
  color->alpha_ = clampComponent(alpha);
  return objc_autorelease(color);
}

NSColor* NSColor::colorWithDeviceRed(double red, double green, double blue, double alpha) {
  return colorWithCalibratedRed(red, green, blue, alpha);
}

NSColor* NSColor::colorWithSRGBRed(double red, double green, double blue, double alpha) {
  return colorWithCalibratedRed(red, green, blue, alpha);
}

void NSColor::setFill() {
  NSGraphicsContext* context = NSGraphicsContext::currentContext();
  if (CGContextRef cg = context ? context->CGContext() : nullptr)
    CGContextSetRGBFillColor(cg, red_, green_, blue_, alpha_);
}

// The stand-in draws no strokes; the stroke colour has nowhere to go.
void NSColor::setStroke() {}

void NSColor::setImp() {
  setFill();
  setStroke();
}

NSString* NSColor::description() const {
  return NSString::stringWithFormat("NSCalibratedRGBColorSpace %g %g %g %g", red_, green_, blue_, alpha_);
}
