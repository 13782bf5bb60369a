/*
 * Carries out the new, set, get and call steps on the plugin's class in the simulated host. Each
 * step resolves its member through methodFor or propertyFor and from then on uses the declared
 * name and types found there. Words given as values are converted by objects_ before the host call
 * that uses them, so a wrong name, a wrong argument count or a read-only property stops the step
 * first. objects_ keeps the overlays by name, with the window number that stepNew stores and the
 * closing line that stepCall stores.
 */
#include "tools/scenario/Program.h"

#include <cstdio>

#include "platform/appkit/NSWindow.h"

namespace scenario {

namespace {

using simhost::NameMatch;
using simhost::TypeName;
using simhost::Value;

bool sameWord(const std::string& a, const std::string& b) { return simhost::sameName(a, b, NameMatch::AnyCase); }

}  // namespace

// Only warns: the value still goes to the host as given. Members other than width and height, and
// values that are not integers, are passed over. A width of -5 is told as 0 points wide and one
// above kLargestExtent as that extent; 0 and the extent itself give no warning.
void Program::warnOfWindowSize(const std::string& objectName, const std::string& what, const Value& value) const {
  bool width = sameWord(what, "width");
  if ((!width && !sameWord(what, "height")) || value.type() != Value::Type::Integer) return;
  const int64_t largest = static_cast<int64_t>(NSWindow::kLargestExtent);
  std::string asked = objectName + "'s " + (width ? "width " : "height ") + std::to_string(value.integer());
  std::string extent = width ? " points wide" : " points high";
  if (value.integer() < 0) {
    context_.warn(asked + " is negative: the OS keeps no negative size, and the window is 0" + extent);
  } else if (value.integer() > largest) {
    context_.warn(asked + " is more than the largest window the OS keeps: the window is " + std::to_string(largest) +
                  extent);
  }
}

// values[i] belongs to parameters[i], so there must not be more values than parameters;
// argumentsFor builds them in that order.
void Program::warnOfWindowSizes(const std::string& objectName, const simhost::PluginMethod& method,
                                const std::vector<Value>& values) const {
  for (size_t i = 0; i < values.size(); ++i)
    warnOfWindowSize(objectName, method.declaration.parameters[i].name, values[i]);
}

// An empty named list means that no method has the name. A filled one without a chosen method
// means that the count of words fits none of them, and the message then lists their declarations.
// context_.fail does not return, so the last line has a method to refer to.
const simhost::PluginMethod& Program::methodFor(const std::string& name, const std::vector<Token>& args) {
  const simhost::MethodChoice choice = plugin_.info().chooseMethod(name, args.size(), NameMatch::AnyCase);
  if (choice.named.empty()) context_.fail("OverlayQLX has no method " + name);
  if (!choice.method) {
    std::string declarations;
    for (const simhost::PluginMethod* m : choice.named)
      declarations += (declarations.empty() ? "" : " or ") + m->declarationText;
    context_.fail("no " + name + " takes " + std::to_string(args.size()) + " arguments: " + declarations);
  }
  return *choice.method;
}

std::vector<Value> Program::argumentsFor(const simhost::PluginMethod& method, const std::vector<Token>& args) {
  std::vector<Value> values;
  const auto& parameters = method.declaration.parameters;
  for (size_t i = 0; i < args.size(); ++i)
    values.push_back(objects_.valueFor(parameters[i].type, args[i], method.declarationText, parameters[i].name));
  return values;
}

// Loads the plugin through info() if need be, then tells the class from an overlay by the object's
// name, which must equal kClassName in case too. For an overlay, a member that is no property is
// looked up again as a method used like one, writable if it has a setter. The name handed back is
// the declared one, not the scenario's spelling.
Program::PropertyRef Program::propertyFor(const std::string& objectName, const std::string& member, Closed closed) {
  const simhost::PluginClassInfo& cls = plugin_.info();
  bool shared = objectName == kClassName;
  if (!shared && closed == Closed::Read) objects_.madeOverlay(objectName);
  if (!shared && closed == Closed::Refused) objects_.overlay(objectName);
  const simhost::PluginProperty* p =
      shared ? cls.findSharedProperty(member, NameMatch::AnyCase) : cls.findProperty(member, NameMatch::AnyCase);
  if (p) return {p->name, p->name + " as " + p->typeText, p->type, p->setter != nullptr, shared};
  if (!shared) {
    if (const simhost::PluginMethod* m = cls.findPropertyStyleMethod(member, NameMatch::AnyCase))
      return {m->declaration.name, m->declarationText, m->declaration.result, m->setter != nullptr, false};
  }
  context_.fail(std::string("OverlayQLX has no ") + (shared ? "shared property " : "property ") + member);
}

// The name is checked and the arguments are converted before the instance is made, so a step that
// fails there adds no overlay. The object is entered under its name before its constructor runs;
// the window number is read after that, and Report::windowName finds the overlay by it.
void Program::stepNew(const Step& s) {
  const std::string& name = s.args[0].text;
  names_.requireNew(name);
  plugin_.ensureLoaded();
  std::vector<Token> args(s.args.begin() + 1, s.args.end());
  const simhost::PluginMethod& constructor = methodFor("Constructor", args);
  std::vector<Value> values = argumentsFor(constructor, args);
  simhost::Host& host = plugin_.host();
  Value object = host.newInstance(kClassName);
  if (object.isNil()) context_.fail("the host made no OverlayQLX");
  objects_.addOverlay(name, object);
  warnOfWindowSizes(name, constructor, values);
  host.call(object, "Constructor", values);
  objects_.entry(name).windowNumber = static_cast<NSInteger>(host.get(object, "WindowID").integer());
  context_.print("new " + name + " = " + constructor.declarationText);
}

void Program::stepSet(const Step& s) {
  const std::pair<std::string, std::string> parts = memberOf(s.args[0]);
  const std::string &objectName = parts.first, &name = parts.second;
  PropertyRef p = propertyFor(objectName, name);
  if (!p.writable) context_.fail(p.declaration + " is read-only");
  Value value = objects_.valueFor(p.type, s.args[1], p.declaration, "the value");
  if (p.shared) {
    plugin_.host().setShared(kClassName, p.name, value);
    // p.name has the declared spelling, so this matches in whatever case the scenario wrote it.
    // Report's log filter reads the noted flag, not the plugin's property, and would otherwise
    // miss the change.
    if (p.name == "Debugging") plugin_.noteDebugging(value.boolean());
  } else {
    // Comes before the host call, so the warning stands ahead of the lines that the new size
    // causes.
    warnOfWindowSize(objectName, p.name, value);
    plugin_.host().set(objects_.entry(objectName).object, p.name, value);
  }
}

void Program::stepGet(const Step& s) {
  const std::pair<std::string, std::string> parts = memberOf(s.args[0]);
  const std::string &objectName = parts.first, &name = parts.second;
  PropertyRef p = propertyFor(objectName, name, Closed::Read);
  simhost::Host& host = plugin_.host();
  Value value = p.shared ? host.getShared(kClassName, p.name) : host.get(objects_.entry(objectName).object, p.name);
  std::string shown = objects_.describe(value);
  if (p.name == "WindowHandle") {
    // The window's address, as an Integer: labelled like the log's addresses.
    char address[32];
    // withoutAddresses keys its labels by the text, so the handle is written as 0x and lower-case
    // digits: 255 becomes 0xff and shares the label of a log line that has 0xff. A zero handle is
    // shown as 0 and uses up no label.
    std::snprintf(address, sizeof address, "0x%llx", static_cast<unsigned long long>(value.integer()));
    shown = value.integer() ? report_.withoutAddresses(address) : "0";
  }
  context_.print(objectName + "." + p.name + " = " + shown);
}

void Program::stepCall(const Step& s) {
  const std::pair<std::string, std::string> parts = memberOf(s.args[0]);
  const std::string &objectName = parts.first, &name = parts.second;
  Overlay& o = objects_.overlay(objectName);
  std::vector<Token> args(s.args.begin() + 1, s.args.end());
  const simhost::PluginMethod& method = methodFor(name, args);
  std::vector<Value> values = argumentsFor(method, args);
  // The object is copied out here and the entry is looked up afresh for closedAt, so the reference
  // o is not used once the plugin's code has run.
  Value object = o.object;
  warnOfWindowSizes(objectName, method, values);
  Value result = plugin_.host().call(object, method.declaration.name, values);
  if (method.declaration.result != TypeName::None)
    context_.print(objectName + "." + method.declaration.name + " -> " + objects_.describe(result));
  if (sameWord(method.declaration.name, "Close")) objects_.entry(objectName).closedAt = context_.line();
}

}  // namespace scenario
