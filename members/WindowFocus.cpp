// "SetFocus": lets the overlay become key and makes it key with its view first responder.
#include "cocoa/OverlayNSWindow.h"
#include "hostapi/DebugLog.h"
#include "hostapi/Errors.h"
#include "hostapi/OverlayClassData.h"
#include "members/MainThread.h"
#include "members/OverlayMembers.h"

void setFocus(REALobject instance) {
  if (!RequireMainThread()) return;
  QLX_DEBUG("rbSetFocus");
  TranslateCocoaExceptions([&] {
    if (OverlayNSWindow* window = OverlayData(instance)->WindowHandle) window->setFocus();
  });
}
