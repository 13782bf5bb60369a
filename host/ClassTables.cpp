/*
 * Describes the class OverlayQLX to the host as plain tables: properties, methods, events,
 * constants and one shared property. Small builders zero a row and fill in what they are given, so
 * a field no builder sets stays zero. OverlayClass, defined last, gathers the tables' addresses
 * and sizes together with the constructor and destructor. The tables are filled by initializers
 * when the plugin loads, so the static initializers of other source files must not read them.
 */
#include "host/ClassTables.h"

#include <cstddef>
#include <iterator>

#include "host/DebugLog.h"
#include "host/OverlayClassData.h"
#include "overlay/OverlayMembers.h"
#include "picture/ContentMembers.h"

namespace {

// Takes the place of an accessor address in rows that carry a field's offset within
// OverlayClassData in param. Pict uses it for both getter and setter, WindowHandle for the getter
// alone.
void* const kBoundField = reinterpret_cast<void*>(intptr_t(-1));
constexpr uint32_t kPropertyFlags = 2;
constexpr uint32_t kMethodFlags = 0;
constexpr uint32_t kClassFlags = 0x200;
constexpr uint32_t kSharedPropertyFlags = 0x26;

// Deduces the signature, so one template serves every accessor and method. The cast then drops
// that signature: the compiler cannot compare a function with the declaration text beside it, and
// the two must be changed together.
template <class F>
void* fn(F* function) {
  return reinterpret_cast<void*>(function);
}

REALproperty PropertyRow(const char* name, const char* type, void* getter, void* setter, intptr_t param = 0) {
  REALproperty row{};
  row.name = name;
  row.type = type;
  row.flags = kPropertyFlags;
  row.getter = getter;
  row.setter = setter;
  row.param = param;
  return row;
}

// A setter is passed where the declaration reads like a property, as in "Title as string", which
// pairs GetTitle with SetTitle.
REALmethodDefinition MethodRow(void* function, const char* declaration, void* setter = nullptr) {
  REALmethodDefinition row{};
  row.function = function;
  row.setterFunction = setter;
  row.declaration = declaration;
  row.flags = kMethodFlags;
  return row;
}

REALconstant Constant(const char* declaration) {
  REALconstant row{};
  row.declaration = declaration;
  return row;
}

REALevent Event(const char* declaration) {
  REALevent row{};
  row.declaration = declaration;
  return row;
}

}  // namespace

// Left, Top, Width, Height, Alpha and the mouse and movability flags have fields in the record
// too, but go through accessors. The bound rows use offsetof, so they follow when fields of
// OverlayClassData move.
REALproperty OverlayProperties[] = {
    PropertyRow("CurrentImage", "Variant", fn(getCurrentImage), nullptr),
    PropertyRow("WindowHandle", "Integer", kBoundField, nullptr, offsetof(OverlayClassData, WindowHandle)),
    PropertyRow("WindowID", "Integer", fn(rbHIWindowGetCGWindowID), nullptr),
    PropertyRow("Left", "Integer", fn(GetLeft), fn(SetLeft)),
    PropertyRow("Top", "Integer", fn(GetTop), fn(SetTop)),
    PropertyRow("Height", "Integer", fn(GetHeight), fn(SetHeight)),
    PropertyRow("Width", "Integer", fn(GetWidth), fn(SetWidth)),
    PropertyRow("Visible", "Boolean", fn(GetVisible), fn(SetVisible)),
    PropertyRow("Alpha", "Double", fn(GetAlpha), fn(SetAlpha)),
    PropertyRow("Pict", "Picture", kBoundField, kBoundField, offsetof(OverlayClassData, Pict)),
    PropertyRow("Mask", "Picture", kBoundField, kBoundField, offsetof(OverlayClassData, Mask)),
    PropertyRow("IgnoreMouseClicks", "Boolean", fn(GetIgnoreMouseClicks), fn(SetIgnoreMouseClicks)),
    PropertyRow("AutoCaptureMouse", "Boolean", fn(GetAutoCaptureMouse), fn(SetAutoCaptureMouse)),
    PropertyRow("NSWindow", "Variant", fn(rbGetWindow), nullptr),
    PropertyRow("NSView", "Variant", fn(rbGetView), nullptr),
    PropertyRow("WindowsClassName", "String", kBoundField, nullptr, offsetof(OverlayClassData, WindowsClassName)),
    PropertyRow("MovableByWindowBackground", "Boolean", fn(GetMovableByWindowBackground),
                fn(SetMovableByWindowBackground)),
};

// Constructor and Update each appear twice, told apart by their parameter lists, so each function
// must stay beside its own declaration. OverlayDestructor serves both as Close and as the class's
// destructor, so a change to it has to suit both ways in.
REALmethodDefinition OverlayMethods[] = {
    MethodRow(fn(hasShadow), "hasShadow as boolean", fn(setHasShadow)),
    MethodRow(fn(rbIsTopMost), "WinIsTopMost as boolean", fn(rbSetTopMost)),
    MethodRow(fn(rbCreateWindow1),
              "Constructor(left as integer, top as integer, width as integer, height as integer, MacAttributes as "
              "integer, WinExStyle as integer, WinStyle as integer)"),
    MethodRow(fn(rbCreateWindow2),
              "Constructor(left as integer, top as integer, width as integer, height as integer, WindowsNoActivate as "
              "boolean = false, WindowsTopMost as boolean=true)"),
    MethodRow(fn(rbUpdateWindow), "Update"),
    MethodRow(fn(rbUpdateWindow2), "Update(NSImage as variant)"),
    MethodRow(fn(OverlayDestructor), "Close"),
    MethodRow(fn(rbShowWindow), "Show(WindowsShowMode as integer = 0)"),
    MethodRow(fn(rbHideWindow), "Hide"),
    MethodRow(fn(rbUpdateShow), "UpdateShow"),
    MethodRow(fn(rbResize), "Resize(width as integer, height as integer)"),
    MethodRow(fn(rbMove), "Move(left as integer, top as integer)"),
    MethodRow(fn(setFocus), "SetFocus"),
    MethodRow(fn(GetTitle), "Title as string", fn(SetTitle)),
    MethodRow(fn(InvalidateShadow), "InvalidateShadow"),
};

// forSystemUse starts at zero in each row, and FindEventHandler later reads the event's identity
// from it, so the rows must stay writable.
REALevent OverlayEvents[kOverlayEventCount] = {
#define QLX_EVENT_ROW(name, declaration) Event(declaration),
    QLX_OVERLAY_EVENTS(QLX_EVENT_ROW)
#undef QLX_EVENT_ROW
};

// The values are the AppKit modifier flags, bits 17 to 20, so they combine by addition: Shift with
// Command is 131072 + 1048576 = 1179648.
REALconstant OverlayConstants[] = {
    Constant("kModifierFlagShift = 131072"),
    Constant("kModifierFlagControl = 262144"),
    Constant("kModifierFlagOption = 524288"),
    Constant("kModifierFlagCommand = 1048576"),
};

REALattribute DebuggingHiddenAttributes[] = {{"Hidden", ""}};

// Built in a lambda because this row needs attributes and its own flags, which replace the ones
// PropertyRow sets.
REALproperty DebuggingSharedProperties[] = {[] {
  REALproperty row = PropertyRow("Debugging", "Boolean", fn(getDebugging), fn(setDebugging));
  row.flags = kSharedPropertyFlags;
  row.attributeCount = std::size(DebuggingHiddenAttributes);
  row.attributes = DebuggingHiddenAttributes;
  return row;
}()};

// Every member not set here is zero; the counts are the tables' own sizes.
REALclassDefinition OverlayClass = [] {
  REALclassDefinition definition{};
  definition.name = "OverlayQLX";
  // Follows the struct, so a field added to OverlayClassData enlarges each object's record without
  // a change here.
  definition.dataSize = sizeof(OverlayClassData);
  definition.constructor = fn(OverlayConstructor);
  definition.destructor = fn(OverlayDestructor);
  definition.properties = OverlayProperties;
  definition.propertyCount = std::size(OverlayProperties);
  definition.methods = OverlayMethods;
  definition.methodCount = std::size(OverlayMethods);
  definition.events = OverlayEvents;
  definition.eventCount = std::size(OverlayEvents);
  definition.constants = OverlayConstants;
  definition.constantCount = std::size(OverlayConstants);
  definition.flags = kClassFlags;
  definition.sharedProperties = DebuggingSharedProperties;
  definition.sharedPropertyCount = std::size(DebuggingSharedProperties);
  return definition;
}();
