// A host picture, optionally cut by a separate mask picture (white transparent, black opaque),
// as a Cocoa image the overlay window can paint.
#pragma once

#include "sdk/REALplugin.h"

class NSImage;

// A new image owned by the caller (one reference, to be released), or null on every failure:
// an unreadable picture or mask, a mask of another size, a representation or image that Cocoa
// does not make. Raises no host exception; every lock it takes is released before it returns.
// With a mask the pixels are always composed here. Without one the host's ready-made native
// image, then its Core Graphics image, is preferred in desktop applications; then a mask the
// picture carries itself is applied, and otherwise the colours are copied opaque. Needs an
// autorelease pool in place (the representations are autoreleased).
NSImage* NewNSImage(REALpicture picture, REALpicture mask);
