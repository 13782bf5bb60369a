// Finds the program's handler for an event of an OverlayQLX object, afresh on every event.
#pragma once

#include "hostapi/OverlayClass.h"
#include "sdk/REALplugin.h"

// The handler, or null when the program does not implement the event.
void* FindEventHandler(REALobject target, OverlayEvent event);

// Whether the event's declaration gives a result (" as Type" after its parameters). A handler
// is called through the exact type of its declaration, with or without a result.
bool EventHasResult(OverlayEvent event);

// Calls a handler found by FindEventHandler with the target first, then the event's
// parameters in the order of its declaration.
template <class Result, class... Args>
Result CallEventHandler(void* handler, REALobject target, Args... args) {
  return reinterpret_cast<Result (*)(REALobject, Args...)>(handler)(target, args...);
}
