// Host picture operations done entirely through the host's API: masks, new pictures, the alpha
// channel, resolution, drawing one picture into another, and the guard that unlocks a locked
// picture description.
#pragma once

#include <cstdint>

#include "sdk/REALplugin.h"

// A picture is a host object: it is locked and unlocked, and its properties read, as one.
inline REALobject PictureObject(REALpicture picture) { return reinterpret_cast<REALobject>(picture); }

// Holds a locked picture description and unlocks it when the scope ends (also while an
// exception passes). Code that hands the lock on to longer-lived state empties it first.
class rbUnlockPictureDescriptionLater {
 public:
  explicit rbUnlockPictureDescriptionLater(REALpicture picture) : picture_(picture) {}
  ~rbUnlockPictureDescriptionLater();
  REALpicture release() {
    REALpicture p = picture_;
    picture_ = nullptr;
    return p;
  }
  rbUnlockPictureDescriptionLater(const rbUnlockPictureDescriptionLater&) = delete;
  rbUnlockPictureDescriptionLater& operator=(const rbUnlockPictureDescriptionLater&) = delete;

 private:
  REALpicture picture_;
};

// An Integer property of the picture ("Width", "VerticalResolution", ...); 0 when the host does
// not answer it, and *found (when given) says whether it did.
int64_t PictureIntegerProperty(REALpicture picture, const char* name, bool* found = nullptr);

// Every picture answered carries one reference for the caller.
REALpicture MyREALGetPictureMask(REALpicture picture, bool create);
void SetPictureMask(REALpicture picture, REALpicture mask);
REALpicture MyREALNewPicture(int64_t width, int64_t height, int32_t depth);
REALpicture NewPictureWithAlphaChannel(int64_t width, int64_t height);
bool PictureHasAlphaChannel(REALpicture picture);
void ApplyResolution(REALpicture source, REALpicture dest);
// Draws the rectangle (sx, sy, sw, sh) of source into (x, y, w, h) of dest.
void GraphicsDrawPicture(REALpicture dest, REALpicture source, int64_t x, int64_t y, int64_t w, int64_t h, int64_t sx,
                         int64_t sy, int64_t sw, int64_t sh);
