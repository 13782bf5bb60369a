#include "host/ClassTables.h"

#include <cstddef>

#include "host/DebugLog.h"
#include "host/OverlayClassData.h"
#include "overlay/OverlayMembers.h"
#include "picture/ContentMembers.h"

namespace {

void* const kBoundField = reinterpret_cast<void*>(intptr_t(-1));
constexpr uint32_t kPropertyFlags = 2;
constexpr uint32_t kMethodFlags = 0;
constexpr uint32_t kClassFlags = 0x200;
constexpr uint32_t kSharedPropertyFlags = 0x26;

template <class F>
void* fn(F* function) {
  return reinterpret_cast<void*>(function);
}

REALproperty PropertyRow(const char* name, const char* type, void* getter, void* setter, intptr_t param = 0) {
  return REALproperty{nullptr, name,    type,    kPropertyFlags, 0, getter, setter,
                      param,   nullptr, nullptr, nullptr,        0, nullptr};
}

REALmethodDefinition MethodRow(void* function, const char* declaration, void* setter = nullptr) {
  return REALmethodDefinition{function, setter, declaration, kMethodFlags, 0, nullptr, nullptr};
}

REALevent Event(const char* declaration) { return REALevent{declaration, 0, nullptr, nullptr}; }

REALconstant Constant(const char* declaration) { return REALconstant{declaration, nullptr, nullptr, nullptr, nullptr}; }

}  // namespace

REALproperty OverlayProperties[17] = {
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

REALmethodDefinition OverlayMethods[15] = {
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

REALevent OverlayEvents[17] = {
    Event("WindowClosed"),
    Event("WindowBoundsChanged"),
    Event("WindowShown"),
    Event("WindowHidden"),
    Event("MouseDown(x as integer, y as integer, modifiers as integer) as boolean"),
    Event("MouseUp(x as integer, y as integer, modifiers as integer) as boolean"),
    Event("MouseMoved(x as integer, y as integer, modifiers as integer) as boolean"),
    Event("MouseDragged(x as integer, y as integer, modifiers as integer) as boolean"),
    Event("MouseWheel(x as integer, y as integer, dx as double, dy as double, modifiers as integer)"),
    Event("MouseEnter(x as integer, y as integer, modifiers as integer)"),
    Event("MouseExit(x as integer, y as integer, modifiers as integer)"),
    Event("KeyDown(key as String, keyCode as Integer, modifiers as integer) as Boolean"),
    Event("KeyUp(key as String, keyCode as Integer, modifiers as integer) as Boolean"),
    Event("menuForEvent(NSEvent as variant) as Variant"),
    Event("GotFocus"),
    Event("LostFocus"),
    Event("Draw(CGContext as Variant, NSGraphicsContext as Variant)"),
};

REALconstant OverlayConstants[4] = {
    Constant("kModifierFlagShift = 131072"),
    Constant("kModifierFlagControl = 262144"),
    Constant("kModifierFlagOption = 524288"),
    Constant("kModifierFlagCommand = 1048576"),
};

REALattribute DebuggingHiddenAttributes[1] = {{"Hidden", ""}};

REALproperty DebuggingSharedProperties[1] = {
    REALproperty{nullptr, "Debugging", "Boolean", kSharedPropertyFlags, 0, fn(getDebugging), fn(setDebugging), 0,
                 nullptr, nullptr, nullptr, 1, DebuggingHiddenAttributes},
};

REALclassDefinition OverlayClass = {
    0,
    0,
    "OverlayQLX",
    nullptr,
    sizeof(OverlayClassData),
    0,
    fn(OverlayConstructor),
    fn(OverlayDestructor),
    OverlayProperties,
    17,
    OverlayMethods,
    15,
    OverlayEvents,
    17,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    OverlayConstants,
    4,
    kClassFlags,
    0,
    DebuggingSharedProperties,
    1,
    nullptr,
    0,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};
