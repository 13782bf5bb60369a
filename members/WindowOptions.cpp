// Opacity, shadow and mouse options of the window: "Alpha", "IgnoreMouseClicks",
// "AutoCaptureMouse", "MovableByWindowBackground", "hasShadow", "InvalidateShadow" and
// "WinIsTopMost". Without a window the stored options are only kept in the record.
#include "cocoa/OverlayNSWindow.h"
#include "hostapi/DebugLog.h"
#include "hostapi/Errors.h"
#include "hostapi/OverlayClassData.h"
#include "members/MainThread.h"
#include "members/OverlayMembers.h"

namespace {

OverlayNSWindow* WindowOf(REALobject instance) { return OverlayData(instance)->WindowHandle; }

}  // namespace

double GetAlpha(REALobject instance, intptr_t) { return OverlayData(instance)->Alpha; }

// Values above 1 and below 0 are clamped; a value that is not a number passes unchanged.
void SetAlpha(REALobject instance, intptr_t, double value) {
  OverlayClassData& data = *OverlayData(instance);
  data.Alpha = value > 1.0 ? 1.0 : value < 0.0 ? 0.0 : value;
  QLX_DEBUG("SetAlphaInternal");
  TranslateCocoaExceptions([&] {
    if (OverlayNSWindow* window = data.WindowHandle) window->setAlphaValue(data.Alpha);
  });
}

// The window's own answer; after a Cocoa exception the value last set.
RBBoolean GetIgnoreMouseClicks(REALobject instance, intptr_t) {
  OverlayClassData& data = *OverlayData(instance);
  return TranslateCocoaExceptions<RBBoolean>(data.IgnoreMouseClicks, [&]() -> RBBoolean {
    OverlayNSWindow* window = data.WindowHandle;
    return window && window->ignoresMouseEvents() ? 1 : 0;
  });
}

void SetIgnoreMouseClicks(REALobject instance, intptr_t, RBBoolean value) {
  OverlayClassData& data = *OverlayData(instance);
  data.IgnoreMouseClicks = value != 0;
  TranslateCocoaExceptions([&] {
    if (OverlayNSWindow* window = data.WindowHandle) window->setIgnoresMouseEvents(value != 0);
  });
}

// Stored only: nothing reads it.
RBBoolean GetAutoCaptureMouse(REALobject instance, intptr_t) { return OverlayData(instance)->AutoCaptureMouse; }
void SetAutoCaptureMouse(REALobject instance, intptr_t, RBBoolean value) {
  OverlayData(instance)->AutoCaptureMouse = value != 0;
}

// The view reads the record's field at every mouse-down to decide whether to drag the window.
RBBoolean GetMovableByWindowBackground(REALobject instance, intptr_t) {
  return OverlayData(instance)->MovableByWindowBackground;
}
void SetMovableByWindowBackground(REALobject instance, intptr_t, RBBoolean value) {
  OverlayClassData& data = *OverlayData(instance);
  if (data.WindowHandle) data.WindowHandle->setMovableByWindowBackground(value != 0);
  data.MovableByWindowBackground = value != 0;
}

RBBoolean hasShadow(REALobject instance) {
  RBBoolean result = TranslateCocoaExceptions<RBBoolean>(0, [&]() -> RBBoolean {
    OverlayNSWindow* window = WindowOf(instance);
    return window && window->hasShadow() ? 1 : 0;
  });
  QLX_DEBUG("result", result);
  return result;
}

void setHasShadow(REALobject instance, RBBoolean value) {
  TranslateCocoaExceptions([&] {
    if (OverlayNSWindow* window = WindowOf(instance)) window->setHasShadow(value != 0);
  });
}

void InvalidateShadow(REALobject instance) {
  if (!RequireMainThread()) return;
  TranslateCocoaExceptions([&] {
    if (OverlayNSWindow* window = WindowOf(instance)) window->invalidateShadow();
  });
}

// The overlay floats above every ordinary window anyway; the Windows notion of top-most is
// neither reported nor changed.
RBBoolean rbIsTopMost(REALobject) { return 0; }
void rbSetTopMost(REALobject, RBBoolean) {}
