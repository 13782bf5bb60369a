/*
 * Describes the overlay class to the host as static rows of function pointers, field offsets and
 * declaration strings, then points the class definition at them. The row helpers zero a row before
 * setting the words they know, so the reserved words stay zero. FillOverlayClass stores addresses,
 * not copies, so later flag changes made through the definition alter these same rows.
 * REALPluginMain calls it first, then adjusts flags and record size and registers the class.
 */
#include "plugin/ClassTables.h"

#include <cstddef>
#include <iterator>

#include "hostapi/OverlayClass.h"
#include "hostapi/OverlayClassData.h"
#include "members/OverlayMembers.h"

namespace {

// As a getter or setter this marks a field the host accesses itself, at the offset in param.
// WindowHandle and WindowsClassName have it as getter with a null setter, so they are read-only;
// Pict and Mask have it for both.
void* const kBoundField = reinterpret_cast<void*>(intptr_t(-1));
// NormalizeFlags leaves these four values unchanged: none has 0x40000, and under the mask 0x708
// they give 0, 0, 0x200 and 0, not the 0x308 it looks for.
constexpr uint32_t kPropertyFlags = 2;
constexpr uint32_t kMethodFlags = 0;
constexpr uint32_t kClassFlags = 0x200;
constexpr uint32_t kSharedPropertyFlags = 0x26;

// Erases the function's type, so the compiler cannot check a signature against its declaration
// string; the two have to be kept in step by hand. F cannot be deduced from an overloaded name, so
// each overload in the tables needs a function name of its own.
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

// The tables live for the whole process: the host keeps pointers into them, and REALPluginMain
// brings their flags into the form the host version expects.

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

// Constructor and Update each appear twice, told apart by their parameter lists. OverlayDestructor
// serves as Close here and as the class destructor, so a change to it affects both.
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

// Each value is a single bit, 17 to 20, so they combine without overlap: Shift with Command is
// 131072 + 1048576 = 1179648.
REALconstant OverlayConstants[] = {
    Constant("kModifierFlagShift = 131072"),
    Constant("kModifierFlagControl = 262144"),
    Constant("kModifierFlagOption = 524288"),
    Constant("kModifierFlagCommand = 1048576"),
};

REALattribute DebuggingHiddenAttributes[] = {{"Hidden", ""}};

// The lambda sets the attribute words PropertyRow has no parameter for, and replaces the usual
// property flags, while the array is being initialised.
REALproperty DebuggingSharedProperties[] = {[] {
  REALproperty row = PropertyRow("Debugging", "Boolean", fn(getDebugging), fn(setDebugging));
  row.flags = kSharedPropertyFlags;
  row.attributeCount = std::size(DebuggingHiddenAttributes);
  row.attributes = DebuggingHiddenAttributes;
  return row;
}()};

}  // namespace

// The members the host writes (where the record lies, the events' identities) are not touched:
// filling again changes nothing it wrote.
void FillOverlayClass() {
  OverlayClass.name = "OverlayQLX";
  // The unrounded size is written back on each call, so the rounding in REALPluginMain has to come
  // after this.
  OverlayClass.dataSize = sizeof(OverlayClassData);
  OverlayClass.constructor = fn(OverlayConstructor);
  OverlayClass.destructor = fn(OverlayDestructor);
  OverlayClass.properties = OverlayProperties;
  // Counts come from the arrays, so an added row is registered without another edit.
  OverlayClass.propertyCount = std::size(OverlayProperties);
  OverlayClass.methods = OverlayMethods;
  OverlayClass.methodCount = std::size(OverlayMethods);
  OverlayClass.events = OverlayEvents;
  OverlayClass.eventCount = std::size(OverlayEvents);
  OverlayClass.constants = OverlayConstants;
  OverlayClass.constantCount = std::size(OverlayConstants);
  OverlayClass.flags = kClassFlags;
  OverlayClass.sharedProperties = DebuggingSharedProperties;
  OverlayClass.sharedPropertyCount = std::size(DebuggingSharedProperties);
}
