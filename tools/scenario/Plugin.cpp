/*
 * Collects what the scenario says about the host in config_ and siblingsBeforeLoad_, and hands
 * both over in the one call to load. Until then the host and application kind can change;
 * afterwards those steps fail, while siblings are loaded on the spot. info and stepDebugging bring
 * the load about themselves, so callers need no separate load step.
 */
#include "tools/scenario/Plugin.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <stdexcept>

#include "simhost/pictures/Pictures.h"

namespace scenario {

Plugin::Plugin(const StepContext& context) : context_(context) {
  // The run's option is just the starting value: a later host step replaces it, and "none" clears
  // it.
  if (context.options().hostVersion) config_.version = context.options().hostVersion;
}

void Plugin::ensureLoaded() {
  simhost::Host& h = host();
  if (h.loaded()) return;
  if (siblingsPending_) {
    // The hook captures a copy of the siblings, so it does not depend on this object when the host
    // runs it.
    simhost::SiblingPlugins siblings = siblingsBeforeLoad_;
    config_.beforeLoad = [siblings] { simhost::loadSiblings(siblings); };
  }
  try {
    h.load(context_.options().pluginPath, config_);
  } catch (const std::exception& e) {
    context_.fail(std::string("cannot load the plugin: ") + e.what());
  }
  // A load that throws nothing may still have registered another class or none, and info
  // dereferences this pointer.
  if (!h.pluginClass(kClassName)) context_.fail("the plugin registered no class OverlayQLX");
  // Two decimals are printed whatever the scenario wrote, so 19.1 is shown as 19.10.
  char version[32];
  std::snprintf(version, sizeof version, "%.2f", h.version());
  context_.print(std::string("plugin loaded: class OverlayQLX registered under host version ") + version);
}

const simhost::PluginClassInfo& Plugin::info() {
  ensureLoaded();
  return *host().pluginClass(kClassName);
}

// The host is shared by the whole process, so a plugin loaded by an earlier run counts as loaded
// here too.
void Plugin::requireNotLoaded(const char* what) const {
  if (host().loaded())
    context_.fail(std::string(what) + " is set before the plugin loads (before the first program step)");
}

void Plugin::stepHost(const Step& s) {
  requireNotLoaded("the host version");
  if (s.args[0].kind == Token::Kind::Word && s.args[0].text == "none") {
    config_.version.reset();
    return;
  }
  try {
    config_.version = parseHostVersion(s.args[0].text);
  } catch (const std::invalid_argument& e) {
    context_.fail(e.what());
  }
}

void Plugin::stepApp(const Step& s) {
  requireNotLoaded("the application kind");
  static const std::map<std::string, simhost::ApplicationKind> kinds = {{"desktop", simhost::ApplicationKind::Desktop},
                                                                        {"console", simhost::ApplicationKind::Console},
                                                                        {"web", simhost::ApplicationKind::Web},
                                                                        {"none", simhost::ApplicationKind::None}};
  auto found = kinds.find(s.args[0].text);
  if (found == kinds.end()) context_.fail("no application kind " + s.args[0].text + ": desktop, console, web or none");
  simhost::setApplicationKind(found->second);
}

void Plugin::stepSiblings(const Step& s) {
  simhost::SiblingPlugins siblings;
  const std::vector<std::string>& known = simhost::siblingWrapperClasses();
  for (const Token& t : s.args) {
    if (t.text == "all") {
      // This replaces what earlier words of the step gathered; names after "all" are appended to
      // the full set.
      siblings = simhost::SiblingPlugins::everything();
    } else if (std::find(known.begin(), known.end(), t.text) != known.end()) {
      siblings.classes.push_back(t.text);
      siblings.instancesDictionary = true;
    } else {
      std::string names;
      for (const std::string& k : known) names += " " + k;
      context_.fail("no sibling plugin registers " + t.text + "; they are: all" + names);
    }
  }
  if (host().loaded()) {
    simhost::loadSiblings(siblings);
    return;
  }
  // Several siblings steps before the load add up: class lists are joined, duplicates included,
  // and a flag once set stays set.
  siblingsBeforeLoad_.classes.insert(siblingsBeforeLoad_.classes.end(), siblings.classes.begin(),
                                     siblings.classes.end());
  siblingsBeforeLoad_.instancesDictionary |= siblings.instancesDictionary;
  siblingsBeforeLoad_.prepareExceptions |= siblings.prepareExceptions;
  siblingsBeforeLoad_.newExceptions |= siblings.newExceptions;
  siblingsPending_ = true;
}

void Plugin::stepDebugging(const Step& s) {
  if (s.args[0].text != "on" && s.args[0].text != "off") context_.fail("debugging is on or off, not " + s.args[0].text);
  ensureLoaded();
  // Set before the assignment, because the report filters debug lines by this flag as they arrive.
  debugging_ = s.args[0].text == "on";
  host().setShared(kClassName, "Debugging", simhost::Value::Bool(debugging_));
}

}  // namespace scenario
