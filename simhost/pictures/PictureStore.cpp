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

ApplicationKind currentKind = ApplicationKind::Desktop;
HostClass* thePictureClass = nullptr;
HostClass* theGraphicsClass = nullptr;

const char* const kApplicationClasses[] = {"Application", "WebApplication", "ConsoleApplication"};

void applyApplicationKind() {
  const bool present[] = {currentKind == ApplicationKind::Desktop, currentKind == ApplicationKind::Web,
                          currentKind == ApplicationKind::Console};
  for (size_t i = 0; i < 3; ++i) {
    if (HostClass* cls = ClassRegistry::shared().findEvenIfUnavailable(kApplicationClasses[i]))
      cls->available = present[i];
  }
}

std::shared_ptr<PictureState> stateOf(REALobject o) { return std::static_pointer_cast<PictureState>(sideOf(o).extra); }

void endPicture(REALobject o) {
  std::shared_ptr<PictureState> s = stateOf(o);
  if (!s) return;
  dropDerived(*s);
  if (s->context) CGContextRelease(s->context);
  s->context = nullptr;
  if (s->gd) {
    for (auto& [row, pixels] : s->removedRows) s->gd->tpixels[row] = pixels;
    gdImageDestroy(s->gd);
    s->gd = nullptr;
  }
  if (s->mask) unlockObject(asObject(s->mask));
  s->mask = nullptr;
  for (auto& [scale, representation] : s->representations) unlockObject(asObject(representation));
  s->representations.clear();
}

NativeForm formFor(NativeForm asked) {
  if (asked != NativeForm::ByApplication) return asked;
  return currentKind == ApplicationKind::Console || currentKind == ApplicationKind::Web ? NativeForm::GDTrueColor
                                                                                        : NativeForm::CGContext;
}

bool makeNativeForm(PictureState& s, const PictureSpec& spec) {
  s.form = formFor(spec.form);
  const size_t w = static_cast<size_t>(spec.width), h = static_cast<size_t>(spec.height);
  switch (s.form) {
    case NativeForm::CGContext: {
      const CGBitmapInfo info =
          spec.bitmapInfo.value_or(spec.hasAlphaChannel ? kCGImageAlphaPremultipliedFirst : kCGImageAlphaNoneSkipFirst);
      const bool alphaOnly = (info & kCGBitmapAlphaInfoMask) == kCGImageAlphaOnly;
      CGColorSpaceRef space = alphaOnly ? nullptr : CGColorSpaceCreateDeviceRGB();
      s.context = CGBitmapContextCreate(nullptr, w, h, spec.bitsPerComponent, spec.bytesPerRow, space, info);
      CGColorSpaceRelease(space);
      return s.context != nullptr;
    }
    case NativeForm::GDTrueColor:
      s.gd = gdImageCreateTrueColor(static_cast<int>(w), static_cast<int>(h));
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
HostClass* graphicsClass() { return theGraphicsClass; }

void setApplicationKind(ApplicationKind kind) {
  currentKind = kind;
  applyApplicationKind();
}
ApplicationKind applicationKind() { return currentKind; }

bool isPicture(REALobject o) { return o && isLiveObject(o) && classOf(o)->isSubclassOf(thePictureClass); }

PictureState& pictureState(REALpicture picture) {
  if (!isPicture(asObject(picture))) throw std::logic_error("simhost: not a live host picture");
  return *stateOf(asObject(picture));
}

REALpicture pictureHandle(const Value& picture) { return asPicture(picture.object()); }

bool setUpPicture(REALpicture picture, const PictureSpec& spec) {
  if (spec.width <= 0 || spec.height <= 0 || spec.width > 1 << 20 || spec.height > 1 << 20) return false;
  PictureState& s = pictureState(picture);
  endPicture(asObject(picture));
  s.width = spec.width;
  s.height = spec.height;
  s.type = spec.type;
  s.hasAlphaChannel = spec.hasAlphaChannel;
  s.horizontalResolution = spec.horizontalResolution;
  s.verticalResolution = spec.verticalResolution;
  s.hostHasNativeImage = spec.hostHasNativeImage;
  if (!makeNativeForm(s, spec)) return false;
  fillPicture(picture, spec.hasAlphaChannel ? RGBA{0, 0, 0, 0} : RGBA{255, 255, 255, 255});
  if (spec.type == kImageSet || spec.type == kVector) {
    for (double scale : spec.representationScales) {
      PictureSpec rep = spec;
      rep.type = kMutableBitmap;
      rep.width = static_cast<int64_t>(static_cast<double>(spec.width) * scale);
      rep.height = static_cast<int64_t>(static_cast<double>(spec.height) * scale);
      rep.representationScales.clear();
      if (REALpicture r = makePicture(rep)) s.representations.emplace_back(scale, r);
    }
  }
  return true;
}

REALpicture makePicture(const PictureSpec& spec) {
  REALpicture picture = asPicture(newObject(pictureClass()));
  if (!setUpPicture(picture, spec)) {
    unlockObject(asObject(picture));
    return nullptr;
  }
  return picture;
}

Value newPicture(const PictureSpec& spec) { return Value::adoptObject(asObject(makePicture(spec))); }

REALpicture makeMaskFor(REALpicture picture) {
  const PictureState& s = pictureState(picture);
  PictureSpec spec;
  spec.width = s.width;
  spec.height = s.height;
  spec.form = s.form == NativeForm::GDPalette ? NativeForm::GDTrueColor : s.form;
  REALpicture mask = makePicture(spec);
  if (mask) fillPicture(mask, RGBA{0, 0, 0, 255});
  return mask;
}

void setMask(REALpicture picture, const Value& mask) {
  PictureState& s = pictureState(picture);
  REALpicture m = pictureHandle(mask);
  if (m) lockObject(asObject(m));
  if (s.mask) unlockObject(asObject(s.mask));
  s.mask = m;
  dropDerived(s);
}

void removeGDRow(REALpicture picture, int row) {
  PictureState& s = pictureState(picture);
  if (!s.gd || !s.gd->trueColor || row < 0 || row >= s.gd->sy || !s.gd->tpixels[row]) return;
  s.removedRows.emplace_back(row, s.gd->tpixels[row]);
  s.gd->tpixels[row] = nullptr;
}

Value loadPNGPicture(const std::string& path, NativeForm form) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return Value();
  gdImagePtr png = gdImageCreateFromPng(file);
  std::fclose(file);
  if (!png) return Value();
  if (!png->trueColor) gdImagePaletteToTrueColor(png);
  PictureSpec spec;
  spec.width = gdImageSX(png);
  spec.height = gdImageSY(png);
  spec.form = form;
  for (int y = 0; y < spec.height && !spec.hasAlphaChannel; ++y)
    for (int x = 0; x < spec.width && !spec.hasAlphaChannel; ++x)
      spec.hasAlphaChannel = gdTrueColorGetAlpha(png->tpixels[y][x]) != 0;
  Value picture = newPicture(spec);
  if (REALpicture p = pictureHandle(picture)) {
    std::vector<uint8_t> rows(static_cast<size_t>(spec.width) * spec.height * 4);
    for (int y = 0; y < spec.height; ++y) {
      for (int x = 0; x < spec.width; ++x) {
        const int c = png->tpixels[y][x];
        uint8_t* out = &rows[(static_cast<size_t>(y) * spec.width + x) * 4];
        out[0] = static_cast<uint8_t>(gdTrueColorGetRed(c));
        out[1] = static_cast<uint8_t>(gdTrueColorGetGreen(c));
        out[2] = static_cast<uint8_t>(gdTrueColorGetBlue(c));
        out[3] = alphaFromGD(gdTrueColorGetAlpha(c));
      }
    }
    writeRGBA(p, rows.data());
  }
  gdImageDestroy(png);
  return picture;
}

}  // namespace simhost
