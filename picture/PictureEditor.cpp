/*
 * Opens a host picture for direct pixel reading and walks its rows. GetPictureReader closes what
 * was open, picks a representation where the host offers one, and hands it to
 * GetPictureEditorInternal, which tries the bitmap context, then the gd image, then a copy.
 * Whichever attempt accepts the picture ends in TakePicture, and clear undoes that. The
 * process-wide flags IsDesktop and IsConsole steer the attempts, and a successful description lock
 * sets the matching one, so later opens skip the other form.
 */
#include "picture/PictureEditor.h"

#include <CoreGraphics/CoreGraphics.h>

#include "hostapi/DebugLog.h"
#include "hostapi/EntryPoints.h"
#include "hostapi/FreeLater.h"
#include "hostapi/Globals.h"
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

// Desktop wins when several classes are found. When none is, both flags stay false and the lookup
// is still not repeated; GetPictureEditorInternal then tries both forms, and the first lock that
// succeeds settles the kind.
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

void PictureEditor::StartReading() {
  reading_ = true;
  writing_ = false;
  warningCount_ = 0;
}

// The base destructor calls clear again, which then finds nothing left to unlock or drop.
PictureReader::~PictureReader() { clear(); }

bool PictureReader::GetPictureReader(REALpicture picture) {
  QLX_DEBUG("neu");
  QLX_DEBUG("GetPictureReader", static_cast<void*>(picture));
  QLX_DEBUG("GetPictureEditor");
  QLX_DEBUG("pic", static_cast<void*>(picture));
  // Closing comes first because TakePicture drops the old picture's reference but not its
  // description lock.
  clear();
  StartReading();
  QLX_DEBUG("IsConsole", IsConsole ? 1 : 0);
  QLX_DEBUG("IsDesktop", IsDesktop ? 1 : 0);
  DetectApplicationKind();
  // Without the host entry the picture is taken as mutable.
  int64_t type = kPictureTypeMutable;
  REALGetPictureType(picture, &type);
  QLX_DEBUG("type", static_cast<long long>(type));
  if (type == kPictureTypeMutable) {
    QLX_DEBUG("Mutable Image, ok");
  } else if ((type == kPictureTypeImageSet || type == kPictureTypeVector) && rbversion >= kNativeHandleVersion) {
    // The method is looked up by its full signature. When it is missing or answers nil, control
    // falls through to opening the picture itself.
    auto best = reinterpret_cast<BestRepresentationMethod>(
        REALLoadObjectMethod(PictureObject(picture), kBestRepresentationSignature));
    if (!best) {
      QLX_DEBUG("BestRepresentation missing");
    } else {
      const int64_t w = PictureIntegerProperty(picture, "Width");
      const int64_t h = PictureIntegerProperty(picture, "Height");
      REALpicture representation = best(picture, w, h, kRepresentationScale);
      QLX_DEBUG("best representation", static_cast<void*>(representation));
      if (representation) {
        // Once there is a representation its result is final: if neither it nor a copy of it
        // opens, the original picture is not tried.
        const bool result = GetPictureEditorInternal(representation, 1);
        KeepOrDropMadePicture(representation);
        return result;
      }
    }
  }
  return GetPictureEditorInternal(picture, 1);
}

// Mode 1 recurses at most once, with mode 2 for the copy, so a host whose copies do not open
// either cannot cause endless copying.
bool PictureEditor::GetPictureEditorInternal(REALpicture picture, int32_t mode) {
  hasAlphaChannel_ = PictureHasAlphaChannel(picture);
  QLX_DEBUG("HasAlphaChannel", hasAlphaChannel_ ? 1 : 0);
  if (!IsConsole && GetPictureEditorCGBitmapContext(picture, hasAlphaChannel_)) return true;
  // Tested after the desktop attempt, whose lock may have set IsDesktop.
  if (!IsDesktop && GetPictureEditorGDImagePtr(picture)) return true;
  // IsConsole may have been set just above by a gd lock whose record was then refused, so in that
  // case no copy is made either.
  if (mode != 1 || IsConsole) {
    QLX_DEBUG("GetPictureEditor failed");
    return false;
  }
  QLX_DEBUG("Trying clone....");
  REALpicture copy = DuplicatePictureWithoutMaskOrAlpha(picture);
  QLX_DEBUG("cp", static_cast<void*>(copy));
  if (!copy) {
    QLX_DEBUG("GetPictureEditor failed");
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
  // If a representation did not open but its copy did, picture_ is the copy, so the
  // representation's reference is dropped here while the copy stays.
  if (picture_ == made && !pictureReferenced_) {
    pictureReferenced_ = true;
    return;
  }
  REALUnlockObject(PictureObject(made));
}

bool PictureEditor::GetPictureEditorCGBitmapContext(REALpicture picture, bool contextHasAlpha) {
  QLX_DEBUG("GetPictureEditorCGBitmapContext");
  if (!REALLockPictureDescription(picture, &description_, kDescriptionCGBitmapContext)) {
    QLX_DEBUG("REALLockPictureDescription with pictureCGBitmapContext failed.");
    return false;
  }
  QLX_DEBUG("REALLockPictureDescription with pictureCGBitmapContext ok.");
  IsDesktop = true;
  // From here each early return unlocks the description; only the accepting path empties the guard
  // and leaves the unlocking to clear.
  rbUnlockPictureDescriptionLater lock(picture);
  auto context = static_cast<CGContextRef>(description_.handle);
  QLX_DEBUG("b", static_cast<void*>(context));
  if (description_.pictureType != kDescriptionCGBitmapContext) {
    QLX_DEBUG("picture type is not pictureCGBitmapContext.");
    return false;
  }
  if (!context) {
    QLX_DEBUG("context ref is nil");
    return false;
  }
  void* data = CGBitmapContextGetData(context);
  const size_t bitsPerPixel = CGBitmapContextGetBitsPerPixel(context);
  const size_t width = CGBitmapContextGetWidth(context);
  const size_t height = CGBitmapContextGetHeight(context);
  const size_t bytesPerRow = CGBitmapContextGetBytesPerRow(context);
  // The three low bits hold the alpha info, giving values 0 to 7.
  const uint32_t alphaInfo = CGBitmapContextGetAlphaInfo(context) & 7;
  const CGBitmapInfo bitmapInfo = CGBitmapContextGetBitmapInfo(context);
  QLX_DEBUG("Width", static_cast<unsigned long>(width));
  QLX_DEBUG("Height", static_cast<unsigned long>(height));
  QLX_DEBUG("BitsPerComponent", static_cast<unsigned long>(CGBitmapContextGetBitsPerComponent(context)));
  QLX_DEBUG("BitsPerPixel", static_cast<unsigned long>(bitsPerPixel));
  QLX_DEBUG("BytesPerRow", static_cast<unsigned long>(bytesPerRow));
  QLX_DEBUG("lMacAlphaInfo", alphaInfo);
  QLX_DEBUG("BitmapInfo", bitmapInfo);
  // No alpha at all (0) and alpha only (7) are not layouts the readers know.
  if (alphaInfo < kCGImageAlphaPremultipliedLast || alphaInfo > kCGImageAlphaNoneSkipFirst) return false;
  QLX_DEBUG(AlphaInfoName(alphaInfo));
  // The alpha info alone does not place the channels: in the 32Little order the bytes lie reversed.
  const bool littleEndian = (bitmapInfo & kCGBitmapByteOrderMask) == kCGBitmapByteOrder32Little;
  // For example, alpha info 2 (premultiplied first) in the 32Little order gives 0x2002, whose
  // bytes are blue, green, red, alpha; in the default order the code stays 2.
  format_ = alphaInfo | (littleEndian ? kPictureFormatLittleEndian : 0);
  if (bitsPerPixel != 32) {
    QLX_DEBUG("BitsPerPixel is not 32.");
    return false;
  }
  bytesPerRow_ = bytesPerRow;
  pixelbase_ = row_ = static_cast<uint8_t*>(data);
  width_ = static_cast<int64_t>(width);
  height_ = static_cast<int64_t>(height);
  alphaInfo_ = alphaInfo;
  contextHasAlpha_ = contextHasAlpha;
  // The lock now belongs to the editor: without the release the guard would unlock the description
  // on return, while the row pointers are still in use.
  lock.release();
  TakePicture(picture);
  return true;
}

bool PictureEditor::GetPictureEditorGDImagePtr(REALpicture picture) {
  QLX_DEBUG("GetPictureEditorGDImagePtr");
  if (!REALLockPictureDescription(picture, &description_, kDescriptionGDImagePtr)) {
    QLX_DEBUG("REALLockPictureDescription with pictureGDImagePtr failed.");
    return false;
  }
  QLX_DEBUG("REALLockPictureDescription with pictureGDImagePtr ok.");
  IsConsole = true;
  rbUnlockPictureDescriptionLater lock(picture);
  const auto* image = static_cast<const GDImageRecord*>(description_.handle);
  QLX_DEBUG("gdImagePtr handle", description_.handle);
  if (description_.pictureType != kDescriptionGDImagePtr || !image) return false;
  QLX_DEBUG("pixels", static_cast<void*>(image->pixels));
  QLX_DEBUG("sx", image->sx);
  QLX_DEBUG("sy", image->sy);
  QLX_DEBUG("colorsTotal", image->colorsTotal);
  QLX_DEBUG("trueColor", image->trueColor);
  QLX_DEBUG("tpixels", static_cast<void*>(image->tpixels));
  QLX_DEBUG("alphaBlendingFlag", image->alphaBlendingFlag);
  // Palette images keep their pixels in the other table, so a record passes only as true colour
  // with tpixels and without pixels.
  if (image->pixels || !image->tpixels || !image->trueColor) return false;
  // Rows are read through the record's table of sy rows of sx pixels: a description larger than
  // the record would lead the row cursor past the table or past the end of a row.
  if (description_.width < 0 || description_.height < 0 || description_.width > image->sx ||
      description_.height > image->sy)
    return false;
  format_ = kPictureFormatGDTrueColor;
  width_ = description_.width;
  height_ = description_.height;
  // Each pixel is one 4-byte word, so a width of 100 gives 400. The row cursor does not step by
  // this value here; it takes each row's address from the table.
  bytesPerRow_ = static_cast<uint64_t>(description_.width) * 4;
  rowTable_ = reinterpret_cast<uint8_t**>(image->tpixels);
  // A record with no rows has no first table entry to read.
  pixelbase_ = row_ = image->sy > 0 ? rowTable_[0] : nullptr;
  alphaInfo_ = kCGImageAlphaNoneSkipFirst;
  lock.release();
  TakePicture(picture);
  QLX_DEBUG("tpixels", static_cast<void*>(rowTable_));
  QLX_DEBUG("base", static_cast<void*>(row_));
  return true;
}

void PictureEditor::TakePicture(REALpicture picture) {
  QLX_DEBUG("setPicture", static_cast<void*>(picture));
  // The new reference is taken before the old one is dropped, so reopening the same picture cannot
  // free it in between.
  bool referenced = REALLockObject(PictureObject(picture));
  if (picture_ && pictureReferenced_) REALUnlockObject(PictureObject(picture_));
  picture_ = picture;
  pictureReferenced_ = referenced;
  // From now on clear owes the host one unlock of the description.
  needPictureUnlock_ = true;
  bytesPerPixel_ = 4;
  x_ = 0;
  y_ = 0;
  verticalResolution_ = PictureIntegerProperty(picture, "VerticalResolution");
  horizontalResolution_ = PictureIntegerProperty(picture, "HorizontalResolution");
}

// The count rises even when logging is off. Counts 0 to 8 pass the test, so the tenth warning is
// the first one held back.
bool PictureEditor::CountWarning() { return warningCount_++ < kLoggedWarnings && DebuggingEnabled == 1; }

// With a height of 10, the tenth call after opening makes y_ 10: it counts a warning and puts the
// cursor back on row 0. y_ itself keeps rising, so further calls stay on row 0 and warn again.
void PictureEditor::AddPixelRow() {
  ++y_;
  x_ = 0;
  if (y_ < 0 && CountWarning()) LogDebugLine("y is too small", static_cast<long long>(y_));
  if (!pixelbase_) QLX_DEBUG("Warning: Pixelbase is nil!");
  // The row index and the height are 64-bit: the line's conversions are %lld to match them.
  if (y_ >= height_ && CountWarning())
    LogMessageX("y too big: %lld of %lld in %s", static_cast<long long>(y_), static_cast<long long>(height_), "GetRow");
  if (y_ < 0 || y_ >= height_) {
    row_ = pixelbase_;
  } else if (format_ == kPictureFormatGDTrueColor) {
    // The rows of a gd image are reached through separate pointers, so no fixed distance between
    // them may be assumed. A nil entry leaves Row nil, which callers must expect.
    row_ = rowTable_[y_];
    if (!row_ && CountWarning()) LogDebugLine("r is nil!");
  } else {
    // Rows may be padded, so the step is the context's own row length: with 416 bytes per row, row
    // 3 starts at byte 1248.
    row_ = pixelbase_ + static_cast<uint64_t>(y_) * bytesPerRow_;
  }
}

void PictureEditor::clear() {
  QLX_DEBUG("clear");
  warningCount_ = 0;
  QLX_DEBUG("NeedPictureUnlock", needPictureUnlock_ ? 1 : 0);
  // The description is unlocked before the reference goes, since the unlock needs the picture
  // alive.
  if (needPictureUnlock_) {
    if (picture_) REALUnlockPictureDescription(picture_);
    needPictureUnlock_ = false;
  }
  QLX_DEBUG("reading", reading_ ? 1 : 0);
  QLX_DEBUG("writing", writing_ ? 1 : 0);
  if (picture_) {
    // A picture the host gave no reference for is only forgotten, not unlocked.
    if (pictureReferenced_) REALUnlockObject(PictureObject(picture_));
    picture_ = nullptr;
    pictureReferenced_ = false;
  }
  QLX_DEBUG("ClosePictureReader done");
}
