// Native images of host pictures: a handle of a given type through the picture's CopyOSHandle
// methods, a Core Graphics image by the handle methods or the host entry, and a Core Graphics
// image of any picture, through a plain copy when the host has none for the picture itself.
#pragma once

#include <CoreGraphics/CoreGraphics.h>

#include <cstdint>

#include "sdk/REALplugin.h"

// Handle types the plugin asks for.
constexpr int64_t kHandleTypeCGImage = 0;  // a CGImageRef owned by the caller
constexpr int64_t kHandleTypeNSImage = 5;  // an NSImage the caller does not own

void* CopyPictureOSHandle(REALpicture picture, int64_t type);
// Images owned by the caller (release with CGImageRelease), or null.
CGImageRef MyREALCopyPictureCGImage(REALpicture picture);
CGImageRef CreateCGImageWithPicture(REALpicture picture);
