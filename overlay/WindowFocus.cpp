// "SetFocus": lets the overlay become key and makes it key with its view first responder.
#include "events/OverlayNSWindow.h"
#include "host/DebugLog.h"
#include "host/Errors.h"
#include "host/OverlayClassData.h"
#include "overlay/MainThread.h"
#include "overlay/OverlayMembers.h"

void setFocus(REALobject instance) {
  if (!RequireMainThread()) return;
  QLX_DEBUG("rbSetFocus");
  TranslateCocoaExceptions([&] {
    if (OverlayNSWindow* window = OverlayData(instance)->WindowHandle) window->setFocus();
  });
}
