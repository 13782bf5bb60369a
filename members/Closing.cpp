// "Close" and the class definition's destructor: one function for both.
#include "members/Closing.h"

#include <Foundation/Foundation.h>

#include <algorithm>
#include <vector>

#include "cocoa/OverlayNSWindow.h"
#include "hostapi/CocoaGuard.h"
#include "hostapi/DebugLog.h"
#include "hostapi/EntryPoints.h"
#include "hostapi/Errors.h"
#include "hostapi/EventLookup.h"
#include "members/MainThread.h"
#include "members/OverlayMembers.h"

void ReleaseOverlayWindow(OverlayClassData& data) {
  OverlayNSWindow* window = data.WindowHandle;
  if (!window) return;
  // No event may reach a host object that is going away.
  window->clearTarget();
  window->orderOut(nil);
  window->release();
  data.WindowHandle = nullptr;
}

namespace {

// Objects whose "WindowClosed" handler is running. A "Close" from inside that handler tears the
// window down without raising the event again, which would otherwise recurse without end.
std::vector<REALobject> objectsInWindowClosed;

class WindowClosedScope {
 public:
  explicit WindowClosedScope(REALobject instance) { objectsInWindowClosed.push_back(instance); }
  ~WindowClosedScope() { objectsInWindowClosed.pop_back(); }
  static bool running(REALobject instance) {
    return std::find(objectsInWindowClosed.begin(), objectsInWindowClosed.end(), instance) !=
           objectsInWindowClosed.end();
  }
};

void RaiseWindowClosed(REALobject instance) {
  if (WindowClosedScope::running(instance)) return;
  WindowClosedScope scope(instance);
  CatchCocoa(
      [&] {
        void* handler = FindEventHandler(instance, kEventWindowClosed);
        QLX_DEBUG("Event WindowClosed", handler);
        if (handler) CallEventHandler<void>(handler, instance);
      },
      [&](NSException* e) {
        // The teardown goes on whatever the program's handler did.
        NSLog((NSString*)CFSTR("%@"), e);
      });
}

void TearDownWindow(OverlayClassData& data) {
  TranslateCocoaExceptionsInPool([&] { ReleaseOverlayWindow(data); });
}

}  // namespace

// Runs for "Close" and again when the host destroys the object; the second run finds no window
// and only raises "WindowClosed" again.
void OverlayDestructor(REALobject instance) {
  OverlayClassData* data = OverlayData(instance);
  RaiseWindowClosed(instance);
  QLX_DEBUG("DestroyWindow");
  TearDownWindow(*data);
  if (data->Pict) {
    REALUnlockObject(reinterpret_cast<REALobject>(data->Pict));
    data->Pict = nullptr;
  }
  if (data->Mask) {
    REALUnlockObject(reinterpret_cast<REALobject>(data->Mask));
    data->Mask = nullptr;
  }
  if (data->WindowsClassName) {
    REALUnlockString(data->WindowsClassName);
    data->WindowsClassName = nullptr;
  }
  RequireMainThread();
}
