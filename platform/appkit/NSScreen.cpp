#include "platform/appkit/NSScreen.h"

#include "platform/appkit/WindowServer.h"

OBJC_FRAMEWORK_CLASS_IMPLEMENTATION(NSScreen, NSObject, OBJC_CLASS_METHOD(NSScreen, "mainScreen", mainScreenImp))

NSScreen* NSScreen::mainScreenImp() { return WindowServer::shared().mainScreen(); }

std::vector<NSScreen*> NSScreen::screens() { return WindowServer::shared().screens(); }
