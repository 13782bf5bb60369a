/*
 * Turns the plugin's registered class information into a reference for its users, as plain text or
 * as an HTML fragment, and checks that the descriptions fit the class. A fixed table holds the
 * descriptions by key; one function walks the registered members, looks up the words of each and
 * yields headed sections, which the two renderers only format. The check runs the same walk while
 * a file-level pointer records the keys asked for, then compares those keys with the table in both
 * directions. So the text, the HTML and the check depend on one way of forming keys, and a change
 * to it has to be made in the table and in the walk together.
 */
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
// share a name): what it is for, its default, where host versions differ and what surprises.
// The help in the plugin package is made from the same words. A multimap, so that words given
// twice for one member are kept for wordsCoverageFaults to find.
const std::multimap<std::string, const char*>& memberWords() {
  // Built on the first call and kept from then on. The keys have to equal the registered text
  // character for character, before any respelling of types: properties, events and constants go
  // by bare name ("Left", "MouseDown"), methods by their whole declaration, spaces and defaults
  // included. The second Constructor shows how exact this is, with "boolean = false" and
  // "boolean=true" in one key. The words are plain text for both listings, so markup in them would
  // come out as visible characters in the HTML.
  static const std::multimap<std::string, const char*> words = {
      // Properties.
      {"CurrentImage",
       "The image the overlay shows now, wrapped for the program: an NSImageQLX (the same object on every read "
       "while the sibling plugins share their objects), or a new CGImageQLX on every read for a Core Graphics "
       "image. Nil when the overlay shows no image, after Close, or when the plugin of that class is not loaded. "
       "It is the image last given by Update; what a Draw handler paints is not in it."},
      {"WindowHandle",
       "The overlay's Cocoa window (its NSWindow pointer) as a number, for declares and plugins that take one. 0 "
       "before the Constructor and after Close."},
      {"WindowID",
       "The window server's number for the overlay's window (its windowNumber, the CGWindowID that the Mac's "
       "window-list and screen-capture calls take). Only the low 32 bits are kept, read as a signed number, so it "
       "lies between -2147483648 and 2147483647. 0 without a window."},
      {"Left",
       "The left edge of the overlay, in points from the left edge of the first screen (the one with the menu "
       "bar); negative or past that screen's width on a screen beside it. Reading it asks the window, so after "
       "the user dragged the overlay it tells the new place; setting it moves the overlay. Set by the Constructor. "
       "The same on every host version."},
      {"Top",
       "The top edge of the overlay, in points down from the top edge of the first screen (the one with the menu "
       "bar). Reading it asks the window; setting it moves the overlay. Set by the Constructor. On hosts before "
       "2012 it is reckoned against the height of the screen of the key window."},
      {"Height",
       "The overlay's height, in points; the picture is scaled to fill it. Setting it keeps the top edge where it "
       "is. Reading it asks the window."},
      {"Width",
       "The overlay's width, in points; the picture is scaled to fill it. Setting it keeps the left edge where it "
       "is. Reading it asks the window."},
      {"Visible",
       "Whether the overlay is on screen. False until Show, UpdateShow or Visible = True. Setting True does what "
       "Show does, setting False what Hide does, events included, also when nothing changes."},
      {"Alpha",
       "The whole overlay's opacity, from 0 (invisible) to 1 (as painted); a value above 1 is taken as 1, below "
       "0 as 0. Default 1. It multiplies the opacity that the picture and its mask give each pixel."},
      {"Pict",
       "The picture the overlay shows, scaled to the overlay's size. Assigning it shows nothing yet: Update or "
       "UpdateShow takes it up. Default Nil; Update without a Pict keeps the image shown before."},
      {"Mask",
       "The picture that cuts Pict: black shows Pict, white hides it, grey lets it show partly (the red value of "
       "each pixel counts). It must be exactly Pict's size, or Update keeps the image shown before. Default Nil: "
       "then Pict shows with its own mask or transparency, or opaque when it has neither. Clicks on pixels it "
       "hides completely go through to what lies below."},
      {"IgnoreMouseClicks",
       "True lets every click and scroll go through the whole overlay to what lies below, painted pixels "
       "included. Default False: clicks on painted pixels reach the overlay, clicks on fully transparent ones go "
       "through anyway."},
      {"AutoCaptureMouse", "Kept for the program: the plugin stores it and nothing reads it. Default False."},
      {"NSWindow",
       "The overlay's window wrapped for the sibling plugins, to call Cocoa methods this class does not offer. "
       "It is declared as NSWindowQLX; the object is an OverlayNSWindowQLX, the first wrapper class the plugin tries, "
       "when a "
       "sibling plugin registers that class, else an NSWindowQLX. Nil without a window, and nil without the sibling "
       "plugins (qlxhost: siblings)."},
      {"NSView",
       "The overlay's view, which fills the window and paints the picture, wrapped for the sibling plugins. "
       "It is declared as NSViewQLX; the object is an OverlayNSViewQLX, the first wrapper class the plugin tries, when "
       "a "
       "sibling plugin registers that class, else an NSViewQLX. Nil without a window, and nil without the sibling "
       "plugins (qlxhost: siblings)."},
      {"WindowsClassName", "Kept for Windows: the window class name there. Always empty on the Mac."},
      {"MovableByWindowBackground",
       "True lets the user drag the overlay by pressing the left button on any painted pixel of it and moving. "
       "MouseDown is raised first; during the drag neither MouseDragged nor MouseUp is. Afterwards Left and Top "
       "tell the new place. Default False."},
      {"hasShadow as boolean",
       "Whether the overlay casts the Mac's window shadow, which follows its painted shape. True from the "
       "Constructor on. After the shape of the picture changed, call InvalidateShadow. False without a window."},
      {"WinIsTopMost as boolean",
       "Kept for Windows: always reads False, and setting it does nothing. On the Mac the overlay stands above "
       "every ordinary window anyway."},
      {"Title as string",
       "The window's title. It is never drawn, since the overlay has no title bar. Empty until set; an empty "
       "string after Close."},
      // Methods.
      {"Constructor(left as integer, top as integer, width as integer, height as integer, MacAttributes as integer, "
       "WinExStyle as integer, WinStyle as integer)",
       "Opens the overlay's window: its left and top edges in points from the top left of the first screen, its "
       "width and height in points. The window is borderless, transparent, with a shadow, above every ordinary "
       "window and menu, on every space, and hidden until Show. MacAttributes, WinExStyle and WinStyle are taken "
       "and not used: pass 0. Raises UnsupportedOperationException (\"Failed to create window.\") when the Mac "
       "refuses the window. New raises ThreadAccessingUIException on a Thread other than the main one."},
      {"Constructor(left as integer, top as integer, width as integer, height as integer, WindowsNoActivate as "
       "boolean = false, WindowsTopMost as boolean=true)",
       "The same as the other Constructor. WindowsNoActivate (default False) and WindowsTopMost (default True) "
       "are for Windows, taken and not used."},
      {"Update",
       "Shows Pict cut by Mask: converts them again on every call and paints before it returns. The image stays "
       "as it was when Pict is Nil or Mask's size differs from Pict's. Once a Draw handler has painted, Update "
       "only repaints, which raises Draw again, and shows nothing of Pict. From host version 2016 on, in a "
       "desktop application, a Pict without Mask is shown as the host's own image of it where the host has one "
       "(an image set with all its resolutions)."},
      {"Update(NSImage as variant)",
       "Shows the given image instead of Pict and Mask, painted at the Mac's next redraw rather than before it "
       "returns: an NSImageQLX, a CGImageQLX or a Picture. From host version 2016 on, a Picture that is an image "
       "set is shown as the host's own image of it, with all its resolutions; other pictures, and every picture "
       "on older hosts, as a copy. Nil raises NilObjectException (\"image is nil\"), any other kind of object "
       "IllegalCastException. Pict and Mask stay as they are, so the next Update shows them again."},
      {"Close",
       "Raises WindowClosed, then takes the window off the screen, frees it and lets go of Pict and Mask. Nothing "
       "opens it again; afterwards the members work on no window (reads answer 0, False, Nil or empty). It may "
       "be called from the overlay's own event handlers: no event reaches the object after it. The host does "
       "the same when the object goes away, so an object closed first hears WindowClosed twice. On a Thread "
       "other than the main one it closes all the same, then raises ThreadAccessingUIException."},
      {"Show(WindowsShowMode as integer = 0)",
       "Puts the overlay on screen, in front, without taking the focus from the window that has it, and raises "
       "WindowShown: on every call, also when the overlay is shown already or has no window. WindowsShowMode "
       "(default 0) is for Windows, taken and not used."},
      {"Hide", "Takes the overlay off the screen and raises WindowHidden, on every call."},
      {"UpdateShow",
       "Show, then Update: the overlay comes on screen, then its picture is converted and painted. Only on the "
       "main thread: on another it raises ThreadAccessingUIException and does nothing."},
      {"Resize(width as integer, height as integer)",
       "Changes the overlay's size, the top left corner staying at Left and Top as last read or set: after the "
       "user dragged the overlay, read Left (or any of the four) first, or Resize puts it back where it was. "
       "Only on the main thread: on another it raises ThreadAccessingUIException and does nothing."},
      {"Move(left as integer, top as integer)",
       "Moves the overlay's top left corner to left, top (points from the top left of the first screen), with "
       "Width and Height as last read or set. Only on the main thread: on another it raises "
       "ThreadAccessingUIException and does nothing."},
      {"SetFocus",
       "Makes the overlay the key window and brings it in front, raising GotFocus: from then on it gets the "
       "keys (KeyDown, KeyUp) and may become key again when clicked. Until the first SetFocus the overlay never "
       "takes the focus: clicks reach it, keys go to the window that has them. Only on the main thread: on "
       "another it raises ThreadAccessingUIException and does nothing."},
      {"InvalidateShadow",
       "Has the Mac compute the overlay's shadow again from its painted shape; call it after an Update that "
       "changed the shape. Only on the main thread: on another it raises ThreadAccessingUIException and does "
       "nothing."},
      // Events.
      {"WindowClosed",
       "The overlay is closing: raised by Close and again when the host destroys the object. The window is still "
       "there while the handler runs."},
      {"WindowBoundsChanged",
       "Declared and never raised: moving or resizing the overlay, by the program or by the user's drag, raises "
       "nothing. Read Left and Top when you need them."},
      {"WindowShown", "Raised by Show, UpdateShow and Visible = True, every time."},
      {"WindowHidden", "Raised by Hide and Visible = False, every time."},
      {"MouseDown",
       "A button (left, right or another; the event does not say which) went down on a painted pixel of the "
       "overlay, also while the application is not active. x and y are points from the overlay's top left, "
       "modifiers the Mac's modifier bits: a plain click reads 256 (see the constants). The answer changes "
       "nothing: the click goes on all the same, a right click then asks menuForEvent, and with "
       "MovableByWindowBackground the left button starts the drag."},
      {"MouseUp",
       "The button came up, with the place and modifiers as in MouseDown. Not raised at the end of a drag by the "
       "background. The answer changes nothing."},
      {"MouseMoved",
       "The pointer moved, with no button down. The overlay watches the pointer only when the program implements "
       "MouseEnter or MouseExit when the overlay is created: then every move over its painted part raises "
       "MouseMoved. Without them no move over it is reported, and adding the handlers later does not change "
       "that. Once the overlay is the key window (after SetFocus), every move of the pointer anywhere on the "
       "screen raises it too, with x and y outside the overlay (even negative) when the pointer is, so a move "
       "over the overlay may arrive twice. The answer changes nothing."},
      {"MouseDragged",
       "The pointer moved with a button down, after a MouseDown on the overlay; not while the user drags the "
       "overlay by its background. The answer changes nothing."},
      {"MouseWheel",
       "The scroll wheel or trackpad scrolled over the overlay: dx and dy as the Mac gives them, unscaled. A "
       "scroll of 0, 0 raises nothing. A scroll over the overlay ends there, handled or not: nothing below "
       "sees it."},
      {"MouseEnter",
       "The pointer came over the overlay's painted part. Implementing this event or MouseExit when the overlay "
       "is created is what makes the overlay raise MouseMoved."},
      {"MouseExit", "The pointer left the overlay's painted part, onto a transparent pixel or off the overlay."},
      {"KeyDown",
       "A key went down while the overlay is the key window (only after SetFocus). key is what the key types "
       "(empty for a dead key; the arrows and function keys type the Mac's private characters, such as &uF702 "
       "for the left arrow), keyCode the Mac's virtual key code (123 for the left arrow, 36 for Return), "
       "modifiers the modifier bits (an arrow reads 10485760, see the constants). True swallows the key; False "
       "passes it on, and a key that nothing takes makes the Mac beep."},
      {"KeyUp", "The key came up, with the same arguments as KeyDown. True swallows it."},
      {"menuForEvent",
       "A right click on the overlay asks for a context menu, after MouseDown. NSEvent is the click, wrapped as "
       "an NSEventQLX; answer an NSMenuQLX to show that menu, or anything else, Nil included, for none. Without "
       "this handler the overlay has no context menu."},
      {"GotFocus", "The overlay became the key window: at SetFocus, and when clicked after that."},
      {"LostFocus", "Another window became the key window."},
      {"Draw",
       "Implementing it takes the painting over: the overlay then paints neither Pict nor any image given to "
       "Update, and does not clear first, so the handler paints every pixel, transparent where nothing shall "
       "show. CGContext (a CGContextQLX) and NSGraphicsContext (an NSGraphicsQLX) are the overlay's drawing "
       "contexts, good while the handler runs; either is Nil when the plugin of its class is not loaded. Raised "
       "whenever the Mac repaints the overlay, Update included."},
      // Constants, by name.
      {"kModifierFlagShift", "The Shift bit of modifiers, &h20000."},
      {"kModifierFlagControl", "The Control bit of modifiers, &h40000."},
      {"kModifierFlagOption", "The Option (Alt) bit of modifiers, &h80000."},
      {"kModifierFlagCommand", "The Command bit of modifiers, &h100000."},
      // Shared.
      {"Debugging",
       "Hidden: the IDE does not offer it, but OverlayQLX.Debugging = True turns on the plugin's debug log, one "
       "line per step it takes, each starting \"QLX Debug: \", written with NSLog: to the Mac's system log (the "
       "Console application shows it under the application's name) and to the application's standard error. "
       "Default False; turning it on writes \"QLX Debug: QLX debug logging enabled.\"."},
  };
  return words;
}

// What the reference says before its entries.
const char* const kReferenceIntro =
    "Every property, method, event and constant of the class, with its type and what it does. Use the class on "
    "the main thread only, as every window on the Mac: New, Close, UpdateShow, Resize, Move, SetFocus and "
    "InvalidateShadow raise ThreadAccessingUIException (\"This function must be called on main thread.\") on "
    "another Thread; the other members do not check. Positions are in points, from the top left, y down. The "
    "members are the same under every host version; the plugin registers the class in the host's format of "
    "its version: 9 before 2012, 10 from 2012, 11 from 2013r1, 12 from 2013r3 and 13 from 2013r4 on. "
    "WinIsTopMost and WindowsClassName, and the arguments WinExStyle, WinStyle, WindowsNoActivate, "
    "WindowsTopMost and WindowsShowMode, are kept for Windows and do nothing on the Mac; MacAttributes is "
    "not used either.";

// Gives the table's words for a key, or a visible placeholder when there are none, so that a
// listing still comes out whole for a member nobody has described.
std::string wordsFor(const std::string& key) {
  // Recorded before the lookup, so a key without words reaches wordsCoverageFaults as well.
  // Outside a check the pointer is null and nothing is recorded.
  if (keysAsked) keysAsked->push_back(key);
  // With two rows for one key, find may return either of them; the listing then shows one, and the
  // check is what tells of the double.
  auto found = memberWords().find(key);
  return found == memberWords().end() ? "(not described here)" : found->second;
}

// The declarations as registered spell a type both ways ("as boolean", "as Boolean"); the host
// language does not care, and the listing spells each the host's way.
std::string withTypesSpelledOneWay(std::string declaration) {
  // Types that are not in this list, such as the wrapper classes, keep the spelling they were
  // registered with.
  static const char* const kTypes[] = {"Boolean", "Integer", "Double", "String", "Picture", "Variant"};
  for (const char* type : kTypes) {
    // The copy is taken before the loop below lowers the first string, so for Boolean the pair is
    // " as boolean" and " as Boolean". Both have the same length, so a replacement moves nothing
    // behind it and the positions found stay right. The leading " as " keeps parameter names out
    // of it.
    std::string lower = std::string(" as ") + type, cased = lower;
    // The cast is needed because tolower is undefined for a negative char other than EOF.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The search is case-sensitive, so a type already spelled the host's way is not found. Going
    // on from at + 1 gets past a match that was left alone, which would otherwise be found again
    // without end.
    for (size_t at = declaration.find(lower); at != std::string::npos; at = declaration.find(lower, at + 1)) {
      const size_t end = at + lower.size();
      // The match must be the whole type name: a longer name that merely begins with it, as
      // "stringlist" does with "string", is left as it is. In "hasShadow as boolean" the match
      // starts at 9 and is 11 long, so end is 20, the size of the text, and the first test accepts
      // it. In "Show(WindowsShowMode as integer = 0)" the character after the match is a space,
      // and the second test does.
      if (end == declaration.size() || !std::isalnum(static_cast<unsigned char>(declaration[end])))
        declaration.replace(at, lower.size(), cased);
    }
  }
  return declaration;
}

// One member as the help shows it: its declaration (types spelled one way), a note
// ("read-only"), what it does, and the name other pages link to it by.
struct Entry {
  // The text shown to the reader, after respelling; it no longer serves as a key to memberWords,
  // whose methods are filed under the registered spelling.
  std::string declaration;
  // Empty means no note. The renderers add the parentheses, so they do not belong in here.
  std::string note;
  std::string words;
  // Used as the id in the HTML and left out of the plain text. It has to be unique on the page,
  // since a link to a repeated id cannot tell the two apart.
  std::string anchor;
};
// One heading of the reference with its entries, in the order they are to be printed. An empty
// intro is skipped by both renderers; a section without entries still prints its heading.
struct Section {
  std::string heading;
  std::string intro;
  std::vector<Entry> entries;
};

// Two lines of the debug log that read as faults: they are the plugin looking for its sibling
// plugins, which the host has not loaded.
Section siblingPluginLines() {
  // The middle of both explanations, spliced between what was not found and what follows from it.
  // It starts with a semicolon and ends without a full stop because the text before it is an open
  // clause and the text after it begins with ". Without".
  const std::string without =
      "; nothing is wrong, the host has loaded no sibling plugins (the family's plugins that register the wrapper "
      "classes; qlxhost: siblings)";
  // These entries are filled by hand and do not pass through wordsFor, so wordsCoverageFaults
  // never asks about them. The declaration is the log line as the user sees it; the anchor is only
  // its first word, free of spaces and punctuation. If the plugin's wording of a line changes, the
  // text here has to follow.
  return {"Debug log lines of a plugin without its sibling plugins",
          "",
          {{"GetInstancesDictionaryQLX is missing!", "",
            "the plugin found no dictionary of wrappers that the sibling plugins share" + without +
                ". Without them NSWindow, NSView and CurrentImage read nil, Draw gets nil and menuForEvent cannot "
                "hand back a menu",
            "GetInstancesDictionaryQLX"},
           {"PrepareNSExceptionQLX not found", "",
            "the plugin found no bridge for Cocoa exceptions from the sibling plugins" + without +
                ". Without it a Cocoa exception in a member reaches the program as a RuntimeException that quotes "
                "it",
            "PrepareNSExceptionQLX"}}};
}

// The class in the order the help lists it. Property-style methods ("hasShadow as boolean") are
// properties to the program, so they stand with the properties. A member is linked to by its
// name; the second of two of one name (the Constructors, the Updates) by its name and "-2".
std::vector<Section> sections(const simhost::PluginClassInfo& info) {
  // Counts how often a name has come up. It is shared by all the sections that go through the
  // lambda below, so a name used by both a property and an event still gets two different anchors.
  std::map<std::string, int> seen;
  // The declaration comes in by value because it is moved from and rewritten, while the key is a
  // reference to the caller's own string. A method passes the same text for both, and the lookup
  // still sees the registered spelling.
  auto entry = [&seen](std::string declaration, bool writable, const std::string& key, const std::string& name) {
    // The first of a name gets the bare name, the second "-2", the third "-3". The numbers follow
    // the order of registration, so putting a new overload before an old one gives the old one's
    // anchor to the new one and turns existing links to the wrong entry.
    const int count = ++seen[name];
    return Entry{withTypesSpelledOneWay(std::move(declaration)), writable ? "" : "read-only", wordsFor(key),
                 count == 1 ? name : name + "-" + std::to_string(count)};
  };
  // The intro names the three property-style methods by hand, while the loop over the methods goes
  // by usedAsProperty(). A fourth such method would be listed here on its own, but the sentence
  // would have to be changed too, and the coverage check does not look at intros.
  Section properties{"Properties",
                     "What the program reads and sets; hasShadow, WinIsTopMost and Title are declared as methods and "
                     "used as properties.",
                     {}};
  // A property without a setter is what earns the "read-only" note. The declaration is put
  // together from name and type, and the key is the name alone, so a change of type does not part
  // a property from its words.
  for (const simhost::PluginProperty& p : info.properties)
    properties.entries.push_back(entry(p.name + " as " + p.typeText, p.setter, p.name, p.name));
  Section methods{"Methods", "", {}};
  for (const simhost::PluginMethod& m : info.methods) {
    // A reference, so that the entry lands in the section itself and not in a copy. Because this
    // loop may still add to the properties, that section is not complete until the loop has ended.
    Section& into = m.usedAsProperty() ? properties : methods;
    // An ordinary method counts as writable, which only means that it gets no note; a
    // property-style one is read-only when it has no setter. The key is the whole declaration,
    // since by name the two Constructors would ask for the same words.
    into.entries.push_back(
        entry(m.declarationText, !m.usedAsProperty() || m.setter, m.declarationText, m.declaration.name));
  }
  Section events{"Events",
                 "The handlers the program implements in its subclass of OverlayQLX. The plugin asks the host for "
                 "the handler each time something happens and raises nothing when there is none; only "
                 "MouseMoved depends on the handlers there when the overlay is created.",
                 {}};
  // Keyed by the bare name, unlike the methods, so the arguments of an event can change without
  // its words being lost. Two events of one name would share a key, which the check reports.
  for (const simhost::PluginEvent& e : info.events)
    events.entries.push_back(entry(e.declarationText, true, e.declaration.name, e.declaration.name));
  // The numbers are sums of the bits named: a Shift-click is 131072 (&h20000) + 256 = 131328, the
  // left arrow 2097152 + 8388608 = 10485760. The words of MouseDown and KeyDown quote 256 and
  // 10485760 as well, so a correction here belongs there too.
  Section constants{
      "Constants",
      "Integer constants, the bits a program tests in the modifiers of the mouse and key events. modifiers "
      "carries the Mac's modifier bits as the event has them, not only these four: a mouse event also carries "
      "the device bit 256 (&h100), so a plain click reads 256 and a Shift-click 131328; the arrows carry the "
      "keypad bit 2097152 (&h200000) and the function-key bit 8388608 (&h800000), so the left arrow reads "
      "10485760 and F1 8388608; a plain letter reads 0. So a program never compares modifiers with a number: it "
      "tests one bit, as in (modifiers And OverlayQLX.kModifierFlagShift) <> 0.",
      {}};
  for (const std::string& c : info.constants) {
    // A constant comes as one string, name and value joined by " = "; the part before it serves as
    // key and anchor, while the entry shows the whole. Without that separator find gives npos and
    // the whole string becomes the name.
    const std::string name = c.substr(0, c.find(" = "));
    constants.entries.push_back(entry(c, true, name, name));
  }
  Section shared{"Shared property", "", {}};
  for (const simhost::PluginProperty& p : info.sharedProperties)
    shared.entries.push_back(entry(p.name + " as " + p.typeText, true, p.name, p.name));
  // The order of this list is the order on the page. The sections are copied into it, so anything
  // added to one of them has to come before this line.
  return {properties, methods, events, constants, shared, siblingPluginLines()};
}

// Makes text fit for HTML content and for a double-quoted attribute, as describeAsHtml needs for
// its ids. Apply it once to raw text: a second pass would turn "&amp;" into "&amp;amp;".
std::string escapeHtml(const std::string& text) {
  static const std::map<char, const char*> entities = {
      {'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}, {'"', "&quot;"}, {'\'', "&#39;"}};
  std::string out;
  // One pass over the input, writing to a separate string, so the ampersand of an entity just
  // written is not escaped again: "&h20000" becomes "&amp;h20000". Bytes outside the five entities
  // pass unchanged, which keeps multi-byte UTF-8 characters whole.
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

// The plain listing: each heading with a colon, declarations indented by two spaces and their
// words by six, on one line however long, since nothing is wrapped here. Hide, for example, gives
// "  Hide" and below it its sentence.
std::string describeForUser(const simhost::PluginClassInfo& info) {
  std::string out = info.name + " reference\n" + kReferenceIntro + "\n";
  for (const Section& section : sections(info)) {
    out += section.heading + ":\n";
    if (!section.intro.empty()) out += section.intro + "\n";
    for (const Entry& e : section.entries) {
      out += "  " + e.declaration + (e.note.empty() ? "" : "  (" + e.note + ")") + "\n";
      if (!e.words.empty()) out += "      " + e.words + "\n";
    }
  }
  return out;
}

// Gives the body of a page without html, head or body tags, so whoever uses it has to supply the
// frame and the encoding. Text taken from the class or from the table goes through escapeHtml
// here, at the moment it is written; the strings in the sections are still raw.
std::string describeAsHtml(const simhost::PluginClassInfo& info) {
  std::string out = "<h1>" + escapeHtml(info.name) + " reference</h1>\n<p>" + escapeHtml(kReferenceIntro) + "</p>\n";
  for (const Section& section : sections(info)) {
    out += "<h2>" + escapeHtml(section.heading) + "</h2>\n";
    if (!section.intro.empty()) out += "<p>" + escapeHtml(section.intro) + "</p>\n";
    out += "<dl>\n";
    for (const Entry& e : section.entries) {
      // The id is what other pages link to. When Update is registered before Update(NSImage as
      // variant), the second one comes out with the id "Update-2" and the declaration
      // "Update(NSImage as Variant)".
      out += "<dt id=\"" + escapeHtml(e.anchor) + "\"><code>" + escapeHtml(e.declaration) + "</code>";
      if (!e.note.empty()) out += " (" + escapeHtml(e.note) + ")";
      out += "</dt>\n";
      if (!e.words.empty()) out += "<dd>" + escapeHtml(e.words) + "</dd>\n";
    }
    out += "</dl>\n";
  }
  return out;
}

// Returns one sentence for each mismatch between the class and the table, and an empty list when
// they agree. Faults found from the members come first, in the order of the listing, then those
// found from the table, in the order of its keys.
std::vector<std::string> wordsCoverageFaults(const simhost::PluginClassInfo& info) {
  std::vector<std::string> asked;
  keysAsked = &asked;
  // Run for its calls to wordsFor alone; the sections are thrown away. Collecting the keys this
  // way means they are formed exactly as for the real listings.
  sections(info);
  // The pointer refers to a local vector, so it must be cleared before this function returns; a
  // later listing would otherwise write into a vector that is gone.
  keysAsked = nullptr;
  std::vector<std::string> faults;
  std::set<std::string> members;
  for (const std::string& key : asked) {
    // A key asked for a second time means two members get the same words, as a property named Hide
    // would beside the method Hide. The continue keeps the tests below from reporting the same key
    // again.
    if (!members.insert(key).second) {
      faults.push_back("\"" + key + "\": two members of " + info.name + " share its words");
      continue;
    }
    // Exactly one row is right. This is why the table is a multimap: a map would silently drop the
    // second of two rows, and there would be nothing left to count.
    const size_t rows = memberWords().count(key);
    if (rows == 0) faults.push_back("\"" + key + "\": a member of " + info.name + " without words");
    if (rows > 1) faults.push_back("\"" + key + "\": words given " + std::to_string(rows) + " times");
  }
  // The other direction finds words left behind by a member that was renamed or removed. If a
  // method's default changed from "=true" to " = true", the new text would be reported above as
  // without words and the old key here as belonging to no member: two faults for one change. An
  // orphaned key with two rows is reported twice, as the loop goes row by row.
  for (const auto& [key, words] : memberWords()) {
    if (!members.count(key)) faults.push_back("\"" + key + "\": words for no member of " + info.name);
  }
  return faults;
}

}  // namespace scenario
