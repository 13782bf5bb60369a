// Host pictures: objects of the class "Picture" with their size, alpha channel, resolution, mask,
// type and native form (Core Graphics bitmap contexts in desktop applications, real libgd images
// in console and web applications), the picture entries and methods the plugin uses, the
// Graphics objects that draw into them, and the application kind. Tests create pictures here,
// inspect them and inject faults.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/coregraphics/CoreGraphics.h"
#include "sdk/REALplugin.h"
#include "simhost/Value.h"

struct gdImageStruct;
class NSImage;

namespace simhost {

// Which of the classes "Application", "WebApplication", "ConsoleApplication" the host has.
enum class ApplicationKind { Desktop, Web, Console, None };
void setApplicationKind(ApplicationKind kind);  // Desktop until set
ApplicationKind applicationKind();

// The byte order of the bitmap contexts the host makes for desktop pictures whose layout is not
// given, its own copies and masks included: kCGBitmapByteOrderDefault (alpha or padding, red,
// green, blue in memory) until set, or kCGBitmapByteOrder32Little (blue, green, red, then alpha
// or padding in memory: the processor's own order).
void setDesktopByteOrder(CGBitmapInfo order);

// The host's picture types.
enum PictureType : int64_t { kImageSet = 0, kImmutableBitmap = 1, kMutableBitmap = 2, kVector = 3 };

enum class NativeForm { ByApplication, CGContext, GDTrueColor, GDPalette, None };

struct PictureOptions {
  int64_t width = 1;
  int64_t height = 1;
  bool hasAlphaChannel = false;
  int64_t type = kMutableBitmap;
  NativeForm form = NativeForm::ByApplication;  // desktop: CGContext; console and web: GDTrueColor
  // Desktop layout. None: the host's own, premultiplied first with an alpha channel, none skip
  // first without, in the host's byte order (setDesktopByteOrder).
  std::optional<CGBitmapInfo> bitmapInfo;
  size_t bitsPerComponent = 8;
  size_t bytesPerRow = 0;  // 0: the context chooses
  int64_t horizontalResolution = 72;
  int64_t verticalResolution = 72;
  // Image sets and vector pictures: the scales of their representations.
  std::vector<double> representationScales = {1, 2, 4};
  // Whether CopyOSHandle and "REALCopyPictureCGImage" answer an image for this picture.
  bool hostHasNativeImage = true;
};

// How the picture-description lock answers, for fault injection.
struct LockBehaviour {
  bool refuse = false;                   // the lock fails (immutable bitmaps always refuse)
  std::optional<uint32_t> reportedType;  // succeeds but reports this pictureType
  bool nilHandle = false;                // succeeds with a nil handle
};

// A picture as the host keeps it. Owned by the picture object; valid while it lives.
struct PictureState {
  int64_t width = 0;
  int64_t height = 0;
  int64_t type = kMutableBitmap;
  bool hasAlphaChannel = false;
  NativeForm form = NativeForm::None;
  CGContextRef context = nullptr;                               // CGContext form
  gdImageStruct* gd = nullptr;                                  // GD forms
  REALpicture mask = nullptr;                                   // one reference
  std::vector<std::pair<double, REALpicture>> representations;  // one reference each
  int64_t horizontalResolution = 72;
  int64_t verticalResolution = 72;
  bool hostHasNativeImage = true;
  LockBehaviour lock;
  int locks = 0;  // description locks held now
  int clearCacheCalls = 0;
  NSImage* nativeImage = nullptr;                 // handle type 5, kept until the cache is cleared
  std::vector<std::pair<int, int*>> removedRows;  // gd rows taken out of the record, put back at the end
};

// Creates a picture: one reference, owned by the Value. New pictures are white (opaque) without
// an alpha channel and transparent with one.
Value newPicture(const PictureOptions& options);
REALpicture pictureHandle(const Value& picture);
PictureState& pictureState(REALpicture picture);
inline PictureState& pictureState(const Value& picture) { return pictureState(pictureHandle(picture)); }
bool isPicture(REALobject object);

// Pixels as straight (not premultiplied) red, green, blue, alpha; rows from the top.
struct RGBA {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  bool operator==(const RGBA&) const = default;
};
RGBA pixelAt(REALpicture picture, int64_t x, int64_t y);
void setPixel(REALpicture picture, int64_t x, int64_t y, RGBA colour);
void fillPicture(REALpicture picture, RGBA colour);
// Gives the picture a mask (the picture keeps one reference; the Value keeps its own).
void setMask(REALpicture picture, const Value& mask);
// Takes gd rows out of the record (the table entry becomes nil) until the picture goes.
void removeGDRow(REALpicture picture, int row);

// Reads a PNG file into a new picture of the native form the application kind gives (or the
// one asked for). Pictures with transparent pixels get an alpha channel. Nil on failure.
Value loadPNGPicture(const std::string& path, NativeForm form = NativeForm::ByApplication);

// What the plugin asked of pictures and Graphics objects, oldest first: entries and methods
// by name ("newPicture", "DrawPicture Double", "Mask get", "lock", "unlock", "clear cache",
// "Graphics gone", ...), the picture concerned and the numbers passed.
struct PictureCall {
  std::string what;
  REALpicture picture = nullptr;
  REALpicture other = nullptr;
  std::vector<double> numbers;
};
std::vector<PictureCall>& pictureCalls();
int countCalls(const std::string& what);
// Unlocks of pictures whose description was not locked.
int unbalancedPictureUnlocks();

// Fault injection: the picture and Graphics methods found by signature, and the picture
// properties, can be taken away and put back.
void setPictureMethodAvailable(const std::string& signature, bool available);
void setGraphicsMethodAvailable(const std::string& signature, bool available);
void setPicturePropertyAvailable(const std::string& name, bool available);
// While set, asking for a picture's mask with create answers nil for a picture without one, as
// a host out of memory would.
void setMaskCreationFails(bool fails);

}  // namespace simhost
