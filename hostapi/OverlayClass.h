// The class OverlayQLX where the host writes into it: the class definition, in which it sets
// where the instance record lies, and the event table, in which it sets each event's identity.
// Both are data here (OverlayClass.cpp); the plugin's frame fills the rest of the definition,
// the members and their tables, before it registers the class.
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

// Zero until REALPluginMain fills it; the host keeps a pointer to it from registration on.
extern REALclassDefinition OverlayClass;
// One row per event, declarations filled; the host writes each row's identity at registration.
extern REALevent OverlayEvents[kOverlayEventCount];
