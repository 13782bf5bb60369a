// Puts an open editor's row cursor, height and pixel memory where no picture could put them, so
// that the reader's range warnings can be reached.
#pragma once

#include <cstdint>

#include "picture/PictureEditor.h"

struct PictureEditorTestAccess {
  static void setY(PictureEditor& editor, int64_t y) { editor.y_ = y; }
  static void setHeight(PictureEditor& editor, int64_t height) { editor.height_ = height; }
  static void setPixelbase(PictureEditor& editor, uint8_t* pixelbase) { editor.pixelbase_ = pixelbase; }
};
