// The class OverlayQLX as the host sees it: the class definition and its tables. They live for
// the whole process; the host keeps pointers into them and writes into them at registration.
#pragma once

#include "sdk/REALplugin.h"

extern REALclassDefinition OverlayClass;
extern REALproperty OverlayProperties[17];
extern REALmethodDefinition OverlayMethods[15];
extern REALevent OverlayEvents[17];
extern REALconstant OverlayConstants[4];
extern REALproperty DebuggingSharedProperties[1];
extern REALattribute DebuggingHiddenAttributes[1];

// Events by their position in OverlayEvents.
enum OverlayEvent {
  kEventWindowClosed = 0,
  kEventWindowBoundsChanged = 1,
  kEventWindowShown = 2,
  kEventWindowHidden = 3,
  kEventMouseDown = 4,
  kEventMouseUp = 5,
  kEventMouseMoved = 6,
  kEventMouseDragged = 7,
  kEventMouseWheel = 8,
  kEventMouseEnter = 9,
  kEventMouseExit = 10,
  kEventKeyDown = 11,
  kEventKeyUp = 12,
  kEventMenuForEvent = 13,
  kEventGotFocus = 14,
  kEventLostFocus = 15,
  kEventDraw = 16,
};
