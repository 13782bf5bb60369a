// Pixel access to host pictures in place. PictureEditor opens a picture in either native form
// (a Core Graphics bitmap context in desktop applications, a gd image in console and web
// applications), keeps it and its description locked while open, and offers a row cursor; a
// picture that opens in neither form is copied once and the copy opened. PictureReader is how the
// rest of the plugin opens pictures for reading.
#pragma once

#include <cstdint>

#include "picture/PictureFormats.h"
#include "sdk/REALplugin.h"

// Looks at the host's application classes once per process and sets the kind flags (host/Globals.h).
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

  uint64_t BytesPerRow = 0;
  int64_t Width = 0;
  int64_t Height = 0;
  int64_t BytesPerPixel = 0;
  int64_t WarningCount = 0;
  int64_t VerticalResolution = 0;
  int64_t HorizontalResolution = 0;
  uint64_t AlphaInfo = 0;
  uint32_t Format = 0;
  uint8_t* Row = nullptr;
  PictureDescription Description = {};
  uint8_t* Pixelbase = nullptr;
  int64_t X = 0;
  int64_t Y = 0;
  REALpicture Picture = nullptr;
  uint8_t** RowTable = nullptr;
  bool HasAlphaChannel = false;
  bool ContextHasAlpha = false;
  bool reading = false;
  bool writing = false;
  bool NeedPictureUnlock = false;
  // Whether the editor holds a reference to Picture: a host without the lock entry gives none,
  // and dropping one that was never taken would free the picture under its owner.
  bool PictureReferenced = false;

 protected:
  // Takes over or drops the one reference of a picture made for this editor to open.
  void KeepOrDropMadePicture(REALpicture made);

 private:
  // The accepting end of both kinds: the editor takes its own reference to the picture and
  // keeps the description locked until clear.
  void TakePicture(REALpicture picture);
  // Counts a row-range warning; answers whether it may still be logged.
  bool CountWarning();
};

class PictureReader : public PictureEditor {
 public:
  PictureReader() = default;
  ~PictureReader() override;
  bool GetPictureReader(REALpicture picture);
};
