/*
 * Keeps the scenario's overlays and pictures by name and holds back actions meant for an overlay
 * not yet made. forOverlay runs an action or queues it, addOverlay runs the queue, and
 * requireNothingPending, of use after the last step, fails on what is left. valueFor and describe
 * convert between the scenario's words and host values. The lookups count on the context's fail
 * not returning, since they use their result right after it.
 */
#include "tools/scenario/Objects.h"

#include <cstdio>

#include "simhost/HostObject.h"
#include "tools/scenario/Text.h"

namespace scenario {

namespace {

using simhost::TypeName;
using simhost::Value;

// Keeps a Double from looking like an Integer: 2 prints as 2.0, while 0.25, 1e+20, inf and nan
// already hold a character that tells them apart. Ten significant digits hide rounding noise, so
// 0.1 + 0.2 prints as 0.3.
std::string formatReal(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.10g", v);
  std::string s = text;
  if (s.find_first_of(".enN") == std::string::npos) s += ".0";
  return s;
}

const char* typeWord(TypeName type) {
  switch (type) {
    case TypeName::Integer:
      return "an Integer";
    case TypeName::Double:
      return "a Double";
    case TypeName::Boolean:
      return "a Boolean (true or false)";
    case TypeName::String:
      return "a String (a quoted text)";
    case TypeName::Picture:
      return "a Picture (a picture's name or nil)";
    default:
      return "a Variant (a picture's or overlay's name, or nil)";
  }
}

}  // namespace

// Splits at the first dot. Without a dot, npos + 1 wraps to 0, so both sides are the whole text.
std::pair<std::string, std::string> memberOf(const Token& token) {
  size_t dot = token.text.find('.');
  return {token.text.substr(0, dot), token.text.substr(dot + 1)};
}

// Handlers go first, so that an event raised while the objects are dropped calls nothing that
// reads the maps being emptied.
void Objects::close() {
  for (auto& [name, o] : overlays_) {
    if (o.object.object()) simhost::sideOf(o.object.object()).handlers.clear();
  }
  overlays_.clear();
  pictures_.clear();
}

Overlay& Objects::madeOverlay(const std::string& name) {
  auto found = overlays_.find(name);
  if (found == overlays_.end()) context_.fail("there is no overlay named " + name + " (create it with new)");
  return found->second;
}

Overlay& Objects::overlay(const std::string& name) {
  Overlay& o = madeOverlay(name);
  if (o.closedAt)
    context_.fail(name + " was closed at line " + std::to_string(o.closedAt) + ": there is no overlay to act on");
  return o;
}

void Objects::addOverlay(const std::string& name, const Value& object) {
  overlays_[name].object = object;
  names_.add(name, Names::Kind::Overlay);
  // The entry and its object must be set before this, as the actions install handlers on that
  // object. They run in the order given, which keeps the paints in order. hasOverlay is true by
  // now, so an action that calls forOverlay for this name runs at once instead of growing the list
  // being walked.
  for (const std::function<void()>& action : pending_[name]) action();
  pending_.erase(name);
  pendingSince_.erase(name);
}

Value& Objects::picture(const std::string& name) {
  auto found = pictures_.find(name);
  if (found == pictures_.end()) context_.fail("there is no picture named " + name);
  return found->second;
}

// Replaces a picture of the same name without a word, so callers check the name with requireNew
// first.
void Objects::addPicture(const std::string& name, const Value& picture) {
  pictures_[name] = picture;
  names_.add(name, Names::Kind::Picture);
}

void Objects::forOverlay(const std::string& name, std::function<void()> action) {
  if (hasOverlay(name)) {
    // Called only for its check: a closed overlay fails the step.
    overlay(name);
    action();
    return;
  }
  const std::optional<Names::Kind> kind = names_.kindOf(name);
  if (kind == Names::Kind::Picture || kind == Names::Kind::Window) context_.fail(name + " is not an overlay");
  // A name with a dot could wait for ever, because requireNew refuses it to anything new.
  if (name.find('.') != std::string::npos || kind == Names::Kind::Class)
    context_.fail("not an overlay's name: " + name);
  pending_[name].push_back(std::move(action));
  // emplace keeps the line of the first step that waits for this name; later ones do not change
  // it.
  pendingSince_.emplace(name, context_.line());
}

void Objects::requireNothingPending(const Scenario& scenario) const {
  if (pendingSince_.empty()) return;
  const auto& [name, line] = *pendingSince_.begin();
  throw ScenarioError(scenario.file, line, "a handler or Draw step for " + name + ", but no step new " + name);
}

std::string Objects::nameOf(REALobject object) const {
  for (const auto& [name, o] : overlays_)
    if (o.object.object() == object) return name;
  for (const auto& [name, p] : pictures_)
    if (p.object() == object) return name;
  return simhost::classOf(object)->name;
}

std::string Objects::describe(const Value& v) const {
  switch (v.type()) {
    case Value::Type::Empty:
      return "nothing";
    case Value::Type::Integer:
      return std::to_string(v.integer());
    case Value::Type::Double:
      return formatReal(v.real());
    case Value::Type::Boolean:
      return v.boolean() ? "true" : "false";
    case Value::Type::String:
      // A nil String is shown as a pair of quotes, not as nil, which is kept for objects.
      return v.isNil() ? "\"\"" : quotedText(v.text());
    case Value::Type::Object:
      return v.isNil() ? "nil" : nameOf(v.object());
  }
  return "";
}

Value Objects::valueFor(TypeName type, const Token& token, const std::string& declaration, const std::string& what) {
  auto wrong = [&]() -> Value {
    context_.fail(declaration + ": " + what + " is " + typeWord(type) + ", not " + describeToken(token));
  };
  switch (type) {
    case TypeName::Integer:
      if (token.kind != Token::Kind::Integer) wrong();
      return Value(static_cast<int64_t>(token.integer));
    case TypeName::Double:
      if (!token.isNumber()) wrong();
      return Value(token.number());
    case TypeName::Boolean:
      if (token.kind != Token::Kind::Word || (token.text != "true" && token.text != "false")) wrong();
      return Value::Bool(token.text == "true");
    case TypeName::String:
      if (token.kind != Token::Kind::Text) wrong();
      // The plugin's own lines that follow (a Cocoa exception) do not say why.
      if (!isUtf8Text(token.text))
        context_.warn("the text " + quotedText(cutShort(token.text)) +
                      " is not UTF-8, and the plugin makes a Cocoa string only of UTF-8: it gets none");
      return Value::string(token.text);
    case TypeName::Picture:
    case TypeName::Variant: {
      if (token.kind != Token::Kind::Word) wrong();
      // Tested ahead of the names, so nil means no object even if a picture bears that name.
      if (token.text == "nil") return Value::adoptObject(nullptr);
      if (hasPicture(token.text)) return pictures_[token.text];
      // Only a Variant takes an overlay, and only an open one, as overlay() fails on a closed one.
      if (type == TypeName::Variant && hasOverlay(token.text)) return overlay(token.text).object;
      return wrong();
    }
    default:
      context_.fail(declaration + ": the scenario cannot give " + what);
  }
}

}  // namespace scenario
