// "Update", "UpdateShow", "Update(NSImage as variant)" and "CurrentImage": the content of the
// overlay window. The view holds the one image it paints; nothing here keeps an image.
#include <AppKit/AppKit.h>

#include "cocoa/KeepAlive.h"
#include "cocoa/OverlayNSWindow.h"
#include "hostapi/DebugLog.h"
#include "hostapi/EntryPoints.h"
#include "hostapi/Errors.h"
#include "hostapi/Globals.h"
#include "hostapi/OverlayClassData.h"
#include "hostapi/Wrappers.h"
#include "members/MainThread.h"
#include "members/OverlayMembers.h"
#include "picture/PictureCGImage.h"
#include "picture/PictureHostInterface.h"

namespace {

bool IsA(REALobject object, const char* className) {
  REALclassRef cls = REALGetClassRef(className);
  return cls && REALObjectIsA(object, cls);
}

void ShowWrappedNSImage(OverlayNSWindow* window, REALobject wrapper) {
  window->setNSImage(static_cast<NSImage*>(WrappedObject(wrapper)));
}

void ShowWrappedCGImage(OverlayNSWindow* window, REALobject wrapper) {
  window->setCGImage(static_cast<CGImageRef>(WrappedObject(wrapper)));
}

// The host's own Cocoa image of an image set where the host has one (not owned here), else a
// Core Graphics image of the picture; no image at all leaves the view without one.
void ShowPicture(OverlayNSWindow* window, REALobject object) {
  auto* picture = reinterpret_cast<REALpicture>(object);
  int64_t type = -1;
  if (rbversion >= kNativeHandleVersion && REALGetPictureType(picture, &type) && type == kPictureTypeImageSet) {
    if (auto* native = static_cast<NSImage*>(CopyPictureOSHandle(picture, kHandleTypeNSImage))) {
      window->setNSImage(native);
      return;
    }
  }
  CGImageRef image = CreateCGImageWithPicture(picture);
  window->setCGImage(image);
  if (image) CGImageRelease(image);
}

// What "Update(NSImage as variant)" accepts, tested in this order.
struct ImageKindRow {
  const char* className;
  void (*show)(OverlayNSWindow* window, REALobject image);
};
const ImageKindRow kImageKinds[] = {
    {"NSImageQLX", ShowWrappedNSImage},
    {"CGImageQLX", ShowWrappedCGImage},
    {"Picture", ShowPicture},
};

REALobject WrapCurrentImage(OverlayNSWindow* window) {
  // The wrapper registered for the image is answered again; a new one is registered.
  if (NSImage* image = window->currentNSImage()) return NewFixedWrapper(WrapperClass::kNSImage, image);
  CGImageRef image = window->currentCGImage();
  if (!image) return nullptr;
  QLX_DEBUG("NewCGImageQLX", static_cast<void*>(image));
  return NewFixedWrapper(WrapperClass::kCGImage, image);
}

}  // namespace

void rbUpdateWindow(REALobject instance) {
  TranslateCocoaExceptionsInPool([&] {
    OverlayClassData* data = OverlayData(instance);
    OverlayNSWindow* window = data->WindowHandle;
    if (!window) return;
    // Displaying runs the program's Draw handler, which may close the overlay.
    KeepAlive keep(window);
    if (data->DrawState != kDrawStateHandlerCalled && data->Pict) window->updatePict(data->Pict, data->Mask);
    window->overlayView()->setNeedsDisplay(YES);
    window->display();
  });
}

// The window is on screen before its content is converted and painted.
void rbUpdateShow(REALobject instance) {
  if (!RequireMainThread()) return;
  rbShowWindow(instance, 0);
  rbUpdateWindow(instance);
}

// Painted in the next display cycle: the window's setters ask for a redraw.
void rbUpdateWindow2(REALobject instance, REALobject image) {
  if (!image) {
    QLX_DEBUG("image", "is nil");
    RaiseException("NilObjectException", "image is nil");
    return;
  }
  for (const ImageKindRow& kind : kImageKinds) {
    if (!IsA(image, kind.className)) continue;
    TranslateCocoaExceptionsInPool([&] {
      if (OverlayNSWindow* window = OverlayData(instance)->WindowHandle) kind.show(window, image);
    });
    return;
  }
  RaiseException("IllegalCastException", "image is not a Picture, NSImageQLX or CGImageQLX.");
}

REALobject getCurrentImage(REALobject instance, intptr_t) {
  QLX_DEBUG("getCurrentImage");
  return TranslateCocoaExceptions<REALobject>(nullptr, [&]() -> REALobject {
    OverlayNSWindow* window = OverlayData(instance)->WindowHandle;
    return window ? WrapCurrentImage(window) : nullptr;
  });
}
