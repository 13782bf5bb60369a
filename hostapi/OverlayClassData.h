// The instance record of an OverlayQLX object. The host allocates it zero-filled inside each
// object, at the position it wrote into the class definition; fields in this order.
#pragma once

#include <cstdint>

#include "sdk/REALplugin.h"

class OverlayNSWindow;

// DrawState: what the view knows of the program's Draw handler. Never asked for until the view
// first draws; then missing (final: the event is not looked up again), or called, after which
// the handler paints and "Update" converts nothing.
constexpr int64_t kDrawStateNeverAsked = -1;
constexpr int64_t kDrawStateNoHandler = 0;
constexpr int64_t kDrawStateHandlerCalled = 1;

struct OverlayClassData {
  REALpicture Pict;
  REALpicture Mask;
  int64_t Left;
  bool MovableByWindowBackground;
  int64_t Top;
  int64_t Width;
  bool IgnoreMouseClicks;
  int64_t Height;
  bool AutoCaptureMouse;
  double Alpha;
  OverlayNSWindow* WindowHandle;
  REALstring WindowsClassName;
  int64_t DrawState;
};

// The record of a host object of class OverlayQLX.
OverlayClassData* OverlayData(REALobject instance);
