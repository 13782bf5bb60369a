#include "tools/scenario/Describe.h"

#include <cctype>
#include <map>
#include <set>
#include <vector>

namespace scenario {

namespace {

// While a coverage check listens, the keys that words are asked for, in order.
std::vector<std::string>* keysAsked = nullptr;

// What each member does, by its declared name (methods by their whole declaration, since two
// share a name). The help in the plugin package is made from the same words. A multimap, so that
// words given twice for one member are kept for wordsCoverageFaults to find.
const std::multimap<std::string, const char*>& memberWords() {
  static const std::multimap<std::string, const char*> words = {
      // Properties.
      {"CurrentImage",
       "the image the overlay shows now, wrapped for the program: an NSImageQLX, or a new CGImageQLX for a Core "
       "Graphics image; nil when it shows none"},
      {"WindowHandle", "the overlay's window as a number (its handle)"},
      {"WindowID", "the window server's number for the overlay's window"},
      {"Left", "distance of the overlay from the left of the first screen (the one with the menu bar), in points"},
      {"Top",
       "distance of the overlay from the top of the first screen (the one with the menu bar), in points; on hosts "
       "before 2012 the height of the main screen (the one with the key window) stands in for the first screen's"},
      {"Height", "the overlay's height, in points"},
      {"Width", "the overlay's width, in points"},
      {"Visible", "whether the overlay is on screen; setting it shows or hides it"},
      {"Alpha", "the whole overlay's opacity, from 0 (invisible) to 1"},
      {"Pict", "the picture the overlay shows (taken up by Update)"},
      {"Mask", "the picture that cuts Pict: black shows, white hides, grey in between"},
      {"IgnoreMouseClicks", "when true every click goes through to what lies below"},
      {"AutoCaptureMouse", "stored for the program only; it changes nothing on this system"},
      {"NSWindow",
       "the overlay's window, wrapped for the program: declared as NSWindowQLX, it is an OverlayNSWindowQLX, the "
       "first wrapper class the plugin tries, when a sibling plugin registers that class, else an NSWindowQLX; nil "
       "without the sibling plugins (qlxhost: siblings)"},
      {"NSView",
       "the overlay's view, wrapped for the program: declared as NSViewQLX, it is an OverlayNSViewQLX, the first "
       "wrapper class the plugin tries, when a sibling plugin registers that class, else an NSViewQLX; nil without "
       "the sibling plugins (qlxhost: siblings)"},
      {"WindowsClassName", "the window class name on the other desktop system; always empty here"},
      {"MovableByWindowBackground", "whether dragging the overlay's painted background moves it"},
      {"hasShadow as boolean", "whether the overlay casts a shadow"},
      {"WinIsTopMost as boolean", "kept for the other desktop system: reads false, setting it does nothing"},
      {"Title as string", "the window's title (not drawn: the overlay has no title bar)"},
      // Methods.
      {"Constructor(left as integer, top as integer, width as integer, height as integer, MacAttributes as integer, "
       "WinExStyle as integer, WinStyle as integer)",
       "creates the overlay's window at that place and size, hidden, with window attributes"},
      {"Constructor(left as integer, top as integer, width as integer, height as integer, WindowsNoActivate as "
       "boolean = false, WindowsTopMost as boolean=true)",
       "creates the overlay's window at that place and size, hidden"},
      {"Update", "takes up Pict and Mask again and repaints"},
      {"Update(NSImage as variant)",
       "shows the given image instead of Pict and Mask: a wrapped NSImage (NSImageQLX), a wrapped CGImage "
       "(CGImageQLX) or a Picture"},
      {"Close", "closes the overlay's window for good (WindowClosed follows)"},
      {"Show(WindowsShowMode as integer = 0)", "puts the overlay on screen, in front"},
      {"Hide", "takes the overlay off the screen"},
      {"UpdateShow", "Show, then Update"},
      {"Resize(width as integer, height as integer)", "changes the overlay's size"},
      {"Move(left as integer, top as integer)", "moves the overlay, Left and Top at once"},
      {"SetFocus", "makes the overlay the key window, so that it gets the keys"},
      {"InvalidateShadow", "recomputes the shadow after the picture changed shape"},
      // Events.
      {"WindowClosed", "the overlay was closed"},
      {"WindowBoundsChanged",
       "declared for the program, and never raised: moving or resizing the overlay does not raise it"},
      {"WindowShown", "the overlay came on screen"},
      {"WindowHidden", "the overlay left the screen"},
      {"MouseDown", "a button went down over the overlay (y from the top); its answer changes nothing"},
      {"MouseUp", "the button came up"},
      {"MouseMoved", "the pointer moved over the overlay"},
      {"MouseDragged", "the pointer moved with a button down"},
      {"MouseWheel", "the scroll wheel turned over the overlay"},
      {"MouseEnter", "the pointer came over the overlay's painted part"},
      {"MouseExit", "the pointer left it"},
      {"KeyDown", "a key went down while the overlay has focus; true swallows it"},
      {"KeyUp", "the key came up; true swallows it"},
      {"menuForEvent", "a right-click asks for a context menu: answer an NSMenu (wrapped) or nil for none"},
      {"GotFocus", "the overlay became the key window"},
      {"LostFocus", "another window became key"},
      {"Draw", "the overlay paints itself: the program draws into the contexts it gets, instead of Pict"},
      // Constants, by name.
      {"kModifierFlagShift", "set in modifiers while Shift is held down"},
      {"kModifierFlagControl", "set in modifiers while Control is held down"},
      {"kModifierFlagOption", "set in modifiers while Option (Alt) is held down"},
      {"kModifierFlagCommand", "set in modifiers while Command is held down"},
      // Shared.
      {"Debugging", "the plugin's debug log, one line per step, on or off"},
  };
  return words;
}

std::string wordsFor(const std::string& key) {
  if (keysAsked) keysAsked->push_back(key);
  auto found = memberWords().find(key);
  return found == memberWords().end() ? "(not described here)" : found->second;
}

// The declarations as registered spell a type both ways ("as boolean", "as Boolean"); the host
// language does not care, and the listing spells each the host's way.
std::string withTypesSpelledOneWay(std::string declaration) {
  static const char* const kTypes[] = {"Boolean", "Integer", "Double", "String", "Picture", "Variant"};
  for (const char* type : kTypes) {
    std::string lower = std::string(" as ") + type, cased = lower;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (size_t at = declaration.find(lower); at != std::string::npos; at = declaration.find(lower, at + 1)) {
      const size_t end = at + lower.size();
      if (end == declaration.size() || !std::isalnum(static_cast<unsigned char>(declaration[end])))
        declaration.replace(at, lower.size(), cased);
    }
  }
  return declaration;
}

// One member as the help shows it: its declaration (types spelled one way), a note
// ("read-only"), what it does.
struct Entry {
  std::string declaration;
  std::string note;
  std::string words;
};
struct Section {
  std::string heading;
  std::vector<Entry> entries;
};

// Two lines of the debug log that read as faults: they are the plugin looking for its sibling
// plugins, which the host has not loaded.
Section siblingPluginLines() {
  const std::string without =
      "; nothing is wrong, the host has loaded no sibling plugins (the family's plugins that register the wrapper "
      "classes; qlxhost: siblings)";
  return {"debug log lines of a plugin without its sibling plugins",
          {{"GetInstancesDictionaryQLX is missing!", "",
            "the plugin found no dictionary of wrappers that the sibling plugins share" + without +
                ". Without them NSWindow, NSView and CurrentImage read nil, Draw gets nil and menuForEvent cannot "
                "hand back a menu"},
           {"PrepareNSExceptionQLX not found", "",
            "the plugin found no bridge for Cocoa exceptions from the sibling plugins" + without +
                ". Without it a Cocoa exception in a member reaches the program as a RuntimeException that quotes "
                "it"}}};
}

// The class in the order the help lists it. Property-style methods ("hasShadow as boolean") are
// properties to the program, so they stand with the properties.
std::vector<Section> sections(const simhost::PluginClassInfo& info) {
  auto readOnly = [](bool writable) { return std::string(writable ? "" : "read-only"); };
  Section properties{"properties (Name as Type; read-only ones say so)", {}};
  for (const simhost::PluginProperty& p : info.properties)
    properties.entries.push_back(
        {withTypesSpelledOneWay(p.name + " as " + p.typeText), readOnly(p.setter), wordsFor(p.name)});
  Section methods{"methods", {}};
  for (const simhost::PluginMethod& m : info.methods) {
    if (m.usedAsProperty())
      properties.entries.push_back(
          {withTypesSpelledOneWay(m.declarationText), readOnly(m.setter), wordsFor(m.declarationText)});
    else
      methods.entries.push_back({withTypesSpelledOneWay(m.declarationText), "", wordsFor(m.declarationText)});
  }
  Section events{"events (the program's handlers)", {}};
  for (const simhost::PluginEvent& e : info.events)
    events.entries.push_back({withTypesSpelledOneWay(e.declarationText), "", wordsFor(e.declaration.name)});
  Section constants{"constants (modifier bits in the mouse and key events)", {}};
  for (const std::string& c : info.constants)
    constants.entries.push_back({c, "", wordsFor(c.substr(0, c.find(" = ")))});
  Section shared{"shared properties", {}};
  for (const simhost::PluginProperty& p : info.sharedProperties)
    shared.entries.push_back({withTypesSpelledOneWay(p.name + " as " + p.typeText), "", wordsFor(p.name)});
  return {properties, methods, events, constants, shared, siblingPluginLines()};
}

std::string escapeHtml(const std::string& text) {
  static const std::map<char, const char*> entities = {
      {'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}, {'"', "&quot;"}, {'\'', "&#39;"}};
  std::string out;
  for (char c : text) {
    auto found = entities.find(c);
    if (found == entities.end()) {
      out += c;
    } else {
      out += found->second;
    }
  }
  return out;
}

}  // namespace

std::string describeForUser(const simhost::PluginClassInfo& info) {
  std::string out = "class " + info.name + "\n";
  for (const Section& section : sections(info)) {
    out += section.heading + ":\n";
    for (const Entry& e : section.entries) {
      out += "  " + e.declaration + (e.note.empty() ? "" : "  (" + e.note + ")") + "\n";
      if (!e.words.empty()) out += "      " + e.words + "\n";
    }
  }
  return out;
}

std::string describeAsHtml(const simhost::PluginClassInfo& info) {
  const std::string name = escapeHtml(info.name);
  std::string out = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" + name +
                    "</title>\n<style>\nbody { font-family: -apple-system, Helvetica, sans-serif; margin: 2em; }\n"
                    "dt { margin-top: 0.8em; }\ncode { font-size: 1.05em; }\n</style>\n</head>\n<body>\n<h1>class " +
                    name + "</h1>\n";
  for (const Section& section : sections(info)) {
    out += "<h2>" + escapeHtml(section.heading) + "</h2>\n<dl>\n";
    for (const Entry& e : section.entries) {
      out += "<dt><code>" + escapeHtml(e.declaration) + "</code>";
      if (!e.note.empty()) out += " (" + escapeHtml(e.note) + ")";
      out += "</dt>\n";
      if (!e.words.empty()) out += "<dd>" + escapeHtml(e.words) + "</dd>\n";
    }
    out += "</dl>\n";
  }
  return out + "</body>\n</html>\n";
}

std::vector<std::string> wordsCoverageFaults(const simhost::PluginClassInfo& info) {
  std::vector<std::string> asked;
  keysAsked = &asked;
  sections(info);
  keysAsked = nullptr;
  std::vector<std::string> faults;
  std::set<std::string> members;
  for (const std::string& key : asked) {
    if (!members.insert(key).second) {
      faults.push_back("\"" + key + "\": two members of " + info.name + " share its words");
      continue;
    }
    const size_t rows = memberWords().count(key);
    if (rows == 0) faults.push_back("\"" + key + "\": a member of " + info.name + " without words");
    if (rows > 1) faults.push_back("\"" + key + "\": words given " + std::to_string(rows) + " times");
  }
  for (const auto& [key, words] : memberWords()) {
    if (!members.count(key)) faults.push_back("\"" + key + "\": words for no member of " + info.name);
  }
  return faults;
}

}  // namespace scenario
