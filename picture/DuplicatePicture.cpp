/*
 * Draws a picture at full size into a new picture of equal size, taking one route for an alpha
 * channel and another for a separate mask. On the mask route the source itself is changed for a
 * while: its mask comes off, the colours are drawn, and the same mask object is set again. Nothing
 * may return between those steps, or the caller's picture would be left without its mask.
 */
#include "picture/DuplicatePicture.h"

#include "hostapi/DebugLog.h"
#include "hostapi/EntryPoints.h"
#include "hostapi/FreeLater.h"
#include "picture/PictureHelpers.h"

namespace {

// The depth of every plain copy.
constexpr int32_t kCopyDepth = 32;

// Both rectangles start at 0, 0 with the same size, so pixels are copied one to one without
// scaling.
void drawWhole(REALpicture dest, REALpicture source, int64_t w, int64_t h) {
  GraphicsDrawPicture(dest, source, 0, 0, w, h, 0, 0, w, h);
}

}  // namespace

REALpicture DuplicatePictureWithoutMaskOrAlpha(REALpicture picture) {
  QLX_DEBUG("DuplicatePictureWithoutMaskOrAlpha", static_cast<void*>(picture));
  const int64_t w = PictureIntegerProperty(picture, "Width");
  const int64_t h = PictureIntegerProperty(picture, "Height");
  QLX_DEBUG("DuplicatePictureWithoutMaskOrAlpha", static_cast<void*>(picture));
  if (w < 1 || h < 1) return nullptr;
  REALpicture copy = nullptr;
  if (PictureHasAlphaChannel(picture)) {
    copy = NewPictureWithAlphaChannel(w, h);
    if (copy) drawWhole(copy, picture, w, h);
  } else {
    // The mask is taken off while the copy is drawn, so that the copy has none, and put back.
    REALpicture mask = MyREALGetPictureMask(picture, false);
    REALobject maskReference = PictureObject(mask);
    // The guard gets the variable's address, so setting it to nil after the unlock below leaves
    // nothing to release a second time.
    rbFreeLater maskGuard(&maskReference);
    if (mask) SetPictureMask(picture, nullptr);
    copy = MyREALNewPicture(w, h, kCopyDepth);
    if (copy) drawWhole(copy, picture, w, h);
    // Tests the mask and not the copy: the source gets its mask back even when no copy was made.
    if (mask) {
      SetPictureMask(picture, mask);
      REALUnlockObject(maskReference);
      maskReference = nullptr;
    }
  }
  ApplyResolution(picture, copy);
  return copy;
}

REALpicture DuplicatePicture(REALpicture picture) {
  QLX_DEBUG("DuplicatePicture", static_cast<void*>(picture));
  const int64_t w = PictureIntegerProperty(picture, "Width");
  const int64_t h = PictureIntegerProperty(picture, "Height");
  QLX_DEBUG("DuplicatePicture", static_cast<void*>(picture));
  // A picture of 0 by 20 ends here, before its mask is touched.
  if (w <= 0 || h <= 0) return nullptr;
  const bool alpha = PictureHasAlphaChannel(picture);
  QLX_DEBUG("alpha", alpha ? 1 : 0);
  REALpicture copy = nullptr;
  if (alpha) {
    copy = NewPictureWithAlphaChannel(w, h);
    if (copy) drawWhole(copy, picture, w, h);
  } else {
    REALpicture mask = MyREALGetPictureMask(picture, false);
    if (!mask) {
      copy = MyREALNewPicture(w, h, kCopyDepth);
      QLX_DEBUG("result", static_cast<void*>(copy));
      if (copy) drawWhole(copy, picture, w, h);
    } else {
      REALobject maskReference = PictureObject(mask);
      rbFreeLater maskGuard(&maskReference);
      // The colours are drawn unmasked; the copy gets a copy of the mask as its own.
      SetPictureMask(picture, nullptr);
      copy = MyREALNewPicture(w, h, kCopyDepth);
      QLX_DEBUG("result", static_cast<void*>(copy));
      if (copy) {
        drawWhole(copy, picture, w, h);
        // If the copy yields no mask, it is still returned, with the colours alone.
        if (REALpicture newMask = MyREALGetPictureMask(copy, true)) {
          // The mask is drawn over the picture's width and height, not its own.
          drawWhole(newMask, mask, w, h);
          REALUnlockObject(PictureObject(newMask));
        }
      }
      // Set back before the unlock, while this function still holds its reference to the mask.
      SetPictureMask(picture, mask);
      REALUnlockObject(maskReference);
      maskReference = nullptr;
    }
  }
  ApplyResolution(picture, copy);
  return copy;
}
