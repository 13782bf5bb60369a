// The program's calls on its overlays: new NAME with the constructor's arguments, set and get of
// properties (and of the methods used as properties), and calls of methods. Members are found as
// the language finds them, in any case, through the host's own member resolution; the scenario's
// words become arguments of the declared types.
#pragma once

#include <string>
#include <vector>

#include "simhost/Host.h"
#include "tools/scenario/Names.h"
#include "tools/scenario/Objects.h"
#include "tools/scenario/Plugin.h"
#include "tools/scenario/Report.h"
#include "tools/scenario/StepContext.h"

namespace scenario {

class Program {
 public:
  Program(const StepContext& context, Names& names, Plugin& plugin, Objects& objects, Report& report)
      : context_(context), names_(names), plugin_(plugin), objects_(objects), report_(report) {}

  void stepNew(const Step& s);
  void stepSet(const Step& s);
  void stepGet(const Step& s);
  void stepCall(const Step& s);

 private:
  // A property, or a method used as one ("hasShadow as boolean"): its declared name and type.
  struct PropertyRef {
    std::string name;
    std::string declaration;
    simhost::TypeName type = simhost::TypeName::Integer;
    bool writable = false;
    bool shared = false;
  };
  // An overlay's property is read also after the overlay closed: the program still holds its object.
  enum class Closed { Refused, Read };
  PropertyRef propertyFor(const std::string& objectName, const std::string& member, Closed closed = Closed::Refused);
  // The method of that name (any case) whose parameters fit the number of words.
  const simhost::PluginMethod& methodFor(const std::string& name, const std::vector<Token>& args);
  std::vector<simhost::Value> argumentsFor(const simhost::PluginMethod& method, const std::vector<Token>& args);
  // A width or height that the window server will not keep as given: the step runs, and the
  // user learns why the window is not that size.
  void warnOfWindowSize(const std::string& objectName, const std::string& what, const simhost::Value& value) const;
  void warnOfWindowSizes(const std::string& objectName, const simhost::PluginMethod& method,
                         const std::vector<simhost::Value>& values) const;

  const StepContext& context_;
  Names& names_;
  Plugin& plugin_;
  Objects& objects_;
  Report& report_;
};

}  // namespace scenario
