// The program's objects: the overlays and pictures a scenario made, by name; what waits for an
// overlay that a later step makes; and the conversion between the scenario's words and the
// host's values.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/objc/runtime.h"
#include "simhost/Declaration.h"
#include "simhost/Value.h"
#include "tools/scenario/Drawing.h"
#include "tools/scenario/Names.h"
#include "tools/scenario/StepContext.h"

namespace scenario {

struct Overlay {
  simhost::Value object;
  NSInteger windowNumber = 0;
  int closedAt = 0;          // the line of the step that closed it; 0 while open
  std::vector<Paint> draws;  // painted, in order, by its Draw handler
  int drawHandlerLine = 0;   // the step that gave it a Draw handler; 0 while it has none
  bool drawWarned = false;   // told once that its Draw handler paints nothing
};

// NAME.MEMBER as its two sides.
std::pair<std::string, std::string> memberOf(const Token& token);

class Objects {
 public:
  Objects(const StepContext& context, Names& names) : context_(context), names_(names) {}
  Objects(const Objects&) = delete;
  Objects& operator=(const Objects&) = delete;
  // Removes the handlers and drops every object.
  void close();

  // The open overlay of that name; any other name fails the step.
  Overlay& overlay(const std::string& name);
  // The overlay of that name, open or closed: the program still holds a closed one and may read it.
  Overlay& madeOverlay(const std::string& name);
  bool hasOverlay(const std::string& name) const { return overlays_.count(name) != 0; }
  // An overlay's entry, for its handlers, open or closed.
  Overlay& entry(const std::string& name) { return overlays_[name]; }
  const std::map<std::string, Overlay>& overlays() const { return overlays_; }
  // The new overlay's object: runs what waited for it.
  void addOverlay(const std::string& name, const simhost::Value& object);

  simhost::Value& picture(const std::string& name);
  bool hasPicture(const std::string& name) const { return pictures_.count(name) != 0; }
  void addPicture(const std::string& name, const simhost::Value& picture);

  // Runs now on an overlay, or when new NAME makes it.
  void forOverlay(const std::string& name, std::function<void()> action);
  // A handler or Draw step that waits for an overlay no step made fails the run.
  void requireNothingPending(const Scenario& scenario) const;

  // The name the scenario gave an object, or its class.
  std::string nameOf(REALobject object) const;
  std::string describe(const simhost::Value& v) const;
  // A word of the scenario as a value of the declared type; the declaration is named when it
  // does not fit.
  simhost::Value valueFor(simhost::TypeName type, const Token& token, const std::string& declaration,
                          const std::string& what);

 private:
  const StepContext& context_;
  Names& names_;
  std::map<std::string, Overlay> overlays_;
  std::map<std::string, simhost::Value> pictures_;
  // Handlers and Draw steps given before new NAME: installed when the object is made.
  std::map<std::string, std::vector<std::function<void()>>> pending_;
  std::map<std::string, int> pendingSince_;
};

}  // namespace scenario
