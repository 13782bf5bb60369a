// An owning handle of a pixman image, for the platform sources that do their pixel work through
// pixman (the Core Graphics stand-in and the compositor).
#pragma once

#include <pixman.h>

#include <memory>

struct PixmanImageDeleter {
  void operator()(pixman_image_t* image) const {
    if (image) pixman_image_unref(image);
  }
};
using PixmanImage = std::unique_ptr<pixman_image_t, PixmanImageDeleter>;
