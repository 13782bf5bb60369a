// The GD library's public image record, as the host hands it over for the pictures of console
// and web applications. Declared here field for field up to the last field the plugin reads, in
// the library's order, so that the record is read in place without the library.
#pragma once

#include <cstdint>

constexpr int kGDMaxColors = 256;

struct GDImageRecord {
  unsigned char** pixels;  // rows of palette indices; nil in a true-colour image
  int sx;                  // width
  int sy;                  // height
  int colorsTotal;
  int red[kGDMaxColors];
  int green[kGDMaxColors];
  int blue[kGDMaxColors];
  int open[kGDMaxColors];
  int transparent;
  int* polyInts;
  int polyAllocated;
  GDImageRecord* brush;
  GDImageRecord* tile;
  int brushColorMap[kGDMaxColors];
  int tileColorMap[kGDMaxColors];
  int styleLength;
  int stylePos;
  int* style;
  int interlace;
  int thick;
  int alpha[kGDMaxColors];
  int trueColor;  // non-zero in a true-colour image
  int** tpixels;  // sy rows of sx pixels 0xAARRGGBB (alpha 0 opaque to 127 transparent)
  int alphaBlendingFlag;
};
