// The user's part of a scenario: the pointer, the buttons, the wheel and the keyboard, injected
// into the window server as a hand and a keyboard would make them; after each injected event,
// the report says what it made happen besides the handlers' lines.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/appkit/NSEvent.h"
#include "tools/scenario/Report.h"
#include "tools/scenario/StepContext.h"

namespace scenario {

class User {
 public:
  User(const StepContext& context, Report& report) : context_(context), report_(report) {}

  void stepMove(const Step& s);
  void stepClick(const Step& s);
  void stepDrag(const Step& s);
  void stepScroll(const Step& s);
  void stepType(const Step& s);
  void stepKey(const Step& s);

 private:
  // The modifier words from words[from] on; "right" and "double" where the step takes them.
  NSEventModifierFlags modifiers(const std::vector<Token>& words, size_t from, bool* right = nullptr,
                                 int* clicks = nullptr) const;
  // One turn of the user's: the injected event, then what it made happen.
  template <class Action>
  void inject(Action action);
  // The pointer goes to a point before a button or the wheel is used there, as a hand moves it.
  NSPoint pointerTo(const Token& x, const Token& y);
  // A point given from the top left, in Cocoa coordinates; one on no screen is warned of, since
  // no hand takes a pointer there and the window server takes it as given.
  NSPoint pointOnScreens(const Token& x, const Token& y) const;

  const StepContext& context_;
  Report& report_;
};

}  // namespace scenario
