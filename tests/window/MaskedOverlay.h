// Pictures and windows for the tests of a masked overlay on screen: square host pictures
// painted by a function, a round mask, and an ordinary window of the program beneath the
// overlay.
#pragma once

#include <cmath>
#include <functional>

#include "platform/appkit/NSWindow.h"
#include "simhost/Value.h"
#include "simhost/pictures/Pictures.h"

// A side x side host picture with each pixel painted by colourAt(x, y), y from the top.
inline simhost::Value squarePicture(int64_t side, const std::function<simhost::RGBA(int64_t, int64_t)>& colourAt) {
  simhost::PictureOptions options;
  options.width = options.height = side;
  simhost::Value picture = simhost::newPicture(options);
  for (int64_t y = 0; y < side; ++y)
    for (int64_t x = 0; x < side; ++x) simhost::setPixel(simhost::pictureHandle(picture), x, y, colourAt(x, y));
  return picture;
}

// A mask of a black disc of the radius in the middle, white around it.
inline simhost::Value roundMask(int64_t side, double radius) {
  return squarePicture(side, [side, radius](int64_t x, int64_t y) {
    bool inside = std::hypot(x + 0.5 - side / 2.0, y + 0.5 - side / 2.0) <= radius;
    uint8_t v = inside ? 0 : 255;
    return simhost::RGBA{v, v, v, 255};
  });
}

// An ordinary titled window (+1), shown and key already, so that its first click is not spent
// on activating it. Its plain content view passes clicks up the chain, where the window server
// records them with the window's number.
inline NSWindow* ordinaryKeyWindow(NSRect contentRect) {
  NSWindow* window =
      NSWindow::alloc()->initWithContentRect(contentRect, NSWindowStyleMaskTitled, NSBackingStoreBuffered, NO);
  window->setReleasedWhenClosed(NO);
  window->makeKeyAndOrderFront(nil);
  return window;
}
