// PNG files as a scenario reads them, for a picture or the desktop: the size is taken from the
// file's header and refused before anything is decoded, and a file that does not decode is told
// in one line (truncated, out of memory, or what the decoder found), the decoder's own lines
// kept off standard error.
#pragma once

#include <gd.h>

#include <memory>
#include <string>

namespace scenario {

struct GDImageFree {
  void operator()(gdImagePtr image) const { gdImageDestroy(image); }
};
using GDImage = std::unique_ptr<gdImageStruct, GDImageFree>;

// What is read, and the largest width and height taken; `what` names it in the refusal ("a
// picture is 1 to 4096 pixels wide and high, and FILE is 20000 x 20000").
struct PNGRequest {
  std::string path;
  const char* what = "a picture";
  int largest = 4096;
};

// The file's pixels, or null with the reason in `error` (a whole message of the step).
GDImage readPNG(const PNGRequest& request, std::string& error);

}  // namespace scenario
