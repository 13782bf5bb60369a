// The classes "Picture" and "Graphics", the application classes, and the making and ending of
// pictures in their native forms.
#include <gd.h>

#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

#include "simhost/ClassInstallers.h"
#include "simhost/pictures/PicturesInternal.h"

namespace simhost {

namespace {

// Makes host picture objects, gives each its pixels as either a Core Graphics bitmap context or a
// gd image, and releases them when the object goes. makePicture creates the object, and
// setUpPicture checks the size, records the options, has makeNativeForm allocate the pixels and
// then fills them. endPicture undoes this, both when the object is destroyed and before a new
// setup. The application kind and desktop byte order kept here are read while a form is being
// made, so changing them leaves existing pictures as they are.
ApplicationKind currentKind = ApplicationKind::Desktop;
CGBitmapInfo desktopByteOrder = kCGBitmapByteOrderDefault;
HostClass* thePictureClass = nullptr;
HostClass* theGraphicsClass = nullptr;

const char* const kApplicationClasses[] = {"Application", "WebApplication", "ConsoleApplication"};

// Before the classes are installed the lookup finds nothing and only currentKind counts;
// installPictureClasses calls this again to apply it. The order of present must match
// kApplicationClasses. With kind None all three become unavailable.
void applyApplicationKind() {
  const bool present[] = {currentKind == ApplicationKind::Desktop, currentKind == ApplicationKind::Web,
                          currentKind == ApplicationKind::Console};
  for (size_t i = 0; i < 3; ++i) {
    // The lookup must also find unavailable classes, or one switched off could not be switched on
    // again.
    if (HostClass* cls = ClassRegistry::shared().findEvenIfUnavailable(kApplicationClasses[i]))
      cls->available = present[i];
  }
}

// The cast is unchecked, so the object must be one whose extra was filled by the picture class's
// onCreate.
std::shared_ptr<PictureState> stateOf(REALobject o) { return std::static_pointer_cast<PictureState>(sideOf(o).extra); }

void endPicture(REALobject o) {
  std::shared_ptr<PictureState> s = stateOf(o);
  if (!s) return;
  dropDerived(*s);
  if (s->context) CGContextRelease(s->context);
  s->context = nullptr;
  if (s->gd) {
    // gdImageDestroy frees the rows it finds in the table, so rows taken out by removeGDRow go
    // back first; otherwise they would leak.
    for (auto& [row, pixels] : s->removedRows) s->gd->tpixels[row] = pixels;
    gdImageDestroy(s->gd);
    s->gd = nullptr;
  }
  if (s->mask) unlockObject(asObject(s->mask));
  s->mask = nullptr;
  for (auto& [scale, representation] : s->representations) unlockObject(asObject(representation));
  s->representations.clear();
}

// Never returns ByApplication. Kind None gets a CGContext, just as Desktop does.
NativeForm formFor(NativeForm asked) {
  if (asked != NativeForm::ByApplication) return asked;
  return currentKind == ApplicationKind::Console || currentKind == ApplicationKind::Web ? NativeForm::GDTrueColor
                                                                                        : NativeForm::CGContext;
}

bool makeNativeForm(PictureState& s, const PictureOptions& options) {
  s.form = formFor(options.form);
  const size_t w = static_cast<size_t>(options.width), h = static_cast<size_t>(options.height);
  switch (s.form) {
    case NativeForm::CGContext: {
      // A given bitmapInfo is taken whole: hasAlphaChannel and desktopByteOrder then have no say
      // in the layout.
      const CGBitmapInfo info = options.bitmapInfo.value_or(
          (options.hasAlphaChannel ? kCGImageAlphaPremultipliedFirst : kCGImageAlphaNoneSkipFirst) | desktopByteOrder);
      const bool alphaOnly = (info & kCGBitmapAlphaInfoMask) == kCGImageAlphaOnly;
      // An alpha-only context has no colours and takes a null colour space; releasing null below
      // does nothing.
      CGColorSpaceRef space = alphaOnly ? nullptr : CGColorSpaceCreateDeviceRGB();
      s.context = CGBitmapContextCreate(nullptr, w, h, options.bitsPerComponent, options.bytesPerRow, space, info);
      CGColorSpaceRelease(space);
      return s.context != nullptr;
    }
    case NativeForm::GDTrueColor:
      s.gd = gdImageCreateTrueColor(static_cast<int>(w), static_cast<int>(h));
      // With blending off, gd stores a drawn pixel's alpha as given instead of mixing the pixel
      // with what lies beneath.
      if (s.gd) gdImageAlphaBlending(s.gd, 0);
      return s.gd != nullptr;
    case NativeForm::GDPalette:
      s.gd = gdImageCreate(static_cast<int>(w), static_cast<int>(h));
      return s.gd != nullptr;
    case NativeForm::None:
    case NativeForm::ByApplication:
      return true;
  }
  return false;
}

void installPictureClasses() {
  for (const char* name : kApplicationClasses) addBuiltinClass(name, "Object");
  applyApplicationKind();

  HostClass* picture = addBuiltinClass("Picture", "Object");
  thePictureClass = picture;
  picture->onCreate = [](REALobject o) { sideOf(o).extra = std::make_shared<PictureState>(); };
  picture->onDestroy = endPicture;
  // Builds an Integer property around a pointer to a PictureState field. A read-only one still has
  // a setter, which answers false and changes nothing.
  auto integer = [](int64_t PictureState::*field, bool writable) {
    BuiltinProperty p{TypeName::Integer, [field](REALobject o) { return Value(stateOf(o).get()->*field); }, {}};
    p.set = [field, writable](REALobject o, const Value& v) {
      if (!writable) return false;
      stateOf(o).get()->*field = v.integer();
      return true;
    };
    return p;
  };
  picture->properties["Width"] = integer(&PictureState::width, false);
  picture->properties["Height"] = integer(&PictureState::height, false);
  picture->properties["HorizontalResolution"] = integer(&PictureState::horizontalResolution, true);
  picture->properties["VerticalResolution"] = integer(&PictureState::verticalResolution, true);
  picture->properties["HasAlphaChannel"] =
      BuiltinProperty{TypeName::Boolean, [](REALobject o) { return Value::Bool(stateOf(o)->hasAlphaChannel); },
                      [](REALobject, const Value&) { return false; }};

  HostClass* graphics = addBuiltinClass("Graphics", "Object");
  theGraphicsClass = graphics;
  // A Graphics object holds one reference to its picture at its first data word.
  graphics->onDestroy = [](REALobject o) {
    auto picture = static_cast<REALpicture>(*firstDataWord(o));
    // Noted while the Graphics object still holds its reference, since the unlock below may be the
    // picture's last.
    noteCall("Graphics gone", picture);
    if (picture) unlockObject(asObject(picture));
    *firstDataWord(o) = nullptr;
  };
  installPictureMethods();
}

QLX_HOST_CLASSES(installPictureClasses);

}  // namespace

HostClass* pictureClass() {
  if (!thePictureClass) throw std::logic_error("simhost: pictures exist once the host has started");
  return thePictureClass;
}
// Null until the classes are installed, where pictureClass throws instead.
HostClass* graphicsClass() { return theGraphicsClass; }

void setApplicationKind(ApplicationKind kind) {
  currentKind = kind;
  applyApplicationKind();
}
ApplicationKind applicationKind() { return currentKind; }

// Keeps only the byte order bits, so that combining it with the alpha setting in makeNativeForm
// cannot alter the latter.
void setDesktopByteOrder(CGBitmapInfo order) { desktopByteOrder = order & kCGBitmapByteOrderMask; }

bool isPicture(REALobject o) { return o && isLiveObject(o) && classOf(o)->isSubclassOf(thePictureClass); }

PictureState& pictureState(REALpicture picture) {
  if (!isPicture(asObject(picture))) throw std::logic_error("simhost: not a live host picture");
  return *stateOf(asObject(picture));
}

REALpicture pictureHandle(const Value& picture) { return asPicture(picture.object()); }

bool setUpPicture(REALpicture picture, const PictureOptions& options) {
  // Each side may be 1 to 1048576. A refused size returns before the picture's state is touched.
  if (options.width <= 0 || options.height <= 0 || options.width > 1 << 20 || options.height > 1 << 20) return false;
  PictureState& s = pictureState(picture);
  // Releases the former pixels, mask and representations but not the PictureState itself, so s
  // stays valid.
  endPicture(asObject(picture));
  s.width = options.width;
  s.height = options.height;
  s.type = options.type;
  s.hasAlphaChannel = options.hasAlphaChannel;
  s.horizontalResolution = options.horizontalResolution;
  s.verticalResolution = options.verticalResolution;
  s.hostHasNativeImage = options.hostHasNativeImage;
  if (!makeNativeForm(s, options)) return false;
  fillPicture(picture, options.hasAlphaChannel ? RGBA{0, 0, 0, 0} : RGBA{255, 255, 255, 255});
  if (options.type == kImageSet || options.type == kVector) {
    // A 100 x 50 picture with scales 1, 2 and 4 gets representations of 100 x 50, 200 x 100 and
    // 400 x 200; fractions are cut off.
    for (double scale : options.representationScales) {
      PictureOptions rep = options;
      // A mutable bitmap makes no representations of its own, which ends the recursion.
      rep.type = kMutableBitmap;
      rep.width = static_cast<int64_t>(static_cast<double>(options.width) * scale);
      rep.height = static_cast<int64_t>(static_cast<double>(options.height) * scale);
      rep.representationScales.clear();
      // A representation that cannot be made is left out: at width 300000, scale 4 would need
      // 1200000, over the limit. The others keep the reference from makePicture until endPicture.
      if (REALpicture r = makePicture(rep)) s.representations.emplace_back(scale, r);
    }
  }
  return true;
}

REALpicture makePicture(const PictureOptions& options) {
  REALpicture picture = asPicture(newObject(pictureClass()));
  if (!setUpPicture(picture, options)) {
    // Gives up the only reference, so a failed setup leaves no object behind.
    unlockObject(asObject(picture));
    return nullptr;
  }
  return picture;
}

Value newPicture(const PictureOptions& options) { return Value::adoptObject(asObject(makePicture(options))); }

REALpicture makeMaskFor(REALpicture picture) {
  const PictureState& s = pictureState(picture);
  PictureOptions options;
  options.width = s.width;
  options.height = s.height;
  // Follows the picture's own form, not the current application kind.
  options.form = s.form == NativeForm::GDPalette ? NativeForm::GDTrueColor : s.form;
  REALpicture mask = makePicture(options);
  if (mask) fillPicture(mask, RGBA{0, 0, 0, 255});
  return mask;
}

void setMask(REALpicture picture, const Value& mask) {
  PictureState& s = pictureState(picture);
  REALpicture m = pictureHandle(mask);
  // Locked before the old mask is unlocked, because both may be the same object with no other
  // reference. A nil mask just removes the old one.
  if (m) lockObject(asObject(m));
  if (s.mask) unlockObject(asObject(s.mask));
  s.mask = m;
  dropDerived(s);
}

void removeGDRow(REALpicture picture, int row) {
  PictureState& s = pictureState(picture);
  // A row already taken out is nil and stops here, so its pointer is not recorded twice.
  if (!s.gd || !s.gd->trueColor || row < 0 || row >= s.gd->sy || !s.gd->tpixels[row]) return;
  s.removedRows.emplace_back(row, s.gd->tpixels[row]);
  s.gd->tpixels[row] = nullptr;
}

Value pictureOfGDImage(gdImageStruct* image, NativeForm form) {
  // Changes the caller's image in place, because the loops below read tpixels, which only
  // true-colour images have.
  if (!image->trueColor) gdImagePaletteToTrueColor(image);
  PictureOptions options;
  options.width = gdImageSX(image);
  options.height = gdImageSY(image);
  options.form = form;
  // Stops at the first pixel that is not fully opaque; gd's opaque alpha is 0.
  for (int y = 0; y < options.height && !options.hasAlphaChannel; ++y)
    for (int x = 0; x < options.width && !options.hasAlphaChannel; ++x)
      options.hasAlphaChannel = gdTrueColorGetAlpha(image->tpixels[y][x]) != 0;
  Value picture = newPicture(options);
  if (REALpicture p = pictureHandle(picture)) {
    std::vector<uint8_t> rows(static_cast<size_t>(options.width) * options.height * 4);
    for (int y = 0; y < options.height; ++y) {
      for (int x = 0; x < options.width; ++x) {
        const int c = image->tpixels[y][x];
        // In a 3 x 2 image, x 2 and y 1 give (1 * 3 + 2) * 4 = 20, the last four of 24 bytes.
        uint8_t* out = &rows[(static_cast<size_t>(y) * options.width + x) * 4];
        out[0] = static_cast<uint8_t>(gdTrueColorGetRed(c));
        out[1] = static_cast<uint8_t>(gdTrueColorGetGreen(c));
        out[2] = static_cast<uint8_t>(gdTrueColorGetBlue(c));
        out[3] = alphaFromGD(gdTrueColorGetAlpha(c));
      }
    }
    writeRGBA(p, rows.data());
  }
  return picture;
}

Value loadPNGPicture(const std::string& path, NativeForm form) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return Value();
  gdImagePtr png = gdImageCreateFromPng(file);
  std::fclose(file);
  if (!png) return Value();
  Value picture = pictureOfGDImage(png, form);
  // The picture holds its own copy of the pixels, so the decoded image is freed whether or not a
  // picture was made.
  gdImageDestroy(png);
  return picture;
}

}  // namespace simhost
