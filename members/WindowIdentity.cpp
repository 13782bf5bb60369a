// How the program identifies and reaches the Cocoa objects of its overlay: "WindowID",
// "NSWindow" and "NSView".
#include "cocoa/OverlayNSWindow.h"
#include "hostapi/DebugLog.h"
#include "hostapi/Errors.h"
#include "hostapi/OverlayClassData.h"
#include "hostapi/Wrappers.h"
#include "members/OverlayMembers.h"

// The window number, cut to 32 bits as the window server's identifiers are; 0 without a window.
int64_t rbHIWindowGetCGWindowID(REALobject instance, intptr_t) {
  QLX_DEBUG("rbHIWindowGetCGWindowID");
  return TranslateCocoaExceptions<int64_t>(0, [&]() -> int64_t {
    OverlayNSWindow* window = OverlayData(instance)->WindowHandle;
    return window ? static_cast<int32_t>(window->windowNumber()) : 0;
  });
}

// The window wrapped by a sibling plugin's class (one reference for the caller), or null.
REALobject rbGetWindow(REALobject instance, intptr_t) {
  QLX_DEBUG("rbGetWindow");
  return TranslateCocoaExceptions<REALobject>(nullptr, [&]() -> REALobject {
    OverlayNSWindow* window = OverlayData(instance)->WindowHandle;
    return window ? NewNSObjectQLX(window, objc_getClass("NSWindow")) : nullptr;
  });
}

// The view wrapped likewise, or null.
REALobject rbGetView(REALobject instance, intptr_t) {
  QLX_DEBUG("rbGetView");
  return TranslateCocoaExceptions<REALobject>(nullptr, [&]() -> REALobject {
    OverlayNSWindow* window = OverlayData(instance)->WindowHandle;
    OverlayNSView* view = window ? window->overlayView() : nil;
    if (!view) return nullptr;
    REALobject wrapper = NewNSObjectQLX(view, objc_getClass("NSView"));
    QLX_DEBUG("n", static_cast<void*>(wrapper));
    return wrapper;
  });
}
