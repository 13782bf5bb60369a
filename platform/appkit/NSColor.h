// NSColor: colours in calibrated RGB with alpha. set makes the colour the fill and stroke colour
// of the current graphics context.
#pragma once

#include "platform/objc/CxxObject.h"

class NSColor : public CxxObject {
 public:
  OBJC_FRAMEWORK_CLASS(NSColor)
  // Shared colours; they live for the whole process.
  static NSColor* clearColor() { return objc::sendClass<NSColor*>(class_(), OBJC_SEL("clearColor")); }
  static NSColor* blackColor();
  static NSColor* whiteColor();
  static NSColor* grayColor();
  static NSColor* redColor();
  static NSColor* greenColor();
  static NSColor* blueColor();
  // The default background of a window.
  static NSColor* windowBackgroundColor();
  // Autoreleased; components are clamped to 0...1.
  static NSColor* colorWithCalibratedRed(double red, double green, double blue, double alpha);
  static NSColor* colorWithDeviceRed(double red, double green, double blue, double alpha);
  static NSColor* colorWithSRGBRed(double red, double green, double blue, double alpha);

  double redComponent() const { return red_; }
  double greenComponent() const { return green_; }
  double blueComponent() const { return blue_; }
  double alphaComponent() const { return alpha_; }

  // Sets the fill and the stroke colour of the current graphics context (nothing without one).
  void set() { send<void>(OBJC_SEL("set")); }
  void setFill();
  void setStroke();

  NSString* description() const;

 private:
  NSColor() = default;
  static NSColor* shared(double red, double green, double blue, double alpha);
  double red_ = 0, green_ = 0, blue_ = 0, alpha_ = 0;

 private:
  // The methods that answer the messages above.
  void setImp();
  static NSColor* clearColorImp();
};
