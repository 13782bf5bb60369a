#include "platform/appkit/NSScreen.h"

#include "platform/appkit/WindowServer.h"

OBJC_CLASS_IMPLEMENTATION(NSScreen, NSObject)

NSScreen* NSScreen::mainScreen() { return WindowServer::shared().mainScreen(); }

std::vector<NSScreen*> NSScreen::screens() { return WindowServer::shared().screens(); }
