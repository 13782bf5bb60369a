/*
 * Exposes the window server's displays as screen objects. The class methods ask the server on each
 * call and keep no list here, while the two frames are stored in the object when qlx_newScreen
 * makes it and have no setters.
 */
#include "platform/appkit/NSScreen.h"

#include <vector>

#include "platform/appkit/AppKitPrivate.h"
#include "platform/appkit/WindowServer.h"

using runtime_class::ClassFunction;
using runtime_class::Function;

namespace {

struct ScreenState {
  NSRect frame{};
  NSRect visibleFrame{};
};

constinit const IvarState<ScreenState> kState("NSScreen");

id mainScreen(id, SEL) { return WindowServer::shared().mainScreen(); }

id screens(id, SEL) {
  std::vector<NSScreen*> all = WindowServer::shared().screens();
  // The array is built from id pointers, so the typed list is copied into one of that type first.
  std::vector<id> objects(all.begin(), all.end());
  return NSArray::arrayWithObjects(objects.data(), objects.size());
}

NSRect frame(id self, SEL) { return kState.of(self).frame; }
NSRect visibleFrame(id self, SEL) { return kState.of(self).visibleFrame; }
// One pixel per point on every screen.
double backingScaleFactor(id, SEL) { return 1.0; }

void deallocScreen(id self, SEL) {
  kState.destroy(self);
  objc::sendSuper<void>(NSObject::class_(), self, OBJC_SEL("dealloc"));
}

}  // namespace

// Builds the state directly after alloc, without sending init. The caller receives the reference
// from alloc and so owns the screen.
NSScreen* qlx_newScreen(NSRect frame, NSRect visibleFrame) {
  NSScreen* screen = NSScreen::alloc();
  kState.build(screen) = {frame, visibleFrame};
  return screen;
}

// Registered with the other framework classes, after the root class.
__attribute__((constructor(102))) static void qlx_registerNSScreen() {
  kState.makeClass(NSObject::class_(),
                   {Function<&frame>("frame"), Function<&visibleFrame>("visibleFrame"),
                    Function<&backingScaleFactor>("backingScaleFactor"), Function<&deallocScreen>("dealloc"),
                    ClassFunction<&mainScreen>("mainScreen"), ClassFunction<&screens>("screens")});
}
