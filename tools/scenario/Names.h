// The names a scenario gives what it makes: overlays, pictures and the desktop's windows share
// one space with the plugin's class, so a step names exactly one thing.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "tools/scenario/StepContext.h"
#include "tools/scenario/Text.h"

namespace scenario {

class Names {
 public:
  enum class Kind { Class, Overlay, Picture, Window };

  Names(const StepContext& context, const std::string& className) : context_(context) {
    kinds_[className] = Kind::Class;
  }

  // Fails the step when the name is taken or is no name at all.
  void requireNew(const std::string& name) const {
    if (kinds_.count(name)) context_.fail("the name " + name + " is taken already");
    if (name.find('.') != std::string::npos) context_.fail("a name has no dot: " + name);
    // A name becomes a window's title and the text of messages: it must be characters.
    if (!isUtf8Text(name)) context_.fail("a name is UTF-8 text: " + name);
  }
  void add(const std::string& name, Kind kind) { kinds_[name] = kind; }
  std::optional<Kind> kindOf(const std::string& name) const {
    auto found = kinds_.find(name);
    if (found == kinds_.end()) return std::nullopt;
    return found->second;
  }

 private:
  const StepContext& context_;
  std::map<std::string, Kind> kinds_;
};

}  // namespace scenario
