// What the files of the host's pictures share: the classes, object creation, pixel
// conversion between the two native forms, and drawing.
#pragma once

#include "simhost/HostObject.h"
#include "simhost/pictures/Pictures.h"

namespace simhost {

HostClass* pictureClass();
HostClass* graphicsClass();
// Adds the methods found by signature to the two classes, once they exist.
void installPictureMethods();

inline REALobject asObject(REALpicture picture) { return reinterpret_cast<REALobject>(picture); }
inline REALpicture asPicture(REALobject object) { return reinterpret_cast<REALpicture>(object); }

// A new picture object (one reference for the caller) with the size and native form the
// options give; nil when the size is not positive or the native form cannot be made.
REALpicture makePicture(const PictureOptions& options);
// Gives an existing, empty picture object (made with PluginNewInstance) its size and form.
bool setUpPicture(REALpicture picture, const PictureOptions& options);
// A new mask for the picture: same size and form family, no alpha channel, black (opaque).
REALpicture makeMaskFor(REALpicture picture);

// The picture's pixels as a Core Graphics image (+1), without and with its mask applied (the
// mask only counts for pictures without an alpha channel). Null without pixels.
CGImageRef imageOfPicture(const PictureState& state);
CGImageRef maskedImageOfPicture(const PictureState& state);

// Draws the rectangle (sx, sy, sw, sh) of source, through its mask or alpha, over the rectangle
// (x, y, w, h) of dest; rectangles measured from the top left. A source width or height of 0 or
// less means up to the source's edge.
void drawPicture(REALpicture dest, REALpicture source, double x, double y, double w, double h, double sx, double sy,
                 double sw, double sh);

// Replaces every pixel with straight RGBA rows (width x 4 bytes each, top row first).
void writeRGBA(REALpicture picture, const uint8_t* bytes);
// gd alpha runs from 0 (opaque) to 127 (transparent).
uint8_t alphaFromGD(int gdAlpha);

// Drops what the host derived from the picture's pixels.
void dropDerived(PictureState& state);

void noteCall(const std::string& what, REALpicture picture, REALpicture other = nullptr,
              std::vector<double> numbers = {});
void noteUnbalancedUnlock();

}  // namespace simhost
