#include "tools/scenario/Runner.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <regex>
#include <sstream>

#include "platform/Foundation.h"
#include "platform/appkit/NSColor.h"
#include "platform/appkit/NSMenu.h"
#include "platform/appkit/NSScreen.h"
#include "platform/appkit/NSWindow.h"
#include "platform/testing/LogCapture.h"
#include "platform/testing/WindowServerControl.h"
#include "simhost/Host.h"
#include "simhost/HostObject.h"
#include "simhost/pictures/Pictures.h"
#include "simhost/siblings/Siblings.h"
#include "tools/scenario/Desktop.h"
#include "tools/scenario/Drawing.h"
#include "tools/scenario/Keys.h"
#include "tools/scenario/Text.h"

namespace scenario {

namespace {

using simhost::TypeName;
using simhost::Value;

constexpr const char* kClassName = "OverlayQLX";

bool sameWord(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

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

// A point given from the top left of the first screen, y down (as the overlay's Left and Top),
// in Cocoa coordinates (origin at the bottom left of the first screen, y up).
NSPoint cocoaPoint(double x, double y) {
  std::vector<NSScreen*> screens = platform_testing::windowServer().screens();
  double top = screens.empty() ? 0 : NSMaxY(screens.front()->frame());
  return NSMakePoint(x, top - y);
}

struct Modifier {
  const char* word;
  NSEventModifierFlags flag;
};
constexpr Modifier kModifiers[] = {{"shift", NSEventModifierFlagShift},
                                   {"control", NSEventModifierFlagControl},
                                   {"option", NSEventModifierFlagOption},
                                   {"command", NSEventModifierFlagCommand}};

}  // namespace

struct Runner::State {
  struct Overlay {
    Value object;
    NSInteger windowNumber = 0;
    int closedAt = 0;
    std::vector<Paint> draws;
    bool drawHandler = false;
  };

  RunOptions options;
  const Scenario* scenario = nullptr;
  const Step* step = nullptr;
  simhost::HostConfig config;
  simhost::SiblingPlugins siblingsBeforeLoad;
  bool siblingsPending = false;
  std::map<std::string, Overlay> overlays;
  // Handlers and Draw steps given before new NAME: installed when the object is made.
  std::map<std::string, std::vector<std::function<void()>>> pending;
  std::map<std::string, int> pendingSince;
  std::map<std::string, Value> pictures;
  std::map<std::string, NSWindow*> windows;  // one reference each
  std::vector<NSWindow*> desktopWindows;     // one reference each
  std::map<std::string, int> addressLabels;
  bool debugging = false;

  // A word of the step that the reason quotes, or either side of a NAME.MEMBER, is cut short
  // there, whatever the message.
  [[noreturn]] void fail(std::string reason) const {
    for (const Token& t : step ? step->args : std::vector<Token>{}) {
      const size_t dot = t.kind == Token::Kind::Word ? t.text.find('.') : std::string::npos;
      for (const std::string& quoted :
           {t.text, t.text.substr(0, dot), dot == std::string::npos ? std::string() : t.text.substr(dot + 1)}) {
        const std::string cut = cutShort(quoted);
        if (cut.size() >= quoted.size()) continue;
        for (size_t at = reason.find(quoted); at != std::string::npos; at = reason.find(quoted, at + cut.size()))
          reason.replace(at, quoted.size(), cut);
      }
    }
    throw ScenarioError(scenario->file, step ? step->line : 0, reason);
  }
  void print(const std::string& line) const { options.print(line); }
  void warn(const std::string& reason) const {
    if (options.warn)
      options.warn(scenario->file + ":" + std::to_string(step ? step->line : 0) + ": warning: " + reason);
  }
  // A width or height that the window server will not keep as given: the step runs, and the
  // user learns why the window is not that size.
  void warnOfWindowSize(const std::string& objectName, const std::string& what, const Value& value) const {
    bool width = sameWord(what, "width");
    if ((!width && !sameWord(what, "height")) || value.type() != Value::Type::Integer) return;
    const int64_t largest = static_cast<int64_t>(NSWindow::kLargestExtent);
    std::string asked = objectName + "'s " + (width ? "width " : "height ") + std::to_string(value.integer());
    std::string extent = width ? " points wide" : " points high";
    if (value.integer() < 0) {
      warn(asked + " is negative: the OS keeps no negative size, and the window is 0" + extent);
    } else if (value.integer() > largest) {
      warn(asked + " is more than the largest window the OS keeps: the window is " + std::to_string(largest) + extent);
    }
  }
  void warnOfWindowSizes(const std::string& objectName, const simhost::PluginMethod& method,
                         const std::vector<Value>& values) const {
    for (size_t i = 0; i < values.size(); ++i)
      warnOfWindowSize(objectName, method.declaration.parameters[i].name, values[i]);
  }
  simhost::Host& host() const { return simhost::Host::shared(); }

  // --- The plugin ---
  void ensureLoaded() {
    simhost::Host& h = host();
    if (h.loaded()) return;
    if (siblingsPending) {
      simhost::SiblingPlugins siblings = siblingsBeforeLoad;
      config.beforeLoad = [siblings] { simhost::loadSiblings(siblings); };
    }
    try {
      h.load(options.pluginPath, config);
    } catch (const std::exception& e) {
      fail(std::string("cannot load the plugin: ") + e.what());
    }
    if (!h.pluginClass(kClassName)) fail("the plugin registered no class OverlayQLX");
    char version[32];
    std::snprintf(version, sizeof version, "%.2f", h.version());
    print(std::string("plugin loaded: class OverlayQLX registered under host version ") + version);
  }
  const simhost::PluginClassInfo& info() {
    ensureLoaded();
    return *host().pluginClass(kClassName);
  }
  void requireNotLoaded(const char* what) const {
    if (host().loaded()) fail(std::string(what) + " is set before the plugin loads (before the first program step)");
  }

  // --- Names ---
  bool isNameTaken(const std::string& name) const {
    return overlays.count(name) || pictures.count(name) || windows.count(name) || name == kClassName;
  }
  void requireNewName(const std::string& name) const {
    if (isNameTaken(name)) fail("the name " + name + " is taken already");
    if (name.find('.') != std::string::npos) fail("a name has no dot: " + name);
  }
  Overlay& overlay(const std::string& name) {
    auto found = overlays.find(name);
    if (found == overlays.end()) fail("there is no overlay named " + name + " (create it with new)");
    if (found->second.closedAt)
      fail(name + " was closed at line " + std::to_string(found->second.closedAt) + ": there is no overlay to act on");
    return found->second;
  }
  Value& picture(const std::string& name) {
    auto found = pictures.find(name);
    if (found == pictures.end()) fail("there is no picture named " + name);
    return found->second;
  }
  // The name the scenario gave an object, or its class.
  std::string nameOf(REALobject object) const {
    for (const auto& [name, o] : overlays)
      if (o.object.object() == object) return name;
    for (const auto& [name, p] : pictures)
      if (p.object() == object) return name;
    return simhost::classOf(object)->name;
  }
  std::string describe(const Value& v) const {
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
        return v.isNil() ? "\"\"" : quotedText(v.text());
      case Value::Type::Object:
        return v.isNil() ? "nil" : nameOf(v.object());
    }
    return "";
  }

  // A word of the scenario as a value of the declared type; the declaration is named when it
  // does not fit.
  Value valueFor(TypeName type, const Token& token, const std::string& declaration, const std::string& what) {
    auto wrong = [&]() -> Value {
      fail(declaration + ": " + what + " is " + typeWord(type) + ", not " + describeToken(token));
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
        return Value::string(token.text);
      case TypeName::Picture:
      case TypeName::Variant: {
        if (token.kind != Token::Kind::Word) wrong();
        if (token.text == "nil") return Value::adoptObject(nullptr);
        if (pictures.count(token.text)) return pictures[token.text];
        if (type == TypeName::Variant && overlays.count(token.text)) return overlay(token.text).object;
        return wrong();
      }
      default:
        fail(declaration + ": the scenario cannot give " + what);
    }
  }

  // --- After each step: what the program and the user can see besides the handlers' lines ---
  void report() {
    for (const simhost::RaisedException& e : host().takeExceptions()) {
      print("exception " + e.className + (e.hasMessage ? ": " + e.message : ""));
    }
    platform_testing::WindowServerControl& server = platform_testing::windowServer();
    for (const UnhandledEventRecord& r : server.unhandledEvents()) {
      std::string where = windowName(r.windowNumber);
      print(where.rfind("overlay ", 0) == 0 ? where + " passed " + r.selector + " up its responder chain"
                                            : where + " got " + r.selector + " (not handled)");
    }
    for (const MenuPopUpRecord& m : server.menuPopUps()) {
      std::string titles;
      for (const std::string& t : m.itemTitles) titles += (titles.empty() ? "\"" : ", \"") + t + "\"";
      print("menu shown: " + titles);
    }
    if (server.beepCount()) print("beep");
    server.clearRecords();
  }
  std::string windowName(NSInteger number) {
    if (number == 0) return "nobody";
    for (const auto& [name, window] : windows)
      if (window->windowNumber() == number) return "window " + name;
    for (const auto& [name, o] : overlays)
      if (o.windowNumber == number) return "overlay " + name;
    return "window " + std::to_string(number);
  }
  // A log line with each address replaced by a label that depends only on the order in which
  // addresses first appear.
  std::string withoutAddresses(const std::string& line) {
    if (options.addresses) return line;
    static const std::regex address("0x[0-9a-fA-F]+");
    std::string out;
    auto last = line.cbegin();
    for (std::sregex_iterator it(line.begin(), line.end(), address), end; it != end; ++it) {
      out.append(last, (*it)[0].first);
      auto [at, added] = addressLabels.emplace(it->str(), static_cast<int>(addressLabels.size()) + 1);
      out += "<address " + std::to_string(at->second) + ">";
      last = (*it)[0].second;
    }
    out.append(last, line.cend());
    return out;
  }

  // --- Steps ---
  void stepHost(const Step& s) {
    requireNotLoaded("the host version");
    if (s.args[0].kind == Token::Kind::Word && s.args[0].text == "none") {
      config.version.reset();
      return;
    }
    try {
      config.version = parseHostVersion(s.args[0].text);
    } catch (const std::invalid_argument& e) {
      fail(e.what());
    }
  }
  void stepApp(const Step& s) {
    requireNotLoaded("the application kind");
    static const std::map<std::string, simhost::ApplicationKind> kinds = {
        {"desktop", simhost::ApplicationKind::Desktop},
        {"console", simhost::ApplicationKind::Console},
        {"web", simhost::ApplicationKind::Web},
        {"none", simhost::ApplicationKind::None}};
    auto found = kinds.find(s.args[0].text);
    if (found == kinds.end()) fail("no application kind " + s.args[0].text + ": desktop, console, web or none");
    simhost::setApplicationKind(found->second);
  }
  void stepSiblings(const Step& s) {
    simhost::SiblingPlugins siblings;
    const std::vector<std::string>& known = simhost::siblingWrapperClasses();
    for (const Token& t : s.args) {
      if (t.text == "all") {
        siblings = simhost::SiblingPlugins::everything();
      } else if (std::find(known.begin(), known.end(), t.text) != known.end()) {
        siblings.classes.push_back(t.text);
        siblings.instancesDictionary = true;
      } else {
        std::string names;
        for (const std::string& k : known) names += " " + k;
        fail("no sibling plugin registers " + t.text + "; they are: all" + names);
      }
    }
    if (host().loaded()) {
      simhost::loadSiblings(siblings);
      return;
    }
    siblingsBeforeLoad.classes.insert(siblingsBeforeLoad.classes.end(), siblings.classes.begin(),
                                      siblings.classes.end());
    siblingsBeforeLoad.instancesDictionary |= siblings.instancesDictionary;
    siblingsBeforeLoad.prepareExceptions |= siblings.prepareExceptions;
    siblingsBeforeLoad.newExceptions |= siblings.newExceptions;
    siblingsPending = true;
  }
  void stepScreens(const Step& s) {
    std::vector<NSRect> frames;
    if (!(s.args.size() == 1 && s.args[0].text == "none")) {
      double left = 0, top = 0;
      for (const Token& t : s.args) {
        int width = 0, height = 0, used = 0;
        if (std::sscanf(t.text.c_str(), "%dx%d%n", &width, &height, &used) != 2 || used != int(t.text.size()) ||
            width < 1 || height < 1 || width > 8192 || height > 8192)
          fail("a screen is WIDTHxHEIGHT (1 to 8192 each), not " + t.text);
        if (frames.empty()) top = height;
        frames.push_back(NSMakeRect(left, top - height, width, height));
        left += width;
      }
    }
    platform_testing::windowServer().setScreenFrames(frames, frames.empty() ? -1 : 0);
  }
  void stepDesktop(const Step& s) {
    if (s.args[0].kind == Token::Kind::Integer) {
      RGBAColour c = colour(s.args, 0);
      platform_testing::windowServer().setDesktopColor(c.r, c.g, c.b);
      return;
    }
    if (s.args[0].text != "picture") fail("desktop takes R G B or picture \"FILE.png\"");
    for (NSWindow* w : desktopWindows) objc_release(w);
    desktopWindows.clear();
    std::string error;
    desktopWindows = makeDesktopPictureWindows(readablePath(s.args[1].text), error);
    if (!error.empty()) fail(error);
  }
  void stepWindow(const Step& s) {
    const std::string& name = s.args[0].text;
    requireNewName(name);
    double left = s.args[1].number(), top = s.args[2].number();
    double width = s.args[3].number(), height = s.args[4].number();
    if (width < 1 || height < 1 || width > 8192 || height > 8192) fail("a window is 1 to 8192 points wide and high");
    RGBAColour c = colour(s.args, 5);
    NSPoint bottomLeft = cocoaPoint(left, top + height);
    NSWindow* window = NSWindow::alloc()->initWithContentRect(NSMakeRect(bottomLeft.x, bottomLeft.y, width, height),
                                                              NSWindowStyleMaskTitled, NSBackingStoreBuffered, NO);
    if (!window) fail("the window server made no window");
    window->setReleasedWhenClosed(NO);
    window->setTitle(NSString::stringWithUTF8String(name.c_str()));
    window->setBackgroundColor(NSColor::colorWithDeviceRed(c.r / 255.0, c.g / 255.0, c.b / 255.0, 1.0));
    window->makeKeyAndOrderFront(nil);
    windows[name] = window;
  }

  // A colour from three or four integers at args[at]; each 0 to 255.
  RGBAColour colour(const std::vector<Token>& args, size_t at) const {
    int channels[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < 4 && at + i < args.size(); ++i) {
      long long v = args[at + i].integer;
      if (v < 0 || v > 255) fail("a colour channel is 0 to 255, not " + args[at + i].text);
      channels[i] = static_cast<int>(v);
    }
    return RGBAColour{uint8_t(channels[0]), uint8_t(channels[1]), uint8_t(channels[2]), uint8_t(channels[3])};
  }
  void requireFiles() const {
    if (options.noFiles) fail("this run reads and writes no files");
  }
  // A file the scenario reads is looked for beside the scenario.
  std::string readablePath(const std::string& path) const {
    requireFiles();
    if (path.empty() || path[0] == '/') return path;
    return scenario->directory + path;
  }

  void stepPicture(const Step& s) {
    const std::string& name = s.args[0].text;
    requireNewName(name);
    ensureLoaded();
    static const std::map<std::string, simhost::NativeForm> forms = {{"cg", simhost::NativeForm::CGContext},
                                                                     {"gd", simhost::NativeForm::GDTrueColor},
                                                                     {"palette", simhost::NativeForm::GDPalette}};
    simhost::PictureOptions options;
    bool fromFile = s.args[1].kind == Token::Kind::Word;
    if (fromFile && s.args[1].text != "file") fail("picture takes WIDTH HEIGHT or file \"FILE.png\"");
    for (size_t i = 3; i < s.args.size(); ++i) {
      const std::string& word = s.args[i].text;
      if (word == "alpha" && !fromFile) {
        options.hasAlphaChannel = true;
      } else if (word == "immutable" && !fromFile) {
        options.type = simhost::kImmutableBitmap;
      } else if (forms.count(word)) {
        options.form = forms.at(word);
      } else {
        fail("a picture's option is alpha, immutable, cg, gd or palette, not " + word);
      }
    }
    if (fromFile) {
      std::string path = readablePath(s.args[2].text);
      // Asked without opening: the file is opened once, by the host's reader, so that a pipe or a
      // FIFO is read as it comes and does not wait for a second writer.
      if (access(path.c_str(), R_OK) != 0) fail("cannot read " + path + ": " + std::strerror(errno));
      Value loaded = simhost::loadPNGPicture(path, options.form);
      if (loaded.isNil()) fail("the picture does not load: " + path + " is not a PNG file the host reads");
      pictures[name] = loaded;
      return;
    }
    options.width = s.args[1].integer;
    options.height = s.args[2].integer;
    if (options.width < 1 || options.height < 1 || options.width > 4096 || options.height > 4096)
      fail("a picture is 1 to 4096 pixels wide and high");
    Value made = simhost::newPicture(options);
    if (made.isNil()) fail("the host made no picture");
    pictures[name] = made;
  }
  // fill, rect, circle, gradient: on a picture now, or on an overlay in its Draw event.
  void stepPaint(const Step& s) {
    Paint paint = paintFromStep(s);
    const std::string& name = s.args[0].text;
    if (pictures.count(name)) {
      paintPicture(pictures[name], paint);
      return;
    }
    // The Draw event hands over its contexts wrapped by the sibling plugins' classes; without
    // them it gets nil, and nothing would be painted.
    if (overlays.count(name)) overlay(name);
    ensureLoaded();
    if (!simhost::ClassRegistry::shared().find("CGContextQLX"))
      fail(s.verb + " on an overlay paints in its Draw event, which gets its context as a CGContextQLX: " +
           "load the sibling plugins first (siblings all)");
    forOverlay(name, [this, name, paint] {
      Overlay& o = overlays[name];
      o.draws.push_back(paint);
      if (!o.drawHandler) installDrawHandler(name);
    });
  }
  // Runs now on an overlay, or when new NAME makes it.
  void forOverlay(const std::string& name, std::function<void()> action) {
    if (overlays.count(name)) {
      overlay(name);
      action();
      return;
    }
    if (pictures.count(name) || windows.count(name)) fail(name + " is not an overlay");
    if (name.find('.') != std::string::npos || name == kClassName) fail("not an overlay's name: " + name);
    pending[name].push_back(std::move(action));
    pendingSince.emplace(name, step->line);
  }
  Paint paintFromStep(const Step& s) const {
    Paint paint;
    const auto& a = s.args;
    if (s.verb == "fill") {
      paint.shape = Paint::Shape::Fill;
      paint.colour = colour(a, 1);
    } else if (s.verb == "rect") {
      paint.shape = Paint::Shape::Rect;
      paint.numbers = {double(a[1].integer), double(a[2].integer), double(a[3].integer), double(a[4].integer)};
      paint.colour = colour(a, 5);
    } else if (s.verb == "circle") {
      paint.shape = Paint::Shape::Circle;
      paint.numbers = {double(a[1].integer), double(a[2].integer), double(a[3].integer)};
      paint.colour = colour(a, 4);
    } else {
      paint.shape = Paint::Shape::Gradient;
      paint.colour = colour(std::vector<Token>(a.begin() + 1, a.begin() + 4), 0);
      paint.second = colour(std::vector<Token>(a.begin() + 4, a.begin() + 7), 0);
      if (a.size() == 8 && a[7].text != "down" && a[7].text != "across")
        fail("a gradient runs down or across, not " + a[7].text);
      paint.across = a.size() == 8 && a[7].text == "across";
    }
    for (double n : paint.numbers)
      if (std::fabs(n) > 100000) fail("a position or size is at most 100000 points");
    return paint;
  }
  void stepMask(const Step& s) {
    Value& target = picture(s.args[0].text);
    simhost::setMask(simhost::pictureHandle(target), picture(s.args[1].text));
  }

  void stepNew(const Step& s) {
    const std::string& name = s.args[0].text;
    requireNewName(name);
    ensureLoaded();
    std::vector<Token> args(s.args.begin() + 1, s.args.end());
    const simhost::PluginMethod& constructor = methodFor("Constructor", args);
    std::vector<Value> values = argumentsFor(constructor, args);
    Value object = host().newInstance(kClassName);
    if (object.isNil()) fail("the host made no OverlayQLX");
    overlays[name].object = object;
    for (const std::function<void()>& action : pending[name]) action();
    pending.erase(name);
    pendingSince.erase(name);
    warnOfWindowSizes(name, constructor, values);
    host().call(object, "Constructor", values);
    overlays[name].windowNumber = static_cast<NSInteger>(host().get(object, "WindowID").integer());
    print("new " + name + " = " + constructor.declarationText);
  }

  // The method of that name (any case) whose parameters fit the number of words.
  const simhost::PluginMethod& methodFor(const std::string& name, const std::vector<Token>& args) {
    const simhost::PluginMethod* chosen = nullptr;
    std::string declarations;
    for (const simhost::PluginMethod& m : info().methods) {
      const simhost::Declaration& d = m.declaration;
      if (!sameWord(d.name, name) || (!d.hasParameterList && d.result != TypeName::None)) continue;
      declarations += (declarations.empty() ? "" : " or ") + m.declarationText;
      if (args.size() < d.requiredCount() || args.size() > d.parameters.size()) continue;
      if (!chosen || d.parameters.size() == args.size()) chosen = &m;
    }
    if (declarations.empty()) fail("OverlayQLX has no method " + name);
    if (!chosen) fail("no " + name + " takes " + std::to_string(args.size()) + " arguments: " + declarations);
    return *chosen;
  }
  std::vector<Value> argumentsFor(const simhost::PluginMethod& method, const std::vector<Token>& args) {
    std::vector<Value> values;
    const auto& parameters = method.declaration.parameters;
    for (size_t i = 0; i < args.size(); ++i)
      values.push_back(valueFor(parameters[i].type, args[i], method.declarationText, parameters[i].name));
    return values;
  }

  // A property, or a method used as one ("hasShadow as boolean"): its declared name and type.
  struct PropertyRef {
    std::string name;
    std::string declaration;
    TypeName type = TypeName::Integer;
    bool writable = false;
    bool shared = false;
  };
  PropertyRef propertyFor(const std::string& objectName, const std::string& member) {
    const simhost::PluginClassInfo& cls = info();
    bool shared = objectName == kClassName;
    if (!shared) overlay(objectName);
    for (const simhost::PluginProperty& p : shared ? cls.sharedProperties : cls.properties) {
      if (sameWord(p.name, member)) return {p.name, p.name + " as " + p.typeText, p.type, p.setter != nullptr, shared};
    }
    if (!shared) {
      for (const simhost::PluginMethod& m : cls.methods) {
        const simhost::Declaration& d = m.declaration;
        if (!d.hasParameterList && d.result != TypeName::None && sameWord(d.name, member))
          return {d.name, m.declarationText, d.result, m.setter != nullptr, false};
      }
    }
    fail(std::string("OverlayQLX has no ") + (shared ? "shared property " : "property ") + member);
  }
  std::pair<std::string, std::string> member(const Token& token) const {
    size_t dot = token.text.find('.');
    return {token.text.substr(0, dot), token.text.substr(dot + 1)};
  }

  void stepSet(const Step& s) {
    const std::pair<std::string, std::string> parts = member(s.args[0]);
    const std::string &objectName = parts.first, &name = parts.second;
    PropertyRef p = propertyFor(objectName, name);
    if (!p.writable) fail(p.declaration + " is read-only");
    Value value = valueFor(p.type, s.args[1], p.declaration, "the value");
    if (p.shared) {
      host().setShared(kClassName, p.name, value);
      debugging = p.name == "Debugging" ? value.boolean() : debugging;
    } else {
      warnOfWindowSize(objectName, p.name, value);
      host().set(overlays[objectName].object, p.name, value);
    }
  }
  void stepGet(const Step& s) {
    const std::pair<std::string, std::string> parts = member(s.args[0]);
    const std::string &objectName = parts.first, &name = parts.second;
    PropertyRef p = propertyFor(objectName, name);
    Value value = p.shared ? host().getShared(kClassName, p.name) : host().get(overlays[objectName].object, p.name);
    std::string shown = describe(value);
    if (p.name == "WindowHandle") {
      // The window's address, as an Integer: labelled like the log's addresses.
      char address[32];
      std::snprintf(address, sizeof address, "0x%llx", static_cast<unsigned long long>(value.integer()));
      shown = value.integer() ? withoutAddresses(address) : "0";
    }
    print(objectName + "." + p.name + " = " + shown);
  }
  void stepCall(const Step& s) {
    const std::pair<std::string, std::string> parts = member(s.args[0]);
    const std::string &objectName = parts.first, &name = parts.second;
    Overlay& o = overlay(objectName);
    std::vector<Token> args(s.args.begin() + 1, s.args.end());
    const simhost::PluginMethod& method = methodFor(name, args);
    std::vector<Value> values = argumentsFor(method, args);
    Value object = o.object;
    warnOfWindowSizes(objectName, method, values);
    Value result = host().call(object, method.declaration.name, values);
    if (method.declaration.result != TypeName::None)
      print(objectName + "." + method.declaration.name + " -> " + describe(result));
    if (sameWord(method.declaration.name, "Close")) overlays[objectName].closedAt = step->line;
  }
  void stepDebugging(const Step& s) {
    if (s.args[0].text != "on" && s.args[0].text != "off") fail("debugging is on or off, not " + s.args[0].text);
    ensureLoaded();
    debugging = s.args[0].text == "on";
    host().setShared(kClassName, "Debugging", Value::Bool(debugging));
  }

  // --- Handlers ---
  // What a handler answers, and what it does besides printing.
  struct Answer {
    Value value;
    std::vector<std::string> menu;  // a context menu to hand back, wrapped as NSMenuQLX
    bool close = false;
  };
  void stepOn(const Step& s) {
    const std::pair<std::string, std::string> parts = member(s.args[0]);
    const std::string &objectName = parts.first, &name = parts.second;
    const simhost::PluginClassInfo& cls = info();
    if (name == "*") {
      if (s.args.size() > 1) fail("on NAME.* takes no answer: every event answers its default");
      forOverlay(objectName, [this, objectName, &cls] {
        for (const simhost::PluginEvent& e : cls.events)
          if (e.declaration.name != "Draw") installHandler(objectName, e, Answer{});
      });
      return;
    }
    const simhost::PluginEvent* event = nullptr;
    for (const simhost::PluginEvent& e : cls.events)
      if (sameWord(e.declaration.name, name)) event = &e;
    if (!event) fail("OverlayQLX has no event " + name);
    Answer answer = answerFrom(*event, std::vector<Token>(s.args.begin() + 1, s.args.end()));
    forOverlay(objectName, [this, objectName, event, answer] { installHandler(objectName, *event, answer); });
  }
  Answer answerFrom(const simhost::PluginEvent& event, const std::vector<Token>& words) {
    Answer answer;
    if (words.empty()) return answer;
    const std::string& how = words[0].text;
    if (how == "close" && words.size() == 1) {
      answer.close = true;
    } else if (how == "answer" && words.size() == 2) {
      if (event.declaration.result == TypeName::None) fail(event.declarationText + " answers nothing");
      answer.value = valueFor(event.declaration.result, words[1], event.declarationText, "the answer");
    } else if (how == "menu" && words.size() > 1) {
      if (event.declaration.result != TypeName::Variant) fail(event.declarationText + " answers no menu");
      if (!simhost::ClassRegistry::shared().find("NSMenuQLX"))
        fail("a menu is handed back as an NSMenuQLX: load the sibling plugins first (siblings all)");
      for (size_t i = 1; i < words.size(); ++i) {
        if (words[i].kind != Token::Kind::Text)
          fail("a menu's items are quoted titles, not " + describeToken(words[i]));
        answer.menu.push_back(words[i].text);
      }
    } else {
      fail("a handler answers with: answer VALUE, menu \"TITLE\"..., or close");
    }
    return answer;
  }
  void installHandler(const std::string& objectName, const simhost::PluginEvent& event, Answer answer) {
    const simhost::Declaration& d = event.declaration;
    host().setHandler(overlays[objectName].object, d.name,
                      [this, objectName, d, answer](const std::vector<Value>& args) {
                        std::string line = objectName + "." + d.name;
                        if (!d.parameters.empty()) {
                          line += "(";
                          for (size_t i = 0; i < d.parameters.size() && i < args.size(); ++i)
                            line += (i ? ", " : "") + d.parameters[i].name + "=" + describe(args[i]);
                          line += ")";
                        }
                        Value result = answerValue(d, answer);
                        if (d.result != TypeName::None)
                          line += " -> " + (answer.menu.empty() ? describe(result) : "menu");
                        print(line);
                        if (answer.close) closeFromHandler(objectName);
                        return result;
                      });
  }
  Value answerValue(const simhost::Declaration& d, const Answer& answer) const {
    if (!answer.menu.empty()) return wrappedMenu(answer.menu);
    if (answer.value.type() != Value::Type::Empty) return answer.value;
    if (d.result == TypeName::Boolean) return Value::Bool(false);
    if (d.result == TypeName::Variant) return Value::adoptObject(nullptr);
    return Value();
  }
  Value wrappedMenu(const std::vector<std::string>& titles) const {
    NSMenu* menu = NSMenu::alloc()->initWithTitle(NSString::stringWithUTF8String("Context"));
    for (const std::string& title : titles)
      menu->addItemWithTitle(NSString::stringWithUTF8String(title.c_str()), nullptr,
                             NSString::stringWithUTF8String(""));
    Value wrapper = host().newInstance("NSMenuQLX");
    if (wrapper.object()) *simhost::firstDataWord(wrapper.object()) = objc_retain(menu);
    menu->release();
    return wrapper;
  }
  void closeFromHandler(const std::string& objectName) {
    Value object = overlays[objectName].object;
    print(objectName + " closes itself");
    host().call(object, "Close");
    overlays[objectName].closedAt = step ? step->line : 0;
  }
  void installDrawHandler(const std::string& objectName) {
    overlays[objectName].drawHandler = true;
    host().setHandler(overlays[objectName].object, "Draw", [this, objectName](const std::vector<Value>& args) {
      print(objectName + ".Draw(CGContext=" + describe(args.at(0)) + ", NSGraphicsContext=" + describe(args.at(1)) +
            ")");
      if (REALobject wrapper = args.at(0).object()) {
        auto* context = static_cast<CGContextRef>(simhost::wrappedObject(wrapper));
        for (const Paint& paint : overlays[objectName].draws) paintContext(context, paint);
      }
      return Value();
    });
  }

  // --- The user ---
  NSEventModifierFlags modifiers(const std::vector<Token>& words, size_t from, bool* right = nullptr,
                                 int* clicks = nullptr) const {
    NSEventModifierFlags flags = 0;
    for (size_t i = from; i < words.size(); ++i) {
      const std::string& w = words[i].text;
      if (right && w == "right") {
        *right = true;
        continue;
      }
      if (clicks && w == "double") {
        *clicks = 2;
        continue;
      }
      const Modifier* found = nullptr;
      for (const Modifier& m : kModifiers)
        if (w == m.word) found = &m;
      if (!found) fail("not a modifier: " + w + " (shift, control, option, command)");
      flags |= found->flag;
    }
    return flags;
  }
  // One turn of the user's: the injected event, then what it made happen besides the handlers.
  template <class Action>
  void inject(Action action) {
    action(platform_testing::windowServer());
    report();
  }
  // The pointer goes to a point before a button or the wheel is used there, as a hand moves it.
  NSPoint pointerTo(double x, double y) {
    NSPoint at = cocoaPoint(x, y);
    NSPoint now = platform_testing::windowServer().mouseLocation();
    if (now.x != at.x || now.y != at.y)
      inject([&](platform_testing::WindowServerControl& server) { server.moveMouse(at); });
    return at;
  }
  void stepMove(const Step& s) { pointerTo(s.args[0].number(), s.args[1].number()); }
  void stepClick(const Step& s) {
    bool right = false;
    int clicks = 1;
    NSEventModifierFlags flags = modifiers(s.args, 2, &right, &clicks);
    NSPoint at = pointerTo(s.args[0].number(), s.args[1].number());
    if (!platform_testing::windowServer().windowForMouseAtPoint(at))
      print("no window takes the click: it reaches the desktop");
    MouseButton button = right ? MouseButton::Right : MouseButton::Left;
    for (int i = 1; i <= clicks; ++i) {
      inject([&](platform_testing::WindowServerControl& server) { server.pressMouse(at, button, flags, i); });
      inject([&](platform_testing::WindowServerControl& server) { server.releaseMouse(at, button, flags); });
    }
  }
  void stepDrag(const Step& s) {
    long long steps = s.args.size() > 4 ? s.args[4].integer : 4;
    if (steps < 1 || steps > 100) fail("a drag takes 1 to 100 steps");
    NSPoint from = pointerTo(s.args[0].number(), s.args[1].number());
    NSPoint to = cocoaPoint(s.args[2].number(), s.args[3].number());
    inject([&](platform_testing::WindowServerControl& server) { server.drag(from, to, static_cast<int>(steps)); });
  }
  void stepScroll(const Step& s) {
    NSPoint at = pointerTo(s.args[0].number(), s.args[1].number());
    inject([&](platform_testing::WindowServerControl& server) {
      server.scrollWheel(at, s.args[2].number(), s.args[3].number());
    });
  }
  void stepType(const Step& s) {
    std::vector<KeyStroke> strokes;
    std::string error;
    if (!keyStrokesForText(s.args[0].text, strokes, error)) fail(error);
    for (const KeyStroke& k : strokes)
      inject([&](platform_testing::WindowServerControl& server) {
        server.typeKey(k.characters.c_str(), k.keyCode, k.flags);
      });
  }
  void stepKey(const Step& s) {
    KeyStroke k;
    if (!namedKey(s.args[0].text, k)) fail("no key named " + s.args[0].text + " (" + namedKeyList() + ")");
    NSEventModifierFlags flags = k.flags | modifiers(s.args, 1);
    inject(
        [&](platform_testing::WindowServerControl& server) { server.typeKey(k.characters.c_str(), k.keyCode, flags); });
  }

  void stepScreenshot(const Step& s) {
    requireFiles();
    const std::string& path = s.args[0].text;
    platform_testing::WindowServerControl& server = platform_testing::windowServer();
    ScreenImage image = server.compositeScreen();
    if (!image.width) fail("there is no screen to write");
    // Written under another name and renamed when complete, so that a screenshot that fails leaves
    // no file behind; the file is opened here first so that a failure is told with the system's
    // reason.
    const std::string temporary = path + ".tmp";
    int error = 0;
    if (FILE* file = std::fopen(temporary.c_str(), "wb")) {
      std::fclose(file);
      errno = 0;
      if (!server.writeScreenPNG(temporary)) error = errno ? errno : EIO;
      if (!error && std::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
      if (error) std::remove(temporary.c_str());
    } else {
      error = errno;
    }
    if (error) fail("cannot write " + path + ": " + std::strerror(error));
    print("screen written to " + path + " (" + std::to_string(image.width) + " x " + std::to_string(image.height) +
          ")");
  }
  void stepPrint(const Step& s) { print(s.args[0].text); }

  void checkLimits(const Step& s) const {
    if (!options.largestInteger) return;
    for (const Token& t : s.args) {
      bool tooLarge = (t.kind == Token::Kind::Integer && std::llabs(t.integer) > options.largestInteger) ||
                      (t.kind == Token::Kind::Real && std::fabs(t.real) > double(options.largestInteger));
      int width = 0, height = 0;
      bool screen = s.verb == "screens" && std::sscanf(t.text.c_str(), "%dx%d", &width, &height) == 2;
      if (tooLarge || (screen && (width > options.largestInteger || height > options.largestInteger)))
        fail("this run takes numbers up to " + std::to_string(options.largestInteger) + ", not " + t.text);
    }
  }

  using StepFunction = void (State::*)(const Step&);
  static const std::map<std::string, StepFunction>& stepTable() {
    static const std::map<std::string, StepFunction> table = {
        {"host", &State::stepHost},
        {"app", &State::stepApp},
        {"siblings", &State::stepSiblings},
        {"screens", &State::stepScreens},
        {"desktop", &State::stepDesktop},
        {"window", &State::stepWindow},
        {"picture", &State::stepPicture},
        {"fill", &State::stepPaint},
        {"rect", &State::stepPaint},
        {"circle", &State::stepPaint},
        {"gradient", &State::stepPaint},
        {"mask", &State::stepMask},
        {"new", &State::stepNew},
        {"set", &State::stepSet},
        {"get", &State::stepGet},
        {"call", &State::stepCall},
        {"on", &State::stepOn},
        {"move", &State::stepMove},
        {"click", &State::stepClick},
        {"drag", &State::stepDrag},
        {"scroll", &State::stepScroll},
        {"type", &State::stepType},
        {"key", &State::stepKey},
        {"debugging", &State::stepDebugging},
        {"screenshot", &State::stepScreenshot},
        {"print", &State::stepPrint},
    };
    return table;
  }
};

Runner::Runner(RunOptions options) : state_(std::make_unique<State>()) {
  state_->options = std::move(options);
  if (state_->options.hostVersion) state_->config.version = state_->options.hostVersion;
  platform_testing::windowServer().reset();
  platform_testing::setLogCapture([state = state_.get()](const std::string& line) {
    if (state->debugging || line.rfind("QLX Debug: ", 0) != 0) state->print("log: " + state->withoutAddresses(line));
  });
}

Runner::~Runner() {
  NSAutoreleasePoolScope pool;
  for (auto& [name, o] : state_->overlays) {
    if (o.object.object()) simhost::sideOf(o.object.object()).handlers.clear();
  }
  state_->overlays.clear();
  state_->pictures.clear();
  for (auto& [name, w] : state_->windows) {
    w->close();
    objc_release(w);
  }
  for (NSWindow* w : state_->desktopWindows) {
    w->close();
    objc_release(w);
  }
  platform_testing::setLogCapture(nullptr);
}

void Runner::run(const Scenario& scenario) {
  State& s = *state_;
  s.scenario = &scenario;
  struct StepsOver {
    const RunOptions& options;
    ~StepsOver() {
      if (options.stepStarted) options.stepStarted("");
    }
  } over{s.options};
  for (const Step& step : scenario.steps) {
    NSAutoreleasePoolScope pool;
    s.step = &step;
    if (s.options.stepStarted)
      s.options.stepStarted(printable(scenario.file) + ":" + std::to_string(step.line) + ": " + step.verb);
    s.checkLimits(step);
    (s.*State::stepTable().at(step.verb))(step);
    if (simhost::Host::shared().loaded()) s.report();
  }
  s.step = nullptr;
  if (!s.pendingSince.empty()) {
    const auto& [name, line] = *s.pendingSince.begin();
    throw ScenarioError(scenario.file, line, "a handler or Draw step for " + name + ", but no step new " + name);
  }
}

}  // namespace scenario
