#include "picture/PictureEditor.h"

#include <CoreGraphics/CoreGraphics.h>

#include "host/DebugLog.h"
#include "host/EntryPoints.h"
#include "host/FreeLater.h"
#include "host/Globals.h"
#include "picture/AlphaInfoNames.h"
#include "picture/DuplicatePicture.h"
#include "picture/GDImageRecord.h"
#include "picture/PictureHelpers.h"
#include "picture/PictureHostInterface.h"

namespace {

using BestRepresentationMethod = REALpicture (*)(REALpicture, int64_t, int64_t, double);

// Row-range warnings beyond this many per open are counted but not logged.
constexpr int64_t kLoggedWarnings = 9;

}  // namespace

void DetectApplicationKind() {
  if (CheckedApplication) return;
  const bool desktop = REALGetClassRef("Application") != nullptr;
  const bool web = REALGetClassRef("WebApplication") != nullptr;
  const bool console = REALGetClassRef("ConsoleApplication") != nullptr;
  CheckedApplication = true;
  if (desktop) {
    IsDesktop = true;
  } else if (web || console) {
    IsConsole = true;
  }
}

PictureEditor::~PictureEditor() { clear(); }

PictureReader::~PictureReader() { clear(); }

bool PictureReader::GetPictureReader(REALpicture picture) {
  QLX_DEBUG("%s%s", "neu");
  QLX_DEBUG("%s%s %p", "GetPictureReader", static_cast<void*>(picture));
  QLX_DEBUG("%s%s", "GetPictureEditor");
  QLX_DEBUG("%s%s %p", "pic", static_cast<void*>(picture));
  clear();
  reading = true;
  writing = false;
  WarningCount = 0;
  QLX_DEBUG("%s%s %d", "IsConsole", IsConsole ? 1 : 0);
  QLX_DEBUG("%s%s %d", "IsDesktop", IsDesktop ? 1 : 0);
  DetectApplicationKind();
  // Without the host entry the picture is taken as mutable.
  int32_t type = kPictureTypeMutable;
  REALGetPictureType(picture, &type);
  QLX_DEBUG("%s%s %d", "type", type);
  if (type == kPictureTypeMutable) {
    QLX_DEBUG("%s%s", "Mutable Image, ok");
  } else if ((type == kPictureTypeImageSet || type == kPictureTypeVector) && rbversion >= kNativeHandleVersion) {
    auto best = reinterpret_cast<BestRepresentationMethod>(
        REALLoadObjectMethod(PictureObject(picture), kBestRepresentationSignature));
    if (!best) {
      QLX_DEBUG("%s%s", "BestRepresentation missing");
    } else {
      const int64_t w = PictureIntegerProperty(picture, "Width");
      const int64_t h = PictureIntegerProperty(picture, "Height");
      REALpicture representation = best(picture, w, h, kRepresentationScale);
      QLX_DEBUG("%s%s %p", "best representation", static_cast<void*>(representation));
      if (representation) {
        const bool result = GetPictureEditorInternal(representation, 1);
        KeepOrDropMadePicture(representation);
        return result;
      }
    }
  }
  return GetPictureEditorInternal(picture, 1);
}

bool PictureEditor::GetPictureEditorInternal(REALpicture picture, int32_t mode) {
  HasAlphaChannel = PictureHasAlphaChannel(picture);
  QLX_DEBUG("%s%s %d", "HasAlphaChannel", HasAlphaChannel ? 1 : 0);
  if (!IsConsole && GetPictureEditorCGBitmapContext(picture, HasAlphaChannel)) return true;
  // Tested after the desktop attempt, whose lock may have set IsDesktop.
  if (!IsDesktop && GetPictureEditorGDImagePtr(picture)) return true;
  if (mode != 1 || IsConsole) {
    QLX_DEBUG("%s%s", "GetPictureEditor failed");
    return false;
  }
  QLX_DEBUG("%s%s", "Trying clone....");
  REALpicture copy = DuplicatePictureWithoutMaskOrAlpha(picture);
  QLX_DEBUG("%s%s %p", "cp", static_cast<void*>(copy));
  if (!copy) {
    QLX_DEBUG("%s%s", "GetPictureEditor failed");
    return false;
  }
  // When the copy opens, the copy lives until clear.
  const bool result = GetPictureEditorInternal(copy, 2);
  KeepOrDropMadePicture(copy);
  return result;
}

// A picture made for the editor comes with one reference for it. An editor that opened on it
// holds its own, so the made one goes; without the lock entry the editor has none, and keeps the
// made one in its place.
void PictureEditor::KeepOrDropMadePicture(REALpicture made) {
  if (Picture == made && !PictureReferenced) {
    PictureReferenced = true;
    return;
  }
  REALUnlockObject(PictureObject(made));
}

bool PictureEditor::GetPictureEditorCGBitmapContext(REALpicture picture, bool contextHasAlpha) {
  QLX_DEBUG("%s%s", "GetPictureEditorCGBitmapContext");
  if (!REALLockPictureDescription(picture, &Description, kDescriptionCGBitmapContext)) {
    QLX_DEBUG("%s%s", "REALLockPictureDescription with pictureCGBitmapContext failed.");
    return false;
  }
  QLX_DEBUG("%s%s", "REALLockPictureDescription with pictureCGBitmapContext ok.");
  IsDesktop = true;
  rbUnlockPictureDescriptionLater lock(picture);
  auto context = static_cast<CGContextRef>(Description.handle);
  QLX_DEBUG("%s%s %p", "b", static_cast<void*>(context));
  if (Description.pictureType != kDescriptionCGBitmapContext) {
    QLX_DEBUG("%s%s", "picture type is not pictureCGBitmapContext.");
    return false;
  }
  if (!context) {
    QLX_DEBUG("%s%s", "context ref is nil");
    return false;
  }
  void* data = CGBitmapContextGetData(context);
  const size_t bitsPerPixel = CGBitmapContextGetBitsPerPixel(context);
  const size_t width = CGBitmapContextGetWidth(context);
  const size_t height = CGBitmapContextGetHeight(context);
  const size_t bytesPerRow = CGBitmapContextGetBytesPerRow(context);
  const uint32_t alphaInfo = CGBitmapContextGetAlphaInfo(context) & 7;
  const CGBitmapInfo bitmapInfo = CGBitmapContextGetBitmapInfo(context);
  QLX_DEBUG("%s%s %lu", "Width", static_cast<unsigned long>(width));
  QLX_DEBUG("%s%s %lu", "Height", static_cast<unsigned long>(height));
  QLX_DEBUG("%s%s %lu", "BitsPerComponent", static_cast<unsigned long>(CGBitmapContextGetBitsPerComponent(context)));
  QLX_DEBUG("%s%s %lu", "BitsPerPixel", static_cast<unsigned long>(bitsPerPixel));
  QLX_DEBUG("%s%s %lu", "BytesPerRow", static_cast<unsigned long>(bytesPerRow));
  QLX_DEBUG("%s%s %u", "lMacAlphaInfo", alphaInfo);
  QLX_DEBUG("%s%s %u", "BitmapInfo", bitmapInfo);
  // No alpha at all (0) and alpha only (7) are not layouts the readers know.
  if (alphaInfo < kCGImageAlphaPremultipliedLast || alphaInfo > kCGImageAlphaNoneSkipFirst) return false;
  QLX_DEBUG("%s%s", AlphaInfoName(alphaInfo));
  // The alpha info alone does not place the channels: in the 32Little order the bytes lie reversed.
  const bool littleEndian = (bitmapInfo & kCGBitmapByteOrderMask) == kCGBitmapByteOrder32Little;
  Format = alphaInfo | (littleEndian ? kPictureFormatLittleEndian : 0);
  if (bitsPerPixel != 32) {
    QLX_DEBUG("%s%s", "BitsPerPixel is not 32.");
    return false;
  }
  BytesPerRow = bytesPerRow;
  Pixelbase = Row = static_cast<uint8_t*>(data);
  Width = static_cast<int64_t>(width);
  Height = static_cast<int64_t>(height);
  AlphaInfo = alphaInfo;
  ContextHasAlpha = contextHasAlpha;
  lock.release();
  TakePicture(picture);
  return true;
}

bool PictureEditor::GetPictureEditorGDImagePtr(REALpicture picture) {
  QLX_DEBUG("%s%s", "GetPictureEditorGDImagePtr");
  if (!REALLockPictureDescription(picture, &Description, kDescriptionGDImagePtr)) {
    QLX_DEBUG("%s%s", "REALLockPictureDescription with pictureGDImagePtr failed.");
    return false;
  }
  QLX_DEBUG("%s%s", "REALLockPictureDescription with pictureGDImagePtr ok.");
  IsConsole = true;
  rbUnlockPictureDescriptionLater lock(picture);
  const auto* image = static_cast<const GDImageRecord*>(Description.handle);
  QLX_DEBUG("%s%s %p", "gdImagePtr handle", Description.handle);
  if (Description.pictureType != kDescriptionGDImagePtr || !image) return false;
  QLX_DEBUG("%s%s %p", "pixels", static_cast<void*>(image->pixels));
  QLX_DEBUG("%s%s %d", "sx", image->sx);
  QLX_DEBUG("%s%s %d", "sy", image->sy);
  QLX_DEBUG("%s%s %d", "colorsTotal", image->colorsTotal);
  QLX_DEBUG("%s%s %d", "trueColor", image->trueColor);
  QLX_DEBUG("%s%s %p", "tpixels", static_cast<void*>(image->tpixels));
  QLX_DEBUG("%s%s %d", "alphaBlendingFlag", image->alphaBlendingFlag);
  if (image->pixels || !image->tpixels || !image->trueColor) return false;
  // Rows are read through the record's table of sy rows of sx pixels: a description larger than
  // the record would lead the row cursor past the table or past the end of a row.
  if (Description.width < 0 || Description.height < 0 || Description.width > image->sx ||
      Description.height > image->sy)
    return false;
  Format = kPictureFormatGDTrueColor;
  Width = Description.width;
  Height = Description.height;
  BytesPerRow = static_cast<uint64_t>(Description.width) * 4;
  RowTable = reinterpret_cast<uint8_t**>(image->tpixels);
  Pixelbase = Row = image->sy > 0 ? RowTable[0] : nullptr;
  AlphaInfo = kCGImageAlphaNoneSkipFirst;
  lock.release();
  TakePicture(picture);
  QLX_DEBUG("%s%s %p", "tpixels", static_cast<void*>(RowTable));
  QLX_DEBUG("%s%s %p", "base", static_cast<void*>(Row));
  return true;
}

void PictureEditor::TakePicture(REALpicture picture) {
  QLX_DEBUG("%s%s %p", "setPicture", static_cast<void*>(picture));
  bool referenced = REALLockObject(PictureObject(picture));
  if (Picture && PictureReferenced) REALUnlockObject(PictureObject(Picture));
  Picture = picture;
  PictureReferenced = referenced;
  NeedPictureUnlock = true;
  BytesPerPixel = 4;
  X = 0;
  Y = 0;
  VerticalResolution = PictureIntegerProperty(picture, "VerticalResolution");
  HorizontalResolution = PictureIntegerProperty(picture, "HorizontalResolution");
}

bool PictureEditor::CountWarning() { return WarningCount++ < kLoggedWarnings && DebuggingEnabled == 1; }

void PictureEditor::AddPixelRow() {
  ++Y;
  X = 0;
  if (Y < 0 && CountWarning()) LogMessageX("%s%s %lld", kDebugPrefix, "y is too small", static_cast<long long>(Y));
  if (!Pixelbase) QLX_DEBUG("%s%s", "Warning: Pixelbase is nil!");
  // The row index and the height are 64-bit: the line's conversions are %lld to match them.
  if (Y >= Height && CountWarning())
    LogMessageX("y too big: %lld of %lld in %s", static_cast<long long>(Y), static_cast<long long>(Height), "GetRow");
  if (Y < 0 || Y >= Height) {
    Row = Pixelbase;
  } else if (Format == kPictureFormatGDTrueColor) {
    Row = RowTable[Y];
    if (!Row && CountWarning()) LogMessageX("%s%s", kDebugPrefix, "r is nil!");
  } else {
    Row = Pixelbase + static_cast<uint64_t>(Y) * BytesPerRow;
  }
}

void PictureEditor::clear() {
  QLX_DEBUG("%s%s", "clear");
  WarningCount = 0;
  QLX_DEBUG("%s%s %d", "NeedPictureUnlock", NeedPictureUnlock ? 1 : 0);
  if (NeedPictureUnlock) {
    if (Picture) REALUnlockPictureDescription(Picture);
    NeedPictureUnlock = false;
  }
  QLX_DEBUG("%s%s %d", "reading", reading ? 1 : 0);
  QLX_DEBUG("%s%s %d", "writing", writing ? 1 : 0);
  if (Picture) {
    if (PictureReferenced) REALUnlockObject(PictureObject(Picture));
    Picture = nullptr;
    PictureReferenced = false;
  }
  QLX_DEBUG("%s%s", "ClosePictureReader done");
}
