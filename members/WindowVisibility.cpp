// "Show", "Hide" and "Visible", with the events WindowShown and WindowHidden. The event is
// raised every time, whether or not there is a window and whether or not its visibility changed.
#include "cocoa/OverlayNSWindow.h"
#include "hostapi/DebugLog.h"
#include "hostapi/Errors.h"
#include "hostapi/EventLookup.h"
#include "hostapi/OverlayClassData.h"
#include "members/OverlayMembers.h"

namespace {

// Orders the window front or out, then raises the event. A Cocoa exception while ordering
// raises no event.
void ChangeVisibility(REALobject instance, bool show) {
  TranslateCocoaExceptions([&] {
    if (OverlayNSWindow* window = OverlayData(instance)->WindowHandle) {
      if (show) {
        window->orderFront(nil);
      } else {
        window->orderOut(nil);
      }
    }
    void* handler = FindEventHandler(instance, show ? kEventWindowShown : kEventWindowHidden);
    QLX_DEBUG(show ? "Event WindowShown" : "Event WindowHidden", handler);
    if (handler) CallEventHandler<void>(handler, instance);
  });
}

}  // namespace

// The show mode is a Windows notion and has no effect.
void rbShowWindow(REALobject instance, int64_t) {
  QLX_DEBUG("rbShowWindow");
  ChangeVisibility(instance, true);
}

void rbHideWindow(REALobject instance) {
  QLX_DEBUG("rbHideWindow");
  ChangeVisibility(instance, false);
}

RBBoolean GetVisible(REALobject instance, intptr_t) {
  QLX_DEBUG("GetVisible");
  return TranslateCocoaExceptions<RBBoolean>(0, [&]() -> RBBoolean {
    OverlayNSWindow* window = OverlayData(instance)->WindowHandle;
    return window && window->isVisible() ? 1 : 0;
  });
}

void SetVisible(REALobject instance, intptr_t, RBBoolean value) {
  QLX_DEBUG("SetVisible");
  if (value) {
    rbShowWindow(instance, 0);
  } else {
    rbHideWindow(instance);
  }
}
