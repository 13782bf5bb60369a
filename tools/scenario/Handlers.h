// The program's event handlers on its overlays: each prints the event with its arguments and
// answers what the scenario says (a value, a context menu, or closing the overlay); the Draw
// handler paints the shapes and pictures the scenario gave the overlay, and a Draw handler that
// paints nothing is warned of when it runs, since the overlay then shows nothing.
#pragma once

#include <string>
#include <vector>

#include "simhost/Host.h"
#include "tools/scenario/Drawing.h"
#include "tools/scenario/Objects.h"
#include "tools/scenario/Plugin.h"
#include "tools/scenario/StepContext.h"

namespace scenario {

class Handlers {
 public:
  Handlers(const StepContext& context, Plugin& plugin, Objects& objects)
      : context_(context), plugin_(plugin), objects_(objects) {}

  // on NAME.EVENT [answer VALUE | menu "TITLE"... | close], and on NAME.* for every event.
  void stepOn(const Step& s);
  // A shape or picture to paint in the overlay's Draw event, now or once new NAME makes it.
  void addDraw(const std::string& overlayName, const Paint& paint);

 private:
  // What a handler answers, and what it does besides printing.
  struct Answer {
    simhost::Value value;
    std::vector<std::string> menu;  // a context menu to hand back, wrapped as NSMenuQLX
    bool close = false;
  };
  Answer answerFrom(const simhost::PluginEvent& event, const std::vector<Token>& words);
  void install(const std::string& objectName, const simhost::PluginEvent& event, Answer answer);
  simhost::Value answerValue(const simhost::Declaration& d, const Answer& answer) const;
  simhost::Value wrappedMenu(const std::vector<std::string>& titles) const;
  void closeFromHandler(const std::string& objectName);
  // The Draw handler, given at the step on that line.
  void installDraw(const std::string& objectName, int line);
  void warnOfEmptyDraw(const std::string& objectName, bool hasContext);

  const StepContext& context_;
  Plugin& plugin_;
  Objects& objects_;
};

}  // namespace scenario
