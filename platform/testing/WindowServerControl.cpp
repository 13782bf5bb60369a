// The one window server of the process, made as the control class so that tests, the
// simulated host and the tools reach its controls; and what the control reads of AppKit's
// private state.
#include "platform/testing/WindowServerControl.h"

#include "platform/appkit/AppKitPrivate.h"

WindowServer& WindowServer::shared() {
  // Never destroyed: windows may still deregister while the process exits.
  static WindowServer* server = new platform_testing::WindowServerControl();
  return *server;
}

NSView* platform_testing::installedView(NSTrackingArea* area) { return qlx_trackingAreaBookkeeping(area).view; }
