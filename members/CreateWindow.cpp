// The two Constructor methods: they open the object's hidden overlay window at the rectangle
// given in host coordinates.
#include "cocoa/OverlayNSWindow.h"
#include "hostapi/DebugLog.h"
#include "hostapi/Errors.h"
#include "members/Closing.h"
#include "members/OverlayMembers.h"
#include "members/ReferenceScreen.h"

namespace {

void CreateOverlayWindow(REALobject instance, const char* label, int64_t left, int64_t top, int64_t width,
                         int64_t height) {
  QLX_DEBUG(label);
  TranslateCocoaExceptions([&] {
    CocoaInit();
    OverlayClassData& data = *OverlayData(instance);
    // A second Constructor replaces the window: the record owns one window at a time.
    ReleaseOverlayWindow(data);
    data.Left = left;
    data.Top = top;
    data.Width = width;
    data.Height = height;
    NSRect content = HostToCocoaContentRect(data, ReferenceScreenHeight());
    NSRect frame = NSWindow::frameRectForContentRect(content, NSWindowStyleMaskBorderless);
    OverlayNSWindow* window =
        OverlayNSWindow::alloc()->initWithContentRect(frame, NSWindowStyleMaskBorderless, instance);
    data.WindowHandle = window;
    QLX_DEBUG("handle", static_cast<void*>(window));
    if (!window) RaiseException("UnsupportedOperationException", "Failed to create window.");
  });
}

}  // namespace

// The Mac and Windows attributes are accepted and have no effect.
void rbCreateWindow1(REALobject instance, int64_t left, int64_t top, int64_t width, int64_t height, int64_t, int64_t,
                     int64_t) {
  CreateOverlayWindow(instance, "rbCreateWindow1", left, top, width, height);
}

void rbCreateWindow2(REALobject instance, int64_t left, int64_t top, int64_t width, int64_t height, RBBoolean,
                     RBBoolean) {
  CreateOverlayWindow(instance, "rbCreateWindow2", left, top, width, height);
}
