// The class OverlayQLX as the host sees it: the class definition and its tables. They live for
// the whole process; the host keeps pointers into them and writes into them at registration.
#pragma once

#include <cstddef>

#include "sdk/REALplugin.h"

// The events in the order of OverlayEvents, each with its declaration. This one list makes both
// the OverlayEvent enum and the table, so an event's number is always its row.
#define QLX_OVERLAY_EVENTS(X)                                                                               \
  X(WindowClosed, "WindowClosed")                                                                           \
  X(WindowBoundsChanged, "WindowBoundsChanged")                                                             \
  X(WindowShown, "WindowShown")                                                                             \
  X(WindowHidden, "WindowHidden")                                                                           \
  X(MouseDown, "MouseDown(x as integer, y as integer, modifiers as integer) as boolean")                    \
  X(MouseUp, "MouseUp(x as integer, y as integer, modifiers as integer) as boolean")                        \
  X(MouseMoved, "MouseMoved(x as integer, y as integer, modifiers as integer) as boolean")                  \
  X(MouseDragged, "MouseDragged(x as integer, y as integer, modifiers as integer) as boolean")              \
  X(MouseWheel, "MouseWheel(x as integer, y as integer, dx as double, dy as double, modifiers as integer)") \
  X(MouseEnter, "MouseEnter(x as integer, y as integer, modifiers as integer)")                             \
  X(MouseExit, "MouseExit(x as integer, y as integer, modifiers as integer)")                               \
  X(KeyDown, "KeyDown(key as String, keyCode as Integer, modifiers as integer) as Boolean")                 \
  X(KeyUp, "KeyUp(key as String, keyCode as Integer, modifiers as integer) as Boolean")                     \
  X(MenuForEvent, "menuForEvent(NSEvent as variant) as Variant")                                            \
  X(GotFocus, "GotFocus")                                                                                   \
  X(LostFocus, "LostFocus")                                                                                 \
  X(Draw, "Draw(CGContext as Variant, NSGraphicsContext as Variant)")

// Events by their position in OverlayEvents: kEventWindowClosed, kEventWindowBoundsChanged, ...
enum OverlayEvent {
#define QLX_EVENT_ENUMERATOR(name, declaration) kEvent##name,
  QLX_OVERLAY_EVENTS(QLX_EVENT_ENUMERATOR)
#undef QLX_EVENT_ENUMERATOR
};

#define QLX_COUNT_EVENT(name, declaration) +1
constexpr size_t kOverlayEventCount = 0 QLX_OVERLAY_EVENTS(QLX_COUNT_EVENT);
#undef QLX_COUNT_EVENT

// The tables' sizes are those of their definitions in ClassTables.cpp.
extern REALclassDefinition OverlayClass;
extern REALproperty OverlayProperties[];
extern REALmethodDefinition OverlayMethods[];
extern REALevent OverlayEvents[kOverlayEventCount];
extern REALconstant OverlayConstants[];
extern REALproperty DebuggingSharedProperties[];
extern REALattribute DebuggingHiddenAttributes[];
