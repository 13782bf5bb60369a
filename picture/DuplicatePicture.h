// Plain copies of host pictures, drawn through the host: one for pixel access (without mask
// or alpha channel, so that it opens in a native form) and one on the way to a Core Graphics
// image (keeping the mask or the alpha channel). Both give the copy the picture's resolution
// and leave the picture as it was, its mask object included.
#pragma once

#include "sdk/REALplugin.h"

// The copy (one reference for the caller) or nil when the picture has no positive size or the
// host makes no picture.
REALpicture DuplicatePictureWithoutMaskOrAlpha(REALpicture picture);
REALpicture DuplicatePicture(REALpicture picture);
