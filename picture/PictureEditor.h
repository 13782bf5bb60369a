// Pixel access to host pictures in place. PictureEditor opens a picture in either native form
// (a Core Graphics bitmap context in desktop applications, a gd image in console and web
// applications), keeps it and its description locked while open, and offers a row cursor; a
// picture that opens in neither form is copied once and the copy opened. PictureReader is how the
// rest of the plugin opens pictures for reading.
#pragma once

#include <cstdint>

#include "picture/PictureFormats.h"
#include "sdk/REALplugin.h"

// Looks at the host's application classes once per process and sets the kind flags (hostapi/Globals.h).
void DetectApplicationKind();

// The description kinds asked for.
constexpr uint32_t kDescriptionCGBitmapContext = pictureCGBitmapContext;
constexpr uint32_t kDescriptionGDImagePtr = pictureGDImagePtr;

class PictureEditor {
 public:
  PictureEditor() = default;
  virtual ~PictureEditor();
  PictureEditor(const PictureEditor&) = delete;
  PictureEditor& operator=(const PictureEditor&) = delete;

  // Moves Row to the next row; rows out of range fall back to row 0 with a warning.
  void AddPixelRow();
  // Closes: unlocks the description and drops the picture. Idempotent.
  void clear();
  // mode 1: a copy may be made; 2: no further copy.
  bool GetPictureEditorInternal(REALpicture picture, int32_t mode);
  bool GetPictureEditorCGBitmapContext(REALpicture picture, bool contextHasAlpha);
  bool GetPictureEditorGDImagePtr(REALpicture picture);

  // The open picture, as the readers use it: its layout, the format code of its pixels and the
  // row cursor. Picture is nil while closed; the rest means something only while a picture is
  // open (clear leaves it as it was).
  REALpicture Picture() const { return picture_; }
  int64_t Width() const { return width_; }
  int64_t Height() const { return height_; }
  uint64_t BytesPerRow() const { return bytesPerRow_; }
  int64_t BytesPerPixel() const { return bytesPerPixel_; }
  uint64_t AlphaInfo() const { return alphaInfo_; }
  uint32_t Format() const { return format_; }
  uint8_t* Pixelbase() const { return pixelbase_; }
  uint8_t** RowTable() const { return rowTable_; }
  uint8_t* Row() const { return row_; }
  int64_t Y() const { return y_; }
  // Row-range warnings since the last clear or open; only the first nine are logged.
  int64_t WarningCount() const { return warningCount_; }

 protected:
  // A reader's open starts here: a reader, with no warnings counted yet.
  void StartReading();
  // Takes over or drops the one reference of a picture made for this editor to open.
  void KeepOrDropMadePicture(REALpicture made);

 private:
  // Tests move the cursor, the height and the pixel memory where no picture could put them.
  friend struct PictureEditorTestAccess;

  // The accepting end of both kinds: the editor takes its own reference to the picture and
  // keeps the description locked until clear.
  void TakePicture(REALpicture picture);
  // Counts a row-range warning; answers whether it may still be logged.
  bool CountWarning();

  uint64_t bytesPerRow_ = 0;
  int64_t width_ = 0;
  int64_t height_ = 0;
  int64_t bytesPerPixel_ = 0;
  int64_t warningCount_ = 0;
  int64_t verticalResolution_ = 0;
  int64_t horizontalResolution_ = 0;
  uint64_t alphaInfo_ = 0;
  uint32_t format_ = 0;
  uint8_t* row_ = nullptr;
  PictureDescription description_ = {};
  uint8_t* pixelbase_ = nullptr;
  int64_t x_ = 0;
  int64_t y_ = 0;
  REALpicture picture_ = nullptr;
  uint8_t** rowTable_ = nullptr;
  bool hasAlphaChannel_ = false;
  bool contextHasAlpha_ = false;
  bool reading_ = false;
  bool writing_ = false;
  bool needPictureUnlock_ = false;
  // Whether the editor holds a reference to the picture: a host without the lock entry gives
  // none, and dropping one that was never taken would free the picture under its owner.
  bool pictureReferenced_ = false;
};

class PictureReader : public PictureEditor {
 public:
  PictureReader() = default;
  ~PictureReader() override;
  bool GetPictureReader(REALpicture picture);
};
