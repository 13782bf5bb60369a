// The plugin in the simulated host: what the host is before the plugin loads (its version, the
// application kind, the sibling plugins), the load at the first step that needs it, the class
// it registered, and the debug switch.
#pragma once

#include <string>

#include "simhost/Host.h"
#include "simhost/siblings/Siblings.h"
#include "tools/scenario/StepContext.h"

namespace scenario {

constexpr const char* kClassName = "OverlayQLX";

class Plugin {
 public:
  explicit Plugin(const StepContext& context);

  void stepHost(const Step& s);
  void stepApp(const Step& s);
  void stepSiblings(const Step& s);
  void stepDebugging(const Step& s);

  // Loads the plugin if it is not loaded yet; a plugin that does not load fails the step.
  void ensureLoaded();
  // The class the plugin registered, loading it first.
  const simhost::PluginClassInfo& info();
  simhost::Host& host() const { return simhost::Host::shared(); }

  bool debugging() const { return debugging_; }
  // The shared property Debugging, assigned by the program.
  void noteDebugging(bool on) { debugging_ = on; }

 private:
  void requireNotLoaded(const char* what) const;

  const StepContext& context_;
  simhost::HostConfig config_;
  simhost::SiblingPlugins siblingsBeforeLoad_;
  bool siblingsPending_ = false;
  bool debugging_ = false;
};

}  // namespace scenario
