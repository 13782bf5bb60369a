// The instance record of an OverlayQLX object. The host allocates it zero-filled inside each
// object, at the position it wrote into the class definition; fields in this order.
#pragma once

#include <cstdint>

#include "sdk/REALplugin.h"

class OverlayNSWindow;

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
