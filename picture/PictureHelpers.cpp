/*
 * Wraps the host's picture calls so that differences between host versions and missing methods
 * stay in one place. Methods are looked up by signature at run time and cast to a matching
 * function type; where the lookup fails, a function falls back to an older entry, returns null or
 * does nothing. GraphicsDrawPicture goes furthest: if no DrawPicture method is found, it copies
 * pixel rows between gd images through CopyGDRows. Descriptions locked on the way are unlocked by
 * scope guards, and object references are dropped by hand.
 */
#include "picture/PictureHelpers.h"

#include <cstring>

#include "hostapi/DebugLog.h"
#include "hostapi/EntryPoints.h"
#include "hostapi/Globals.h"
#include "picture/GDImageRecord.h"
#include "picture/PictureHostInterface.h"

namespace {

using MaskGetter = REALpicture (*)(REALpicture, RBBoolean);
using MaskSetter = void (*)(REALpicture, REALpicture);
using PictureConstructor = void (*)(REALobject, int64_t, int64_t);
using DrawPictureDouble = void (*)(REALobject, REALpicture, double, double, double, double, double, double, double,
                                   double);
using DrawPictureInteger = void (*)(REALobject, REALpicture, int64_t, int64_t, int64_t, int64_t, int64_t, int64_t,
                                    int64_t, int64_t);

// Copies the true-colour rows of one gd picture into another of the same size. Only pictures
// whose native form is a gd image can be copied this way.
void CopyGDRows(REALpicture dest, REALpicture source) {
  PictureDescription sourceDescription = {};
  if (!REALLockPictureDescription(source, &sourceDescription, pictureGDImagePtr)) {
    QLX_DEBUG("REALLockPictureDescription failed for source picture.");
    return;
  }
  // Declared outside the inner block, so the source stays locked until after the destination's
  // cache is cleared.
  rbUnlockPictureDescriptionLater sourceLock(source);
  {
    // A separate scope, so that destLock unlocks the destination before REALPictureClearCache runs
    // on it.
    PictureDescription destDescription = {};
    if (!REALLockPictureDescription(dest, &destDescription, pictureGDImagePtr)) {
      QLX_DEBUG("REALLockPictureDescription failed for destinatiom picture.");
    } else {
      rbUnlockPictureDescriptionLater destLock(dest);
      QLX_DEBUG("sourcep.pictureType", sourceDescription.pictureType);
      QLX_DEBUG("sourcep.width", sourceDescription.width);
      QLX_DEBUG("sourcep.height", sourceDescription.height);
      QLX_DEBUG("sourcep.depth", sourceDescription.depth);
      QLX_DEBUG("destp.pictureType", destDescription.pictureType);
      QLX_DEBUG("destp.width", destDescription.width);
      QLX_DEBUG("destp.height", destDescription.height);
      QLX_DEBUG("destp.depth", destDescription.depth);
      const auto* s = static_cast<const GDImageRecord*>(sourceDescription.handle);
      const auto* d = static_cast<const GDImageRecord*>(destDescription.handle);
      // The decision rests on the two gd records alone.
      if (s && d && s->sx == d->sx && s->sy == d->sy && !s->pixels && !d->pixels && s->tpixels && d->tpixels &&
          s->sx > 0) {
        for (int r = 0; r < s->sy; ++r) {
          // A record may lack single rows (the reader meets them too); there is nothing to copy
          // from or into there.
          if (!s->tpixels[r] || !d->tpixels[r]) continue;
          // True-colour pixels are 4 bytes, so a row with sx of 100 moves 400 bytes. Equal sx in
          // both records, tested above, keeps the copy inside the destination row.
          std::memcpy(d->tpixels[r], s->tpixels[r], static_cast<size_t>(s->sx) * 4);
        }
        QLX_DEBUG("copied");
      }
    }
    // The destination's description is unlocked here, before its cache is cleared.
  }
  // Also reached when the destination could not be locked or the records did not match; a failed
  // source lock is the one case that skips it.
  REALPictureClearCache(dest);
}

}  // namespace

// A failed read gives 0 even if the host wrote to value. Callers that must tell a real 0 from a
// missing property pass found.
int64_t PictureIntegerProperty(REALpicture picture, const char* name, bool* found) {
  int64_t value = 0;
  const bool ok = REALGetPropValueInteger(PictureObject(picture), name, &value);
  if (found) *found = ok;
  return ok ? value : 0;
}

// After release the pointer is null and nothing is unlocked here, which is how an editor keeps a
// description locked beyond the guard's scope.
rbUnlockPictureDescriptionLater::~rbUnlockPictureDescriptionLater() {
  if (picture_) {
    REALUnlockPictureDescription(picture_);
    picture_ = nullptr;
  }
}

REALpicture MyREALGetPictureMask(REALpicture picture, bool create) {
  QLX_DEBUG("MyREALGetPictureMask", static_cast<void*>(picture));
  // The comparison is strict: a host at exactly 2020.0 still uses the entry below, as does a newer
  // host on which the method lookup fails.
  if (rbversion > kMaskMethodAfterVersion) {
    if (auto method = reinterpret_cast<MaskGetter>(REALLoadObjectMethod(PictureObject(picture), kMaskGetterSignature)))
      return method(picture, create ? 1 : 0);
    QLX_DEBUG("No Mask function!?");
  }
  return REALGetPictureMask(picture, create);
}

// If the host has no such setter, the picture's mask stays unchanged and the caller is not told.
void SetPictureMask(REALpicture picture, REALpicture mask) {
  if (auto method = reinterpret_cast<MaskSetter>(REALLoadObjectMethod(PictureObject(picture), kMaskSetterSignature)))
    method(picture, mask);
}

REALpicture MyREALNewPicture(int64_t width, int64_t height, int32_t depth) {
  QLX_DEBUG("MyREALNewPicture", static_cast<long long>(width), static_cast<long long>(height),
            static_cast<long long>(depth));
  return REALNewPicture(width, height, depth);
}

// Builds the picture in two steps, allocating an instance and then calling its constructor through
// the looked-up method. Null means an old host, a failed allocation or a missing constructor, so
// callers need another way to make a picture.
REALpicture NewPictureWithAlphaChannel(int64_t width, int64_t height) {
  QLX_DEBUG("NewPictureWithAlphaChannel", static_cast<long long>(width), static_cast<long long>(height));
  QLX_DEBUG("TARGET_COCOA true");
  QLX_DEBUG("SupportsAlphaChannel true");
  if (rbversion < kAlphaChannelPictureVersion) return nullptr;
  REALobject instance = REALnewInstance("Picture");
  if (!instance) {
    QLX_DEBUG("Failed to allocate picture.");
    return nullptr;
  }
  auto constructor = reinterpret_cast<PictureConstructor>(REALLoadObjectMethod(instance, kPictureConstructorSignature));
  if (!constructor) {
    QLX_DEBUG("Failed to get picture constructor.");
    // The instance already carries a reference, which has to be dropped here because no caller
    // will receive it. On success that same reference passes to the caller.
    REALUnlockObject(instance);
    return nullptr;
  }
  constructor(instance, width, height);
  return reinterpret_cast<REALpicture>(instance);
}

// A host that does not know the property counts as having no alpha channel, so false covers both
// cases.
bool PictureHasAlphaChannel(REALpicture picture) {
  RBBoolean value = 0;
  if (!REALGetPropValueBoolean(PictureObject(picture), "HasAlphaChannel", &value)) {
    QLX_DEBUG("HasAlphaChannel property not found.");
    return false;
  }
  return value != 0;
}

// Sets both resolutions or neither. A missing vertical value reads as 0 and fails the test for
// positive values: 72 horizontal with 0 vertical leaves dest as it was.
void ApplyResolution(REALpicture source, REALpicture dest) {
  if (!dest) return;
  const int64_t v = PictureIntegerProperty(source, "VerticalResolution");
  bool found = false;
  const int64_t h = PictureIntegerProperty(source, "HorizontalResolution", &found);
  if (!found) return;
  if (v > 0 && h > 0) {
    REALSetPropValueInteger(PictureObject(dest), "VerticalResolution", v);
    REALSetPropValueInteger(PictureObject(dest), "HorizontalResolution", h);
    QLX_DEBUG("set resoluton to", static_cast<long long>(h), static_cast<long long>(v));
  }
}

// Prefers the host's DrawPicture, which can scale, and falls back to copying gd rows. A null
// source skips both, and without a Graphics object the function returns before trying either.
// Failure is logged but not reported to the caller.
void GraphicsDrawPicture(REALpicture dest, REALpicture source, int64_t x, int64_t y, int64_t w, int64_t h, int64_t sx,
                         int64_t sy, int64_t sw, int64_t sh) {
  QLX_DEBUG("GraphicsDrawPicture", static_cast<void*>(dest), static_cast<void*>(source));
  REALobject graphics = REALGetPictureGraphics(dest);
  if (!graphics) {
    QLX_DEBUG("Failed to get graphics.");
    return;
  }
  QLX_DEBUG("dest rectangle", static_cast<long long>(x), static_cast<long long>(y), static_cast<long long>(w),
            static_cast<long long>(h));
  QLX_DEBUG("source rectangle", static_cast<long long>(sx), static_cast<long long>(sy), static_cast<long long>(sw),
            static_cast<long long>(sh));
  QLX_DEBUG("dest", static_cast<void*>(graphics));
  QLX_DEBUG("destpic", static_cast<void*>(dest));
  QLX_DEBUG("pic", static_cast<void*>(source));
  bool drawn = false;
  if (source) {
    QLX_DEBUG("RealbasicVersion", rbversion);
    // Exactly one of the two signatures is tried for a given host.
    if (rbversion >= kDoubleDrawPictureVersion) {
      if (auto draw =
              reinterpret_cast<DrawPictureDouble>(REALLoadObjectMethod(graphics, kDrawPictureDoubleSignature))) {
        // The arguments are converted because the pointer type has to match the looked-up
        // signature: doubles and integers travel in different registers, and the cast hides a
        // mismatch from the compiler.
        draw(graphics, source, double(x), double(y), double(w), double(h), double(sx), double(sy), double(sw),
             double(sh));
        drawn = true;
      }
    } else if (auto draw =
                   reinterpret_cast<DrawPictureInteger>(REALLoadObjectMethod(graphics, kDrawPictureIntegerSignature))) {
      draw(graphics, source, x, y, w, h, sx, sy, sw, sh);
      drawn = true;
    }
    if (!drawn) QLX_DEBUG("Failed to get DrawPicture function.");
  }
  if (!drawn) {
    QLX_DEBUG("drawpicture failes?");
    QLX_DEBUG("OwnCopy");
    QLX_DEBUG("destpic", static_cast<void*>(dest));
    QLX_DEBUG("sourcepic", static_cast<void*>(source));
    QLX_DEBUG("x", static_cast<long long>(x));
    QLX_DEBUG("y", static_cast<long long>(y));
    QLX_DEBUG("dw", static_cast<long long>(w));
    QLX_DEBUG("dh", static_cast<long long>(h));
    QLX_DEBUG("sx", static_cast<long long>(sx));
    QLX_DEBUG("sy", static_cast<long long>(sy));
    QLX_DEBUG("sw", static_cast<long long>(sw));
    QLX_DEBUG("sh", static_cast<long long>(sh));
    // Row copying cannot scale, so source and destination sizes must agree: a request from 200 by
    // 100 to 100 by 50 leaves dest untouched.
    if (source && w == sw && h == sh) CopyGDRows(dest, source);
  }
  // Drops the reference to the Graphics object on both the drawn and the fallback path; the one
  // earlier return has no object to drop.
  REALUnlockObject(graphics);
}
