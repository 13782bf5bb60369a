/*
 * Gets a Core Graphics image for a host picture by trying sources in turn until one answers. On
 * hosts from kNativeHandleVersion on, the picture's CopyOSHandle methods come first, the sized one
 * before the plain one; after them, and on older hosts directly, the REALCopyPictureCGImage entry
 * is asked. CreateCGImageWithPicture runs that sequence on the picture and, if it yields null,
 * once more on a duplicate that it releases itself.
 */
#include "picture/PictureCGImage.h"

#include "hostapi/DebugLog.h"
#include "hostapi/EntryPoints.h"
#include "hostapi/Globals.h"
#include "picture/AlphaInfoNames.h"
#include "picture/DuplicatePicture.h"
#include "picture/PictureHelpers.h"
#include "picture/PictureHostInterface.h"

namespace {

using CopyOSHandleSized = void* (*)(REALpicture, int64_t, int64_t, double, int64_t);
using CopyOSHandleSimple = void* (*)(REALpicture, int64_t);

void logImage(CGImageRef image) {
  if (DebuggingEnabled != 1) return;
  QLX_DEBUG("pixels width", static_cast<unsigned long>(CGImageGetWidth(image)));
  QLX_DEBUG("pixels height", static_cast<unsigned long>(CGImageGetHeight(image)));
  QLX_DEBUG("bits per component", static_cast<unsigned long>(CGImageGetBitsPerComponent(image)));
  QLX_DEBUG("bits per pixel", static_cast<unsigned long>(CGImageGetBitsPerPixel(image)));
  const CGImageAlphaInfo alpha = CGImageGetAlphaInfo(image);
  QLX_DEBUG("alpha info", alpha);
  QLX_DEBUG(AlphaInfoName(alpha));
}

}  // namespace

void* CopyPictureOSHandle(REALpicture picture, int64_t type) {
  if (auto sized = reinterpret_cast<CopyOSHandleSized>(
          REALLoadObjectMethod(PictureObject(picture), kCopyOSHandleSizedSignature))) {
    const int64_t w = PictureIntegerProperty(picture, "Width");
    const int64_t h = PictureIntegerProperty(picture, "Height");
    // A null here is not final: control leaves this block and the plain method below is tried as
    // well. A 100 by 50 picture is asked for as 100, 50 at scale 4.0.
    if (void* handle = sized(picture, w, h, kRepresentationScale, type)) return handle;
    QLX_DEBUG("CopyOSHandle failed");
  } else {
    QLX_DEBUG("CopyOSHandle function missing");
  }
  auto simple =
      reinterpret_cast<CopyOSHandleSimple>(REALLoadObjectMethod(PictureObject(picture), kCopyOSHandleSignature));
  if (!simple) {
    QLX_DEBUG("CopyOSHandle function missing");
    return nullptr;
  }
  void* handle = simple(picture, type);
  if (!handle) QLX_DEBUG("CopyOSHandle failed");
  return handle;
}

CGImageRef MyREALCopyPictureCGImage(REALpicture picture) {
  if (rbversion >= kNativeHandleVersion) {
    if (auto image = static_cast<CGImageRef>(CopyPictureOSHandle(picture, kHandleTypeCGImage))) {
      logImage(image);
      return image;
    }
  }
  return static_cast<CGImageRef>(REALCopyPictureCGImage(picture));
}

CGImageRef CreateCGImageWithPicture(REALpicture picture) {
  QLX_DEBUG("CreateCGImageWithPicture");
  QLX_DEBUG("CreateCGImageInternal");
  CGImageRef image = MyREALCopyPictureCGImage(picture);
  QLX_DEBUG("REALCopyPictureCGImage", static_cast<void*>(image));
  if (image) return image;
  REALpicture copy = DuplicatePicture(picture);
  if (!copy) return nullptr;
  QLX_DEBUG("CreateCGImageInternal");
  image = MyREALCopyPictureCGImage(copy);
  QLX_DEBUG("REALCopyPictureCGImage", static_cast<void*>(image));
  // The caller owns the image, so the duplicate's reference is dropped here whether or not the
  // second attempt gave one; returning early on null would leak the duplicate.
  REALUnlockObject(PictureObject(copy));
  return image;
}
