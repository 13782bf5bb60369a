/*
 * Makes immutable colours of four components and sets them as the fill colour of the current
 * graphics context. Named colours are made on first use and shared for the whole process, while
 * colours made from components are new, clamped and autoreleased. Both kinds go through makeColor,
 * which allocates the object and builds its state without sending init. Drawing code calls set or
 * setFill once a context is current, since the colour goes straight to that context and is not
 * remembered.
 */
#include "platform/appkit/NSColor.h"

#include <algorithm>
#include <cmath>

#include "platform/appkit/NSGraphicsContext.h"
#include "platform/foundation/NSString.h"
#include "platform/objc/NSObjectPrivate.h"

using runtime_class::ClassFunction;
using runtime_class::Function;

namespace {

// Components from 0 to 1, with the colour not multiplied by alpha, as Core Graphics takes them for
// a fill.
struct ColorState {
  double red = 0, green = 0, blue = 0, alpha = 0;
};

// Initialised at compile time, so the registration at load can use it before other initialisers
// run.
constinit const IvarState<ColorState> kState("NSColor");

// NaN needs its own test, since every comparison with it is false and clamp would pass it through.
// Otherwise 1.5 gives 1, and -0.2 gives 0.
double clampComponent(double value) {
  if (std::isnan(value)) return 0;
  return std::clamp(value, 0.0, 1.0);
}

// Answers a +1 reference and stores the components unchecked, so callers pass values already in
// range. Sending alloc to cls lets a subclass get an instance of its own.
NSColor* makeColor(Class cls, double red, double green, double blue, double alpha) {
  auto* color = static_cast<NSColor*>(objc::sendClass<id>(cls, OBJC_SEL("alloc")));
  kState.build(color) = {red, green, blue, alpha};
  return color;
}

// A shared colour is made once per selector and leaves the ledger, as it lives for the whole
// process.
NSColor* shared(Class cls, double red, double green, double blue, double alpha) {
  NSColor* color = makeColor(cls, red, green, blue, alpha);
  color->makeImmortal();
  return color;
}

// The local static is made by the first call, even with several threads, and kept after that. Its
// class is the one first asked, so a later call through a subclass answers the same object. The
// other named colours work alike.
id clearColor(id cls, SEL) {
  static NSColor* color = shared(reinterpret_cast<Class>(cls), 0, 0, 0, 0);
  return color;
}
id blackColor(id cls, SEL) {
  static NSColor* color = shared(reinterpret_cast<Class>(cls), 0, 0, 0, 1);
  return color;
}
id whiteColor(id cls, SEL) {
  static NSColor* color = shared(reinterpret_cast<Class>(cls), 1, 1, 1, 1);
  return color;
}
id grayColor(id cls, SEL) {
  static NSColor* color = shared(reinterpret_cast<Class>(cls), 0.5, 0.5, 0.5, 1);
  return color;
}
id redColor(id cls, SEL) {
  static NSColor* color = shared(reinterpret_cast<Class>(cls), 1, 0, 0, 1);
  return color;
}
id greenColor(id cls, SEL) {
  static NSColor* color = shared(reinterpret_cast<Class>(cls), 0, 1, 0, 1);
  return color;
}
id blueColor(id cls, SEL) {
  static NSColor* color = shared(reinterpret_cast<Class>(cls), 0, 0, 1, 1);
  return color;
}
id windowBackgroundColor(id cls, SEL) {
  // The same light grey in each channel, about 0.925, which is 236 in an 8-bit channel. The
  // decimal point matters: integer division would give 0.
  static NSColor* color = shared(reinterpret_cast<Class>(cls), 236.0 / 255, 236.0 / 255, 236.0 / 255, 1);
  return color;
}

// Calibrated, device and sRGB colours are one colour space in the stand-in.
id colorWithRed(id cls, SEL, double red, double green, double blue, double alpha) {
  // Clamps before storing, so the getters and the fill see only values from 0 to 1. The pool takes
  // the +1 from makeColor; a caller that keeps the colour must retain it.
  return objc_autorelease(makeColor(reinterpret_cast<Class>(cls), clampComponent(red), clampComponent(green),
                                    clampComponent(blue), clampComponent(alpha)));
}

double redComponent(id self, SEL) { return kState.of(self).red; }
double greenComponent(id self, SEL) { return kState.of(self).green; }
double blueComponent(id self, SEL) { return kState.of(self).blue; }
double alphaComponent(id self, SEL) { return kState.of(self).alpha; }

// Does nothing when no context is current or it has no Core Graphics context. A context made
// current later needs the call again.
void setFill(id self, SEL) {
  const ColorState& c = kState.of(self);
  NSGraphicsContext* context = NSGraphicsContext::currentContext();
  if (CGContextRef cg = context ? context->CGContext() : nullptr)
    CGContextSetRGBFillColor(cg, c.red, c.green, c.blue, c.alpha);
}

// The stand-in draws no strokes; the stroke colour has nowhere to go.
void setStroke(id, SEL) {}

// Goes through messages rather than the functions above, so a subclass that overrides setFill or
// setStroke is respected.
void set(id self, SEL) {
  static_cast<NSColor*>(self)->setFill();
  static_cast<NSColor*>(self)->setStroke();
}

NSString* describeColor(id self, SEL) {
  const ColorState& c = kState.of(self);
  // %g drops trailing zeros: red reads "NSCalibratedRGBColorSpace 1 0 0 1". The prefix is fixed,
  // whichever selector made the colour.
  return NSString::stringWithFormat("NSCalibratedRGBColorSpace %g %g %g %g", c.red, c.green, c.blue, c.alpha);
}

void deallocColor(id self, SEL) {
  // Must come before the superclass's dealloc, which ends the object that holds the state.
  kState.destroy(self);
  objc::sendSuper<void>(NSObject::class_(), self, OBJC_SEL("dealloc"));
}

}  // namespace

// Registered with the other framework classes, after the root class.
__attribute__((constructor(102))) static void qlx_registerNSColor() {
  // One function serves the three component selectors, so equal arguments give equal components
  // through each of them.
  kState.makeClass(NSObject::class_(), {Function<&redComponent>("redComponent"),
                                        Function<&greenComponent>("greenComponent"),
                                        Function<&blueComponent>("blueComponent"),
                                        Function<&alphaComponent>("alphaComponent"),
                                        Function<&set>("set"),
                                        Function<&setFill>("setFill"),
                                        Function<&setStroke>("setStroke"),
                                        Function<&describeColor>("description"),
                                        Function<&deallocColor>("dealloc"),
                                        ClassFunction<&clearColor>("clearColor"),
                                        ClassFunction<&blackColor>("blackColor"),
                                        ClassFunction<&whiteColor>("whiteColor"),
                                        ClassFunction<&grayColor>("grayColor"),
                                        ClassFunction<&redColor>("redColor"),
                                        ClassFunction<&greenColor>("greenColor"),
                                        ClassFunction<&blueColor>("blueColor"),
                                        ClassFunction<&windowBackgroundColor>("windowBackgroundColor"),
                                        ClassFunction<&colorWithRed>("colorWithCalibratedRed:green:blue:alpha:"),
                                        ClassFunction<&colorWithRed>("colorWithDeviceRed:green:blue:alpha:"),
                                        ClassFunction<&colorWithRed>("colorWithSRGBRed:green:blue:alpha:")});
}
