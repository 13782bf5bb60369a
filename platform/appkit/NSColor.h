// NSColor: colours in calibrated RGB with alpha. set makes the colour the fill and stroke colour
// of the current graphics context.
#pragma once

#include "platform/objc/NSObject.h"

class NSColor : public NSObject {
 public:
  OBJC_BINDING(NSColor)
  // Shared colours; they live for the whole process.
  static NSColor* clearColor() { return objc::sendClass<NSColor*>(class_(), OBJC_SEL("clearColor")); }
  static NSColor* blackColor() { return objc::sendClass<NSColor*>(class_(), OBJC_SEL("blackColor")); }
  static NSColor* whiteColor() { return objc::sendClass<NSColor*>(class_(), OBJC_SEL("whiteColor")); }
  static NSColor* grayColor() { return objc::sendClass<NSColor*>(class_(), OBJC_SEL("grayColor")); }
  static NSColor* redColor() { return objc::sendClass<NSColor*>(class_(), OBJC_SEL("redColor")); }
  static NSColor* greenColor() { return objc::sendClass<NSColor*>(class_(), OBJC_SEL("greenColor")); }
  static NSColor* blueColor() { return objc::sendClass<NSColor*>(class_(), OBJC_SEL("blueColor")); }
  // The default background of a window.
  static NSColor* windowBackgroundColor() {
    return objc::sendClass<NSColor*>(class_(), OBJC_SEL("windowBackgroundColor"));
  }
  // Autoreleased; components are clamped to 0...1.
  static NSColor* colorWithCalibratedRed(double red, double green, double blue, double alpha) {
    return objc::sendClass<NSColor*>(class_(), OBJC_SEL("colorWithCalibratedRed:green:blue:alpha:"), red, green, blue,
                                     alpha);
  }
  static NSColor* colorWithDeviceRed(double red, double green, double blue, double alpha) {
    return objc::sendClass<NSColor*>(class_(), OBJC_SEL("colorWithDeviceRed:green:blue:alpha:"), red, green, blue,
                                     alpha);
  }
  static NSColor* colorWithSRGBRed(double red, double green, double blue, double alpha) {
    return objc::sendClass<NSColor*>(class_(), OBJC_SEL("colorWithSRGBRed:green:blue:alpha:"), red, green, blue, alpha);
  }

  double redComponent() const { return send<double>(OBJC_SEL("redComponent")); }
  double greenComponent() const { return send<double>(OBJC_SEL("greenComponent")); }
  double blueComponent() const { return send<double>(OBJC_SEL("blueComponent")); }
  double alphaComponent() const { return send<double>(OBJC_SEL("alphaComponent")); }

  // Sets the fill and the stroke colour of the current graphics context (nothing without one).
  void set() { send<void>(OBJC_SEL("set")); }
  void setFill() { send<void>(OBJC_SEL("setFill")); }
  void setStroke() { send<void>(OBJC_SEL("setStroke")); }
};
