// "Title": the window's title through the host string conversions.
#include "cocoa/OverlayNSWindow.h"
#include "hostapi/Errors.h"
#include "hostapi/OverlayClassData.h"
#include "hostapi/Strings.h"
#include "members/OverlayMembers.h"

// A new host string for the caller; null without a window or title.
REALstring GetTitle(REALobject instance) {
  return TranslateCocoaExceptions<REALstring>(nullptr, [&]() -> REALstring {
    OverlayNSWindow* window = OverlayData(instance)->WindowHandle;
    NSString* title = window ? window->title() : nil;
    return title ? CFString2RBString((CFStringRef)title) : nullptr;
  });
}

void SetTitle(REALobject instance, REALstring value) {
  TranslateCocoaExceptions([&] {
    if (OverlayNSWindow* window = OverlayData(instance)->WindowHandle) window->setTitle(NewNSString(value));
  });
}
