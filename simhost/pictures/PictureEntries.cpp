// The picture entries of the host interface and the methods of "Picture" and "Graphics" that the
// plugin finds by signature, with the record of what was asked and the switches that take
// methods and properties away.
#include <gd.h>

#include <map>
#include <stdexcept>

#include "platform/appkit/NSBitmapImageRep.h"
#include "platform/appkit/NSImage.h"
#include "simhost/Entries.h"
#include "simhost/Ledger.h"
#include "simhost/pictures/PicturesInternal.h"

namespace simhost {

namespace {

// The log of calls in the order they came, filled by noteCall. No reference is taken for the
// pictures named in it, so an entry does not keep its picture alive.
std::vector<PictureCall> calls;
int unbalancedUnlocks = 0;
// Members that a test has switched off wait here with their function or accessors, so that
// switching them on again restores the same ones.
std::map<std::string, void*> removedPictureMethods, removedGraphicsMethods;
std::map<std::string, BuiltinProperty> removedProperties;

// Tested before pictureState is read, so that null or an object that is not a picture is turned
// away first.
bool live(REALpicture p) { return isPicture(asObject(p)); }

// Gives the caller a reference of its own to a picture that something else already holds. Null
// passes through.
REALpicture withReference(REALpicture p) {
  if (p) lockObject(asObject(p));
  return p;
}

// ---- entries -------------------------------------------------------------------------------

RBBoolean lockDescription(REALpicture picture, PictureDescription* description, uint32_t kind) {
  // Noted before the checks, so refused locks are in the log too.
  noteCall("lock", picture, nullptr, {double(kind)});
  if (!live(picture) || !description) return 0;
  PictureState& s = pictureState(picture);
  if (s.type == kImmutableBitmap || s.lock.refuse) return 0;
  void* handle = nullptr;
  int32_t depth = 32;
  // The kind asked for must match what the picture really has. Asking for a bitmap context from a
  // picture that has only a gd image falls through to the 0 below; nothing is converted.
  if (kind == pictureCGBitmapContext && s.context) {
    handle = s.context;
    depth = static_cast<int32_t>(CGBitmapContextGetBitsPerPixel(s.context));
  } else if (kind == pictureGDImagePtr && s.gd) {
    handle = s.gd;
    // A gd image is either true colour with 32 bits for a pixel or a palette image with 8.
    depth = s.gd->trueColor ? 32 : 8;
  } else {
    return 0;
  }
  // The lock settings can make a successful lock report another type or a null handle, so a plugin
  // can be tested against a host whose answer is 1 but whose description is not what was asked
  // for.
  description->pictureType = s.lock.reportedType.value_or(kind);
  description->handle = s.lock.nilHandle ? nullptr : handle;
  description->width = static_cast<int32_t>(s.width);
  description->height = static_cast<int32_t>(s.height);
  description->depth = depth;
  // Only a successful lock is counted, both on the picture and in the ledger, so a refused one
  // must not be unlocked. After two locks the count is 2, two unlocks bring it to 0, and a third
  // is noted as unbalanced.
  ++s.locks;
  Ledger::notePictureLock(+1);
  return 1;
}

void unlockDescription(REALpicture picture) {
  noteCall("unlock", picture);
  // An unlock without a matching lock leaves both counts alone. Lowering the ledger here would
  // hide a real leak on another picture.
  if (!live(picture) || pictureState(picture).locks == 0) {
    noteUnbalancedUnlock();
    return;
  }
  --pictureState(picture).locks;
  Ledger::notePictureLock(-1);
}

void clearCache(REALpicture picture) {
  noteCall("clear cache", picture);
  if (!live(picture)) return;
  ++pictureState(picture).clearCacheCalls;
  dropDerived(pictureState(picture));
}

REALobject graphicsOf(REALpicture picture) {
  noteCall("Graphics", picture);
  if (!live(picture)) return nullptr;
  const PictureState& s = pictureState(picture);
  // Only mutable bitmaps can be drawn into.
  if (s.type != kMutableBitmap || s.form == NativeForm::None) return nullptr;
  // The caller owns the new graphics object. Its first data word holds a locked reference to the
  // picture, which graphicsPicture reads back when something is drawn.
  REALobject graphics = newObject(graphicsClass());
  *firstDataWord(graphics) = withReference(picture);
  return graphics;
}

REALpicture newPictureEntry(int64_t width, int64_t height, int64_t depth) {
  // The depth is recorded for the test but does not go into the options; only the size does.
  noteCall("newPicture", nullptr, nullptr, {double(width), double(height), double(depth)});
  PictureOptions options;
  options.width = width;
  options.height = height;
  return makePicture(options);
}

bool maskCreationFails = false;

// Shared by the REALGetPictureMask entry and the Mask getter, which each note the call under their
// own name. A new mask is kept in the picture's state, so later calls return the same one. The
// caller gets an additional reference, or null when there is no mask and none was made.
REALpicture maskOf(REALpicture picture, RBBoolean create) {
  if (!live(picture)) return nullptr;
  PictureState& s = pictureState(picture);
  if (!s.mask && create && !maskCreationFails) s.mask = makeMaskFor(picture);
  return withReference(s.mask);
}

REALpicture getMaskEntry(REALpicture picture, RBBoolean create) {
  noteCall("REALGetPictureMask", picture, nullptr, {double(create)});
  return maskOf(picture, create);
}

// Answers a new image with the mask applied, which the caller must release. It needs the bitmap
// context, so a picture that has only a gd image gives null.
CGImageRef nativeCGImage(REALpicture picture) {
  const PictureState& s = pictureState(picture);
  if (!s.hostHasNativeImage || !s.context) return nullptr;
  return maskedImageOfPicture(s);
}

void* copyCGImageEntry(REALpicture picture) {
  noteCall("REALCopyPictureCGImage", picture);
  return live(picture) ? nativeCGImage(picture) : nullptr;
}

int64_t pictureType(REALpicture picture) {
  noteCall("PluginPictureGetType", picture);
  return live(picture) ? pictureState(picture).type : 0;
}

// ---- methods of Picture --------------------------------------------------------------------

REALpicture maskGetter(REALpicture picture, RBBoolean create) {
  noteCall("Mask get", picture, nullptr, {double(create)});
  return maskOf(picture, create);
}

void maskSetter(REALpicture picture, REALpicture mask) {
  noteCall("Mask set", picture, mask);
  if (!live(picture)) return;
  PictureState& s = pictureState(picture);
  // The new mask is locked before the old one is unlocked because they may be the same object.
  // With a count of 1 this goes to 2 and back to 1; the other order would reach 0 and destroy the
  // mask that is about to be stored. A null mask just removes the present one.
  if (mask) lockObject(asObject(mask));
  if (s.mask) unlockObject(asObject(s.mask));
  s.mask = mask;
  // The native image kept by handleOf is built with the mask applied, so state derived before this
  // change would still show the old mask.
  dropDerived(s);
}

// The representation of the smallest scale at least the one asked for, else the largest.
REALpicture representationFor(REALpicture picture, double scale) {
  const PictureState& s = pictureState(picture);
  REALpicture best = nullptr, largest = nullptr;
  double bestScale = 0, largestScale = 0;
  for (const auto& [repScale, rep] : s.representations) {
    // With representations at scales 1, 2 and 3, asking for 1.5 gives the one at 2, and asking for
    // 4 finds none large enough and gives the one at 3. A picture without representations stands
    // for itself. The result carries no new reference.
    if (repScale >= scale && (!best || repScale < bestScale)) {
      best = rep;
      bestScale = repScale;
    }
    if (!largest || repScale > largestScale) {
      largest = rep;
      largestScale = repScale;
    }
  }
  if (best) return best;
  return largest ? largest : picture;
}

REALpicture bestRepresentation(REALpicture picture, int64_t width, int64_t height, double scale) {
  noteCall("BestRepresentation", picture, nullptr, {double(width), double(height), scale});
  // representationFor only lends its result, so the reference that the plugin will release is
  // added here. The scale alone decides the choice.
  return live(picture) ? withReference(representationFor(picture, scale)) : nullptr;
}

// Serves both CopyOSHandle methods. The native image switch is tested on the picture that was
// asked, and nativeCGImage tests it again on the representation chosen. Type 0 makes a new CGImage
// for each call, type 5 answers an NSImage kept in the state of the representation, and other
// types give null.
void* handleOf(REALpicture picture, double scale, int64_t type) {
  if (!live(picture)) return nullptr;
  REALpicture source = representationFor(picture, scale);
  if (!pictureState(picture).hostHasNativeImage) return nullptr;
  if (type == 0) return nativeCGImage(source);
  if (type != 5) return nullptr;
  PictureState& s = pictureState(source);
  if (!s.nativeImage) {
    CGImageRef image = nativeCGImage(source);
    if (!image) return nullptr;
    NSBitmapImageRep* rep = NSBitmapImageRep::alloc()->initWithCGImage(image);
    // The bitmap representation keeps what it needs of the image, so the reference from
    // nativeCGImage is given up here, even when creating the representation failed.
    CGImageRelease(image);
    if (!rep) return nullptr;
    // The image is in points: the picture's own size.
    const PictureState& base = pictureState(picture);
    // A 16 by 16 picture with a 32 by 32 representation at scale 2 gives an image of 16 by 16
    // points that holds 32 by 32 pixels. Taking the size from the representation would draw it
    // twice as large.
    s.nativeImage = NSImage::alloc()->initWithSize(NSMakeSize(double(base.width), double(base.height)));
    if (s.nativeImage) s.nativeImage->addRepresentation(rep);
    // The image retains the representation it was given, so the reference from alloc is released
    // here.
    rep->release();
  }
  return s.nativeImage;
}

void* copyOSHandleSized(REALpicture picture, int64_t width, int64_t height, double scale, int64_t type) {
  noteCall("CopyOSHandle sized", picture, nullptr, {double(width), double(height), scale, double(type)});
  return handleOf(picture, scale, type);
}

void* copyOSHandle(REALpicture picture, int64_t type) {
  noteCall("CopyOSHandle", picture, nullptr, {double(type)});
  // Without a scale parameter the lookup uses 1, so a picture with representations at 1 and 2
  // answers with the one at 1.
  return handleOf(picture, 1, type);
}

void pictureConstructor(REALobject instance, int64_t width, int64_t height) {
  noteCall("Constructor", asPicture(instance), nullptr, {double(width), double(height)});
  PictureOptions options;
  options.width = width;
  options.height = height;
  // Pictures made through the constructor ask for an alpha channel, while newPictureEntry leaves
  // that option at its default.
  options.hasAlphaChannel = true;
  if (isPicture(instance)) setUpPicture(asPicture(instance), options);
}

// ---- methods of Graphics -------------------------------------------------------------------

REALpicture graphicsPicture(REALobject graphics) {
  // Lends the picture that graphicsOf stored, without adding a reference. A null graphics object
  // gives null, which the draw methods then turn away as not live.
  return graphics ? static_cast<REALpicture>(*firstDataWord(graphics)) : nullptr;
}

void drawPictureDouble(REALobject graphics, REALpicture source, double x, double y, double w, double h, double sx,
                       double sy, double sw, double sh) {
  REALpicture dest = graphicsPicture(graphics);
  noteCall("DrawPicture Double", dest, source, {x, y, w, h, sx, sy, sw, sh});
  if (live(dest) && live(source)) drawPicture(dest, source, x, y, w, h, sx, sy, sw, sh);
}

void drawPictureInteger(REALobject graphics, REALpicture source, int64_t x, int64_t y, int64_t w, int64_t h, int64_t sx,
                        int64_t sy, int64_t sw, int64_t sh) {
  REALpicture dest = graphicsPicture(graphics);
  noteCall("DrawPicture Integer", dest, source,
           {double(x), double(y), double(w), double(h), double(sx), double(sy), double(sw), double(sh)});
  // The whole numbers are widened to double so that both overloads draw through the same
  // drawPicture.
  if (live(dest) && live(source))
    drawPicture(dest, source, double(x), double(y), double(w), double(h), double(sx), double(sy), double(sw),
                double(sh));
}

}  // namespace

// Fills the tables that REALLoadObjectMethod searches. The text is the key, so its case and
// spacing matter, and setPictureMethodAvailable must be given the same text. The cast to void*
// drops the function's type, so the compiler cannot check that parameters agree with the
// signature; change both together.
void installPictureMethods() {
  HostClass* picture = pictureClass();
  picture->methodsBySignature["Mask(create As Boolean = True) As Picture"] = reinterpret_cast<void*>(maskGetter);
  picture->methodsBySignature["Mask(assigns newMask As Picture)"] = reinterpret_cast<void*>(maskSetter);
  picture->methodsBySignature["BestRepresentation(width As Integer, height As Integer, scale As Double) As Picture"] =
      reinterpret_cast<void*>(bestRepresentation);
  picture->methodsBySignature
      ["CopyOSHandle(width As Integer, height As Integer, scale As Double, type As Picture.HandleType) As Ptr"] =
      reinterpret_cast<void*>(copyOSHandleSized);
  picture->methodsBySignature["CopyOSHandle(type As Picture.HandleType) As Ptr"] =
      reinterpret_cast<void*>(copyOSHandle);
  picture->methodsBySignature["Constructor(width as integer, height as integer)"] =
      reinterpret_cast<void*>(pictureConstructor);
  HostClass* graphics = graphicsClass();
  graphics->methodsBySignature
      ["DrawPicture(Image as Picture, x as Double, y as Double, w as Double, h as Double, sx as Double = 0, sy as "
       "Double = 0, sw as Double = -10000, sh as Double = -10000)"] = reinterpret_cast<void*>(drawPictureDouble);
  graphics->methodsBySignature
      ["DrawPicture(Image as Picture, x as Integer, y as Integer, w as Integer, h as Integer, sx as Integer = 0, sy "
       "as Integer = 0, sw as Integer = -10000, sh as Integer = -10000)"] = reinterpret_cast<void*>(drawPictureInteger);
}

namespace {

// Moves the entry of that key from one map to the other, if it is there.
template <class Map>
void moveEntry(Map& from, Map& to, const std::string& key) {
  // A key that is not there is left alone, so switching a member off twice does no harm: the
  // second call finds nothing to move and the saved entry stays.
  auto found = from.find(key);
  if (found == from.end()) return;
  // Copied before the erase, which makes the iterator invalid.
  to[key] = found->second;
  from.erase(found);
}

void setAvailable(HostClass* cls, std::map<std::string, void*>& removed, const std::string& signature, bool available) {
  if (available) {
    moveEntry(removed, cls->methodsBySignature, signature);
  } else {
    moveEntry(cls->methodsBySignature, removed, signature);
  }
}

}  // namespace

QLX_HOST_ENTRY("REALLockPictureDescription", lockDescription);
QLX_HOST_ENTRY("unlockPictureDescription", unlockDescription);
QLX_HOST_ENTRY("REALPictureClearCache", clearCache);
QLX_HOST_ENTRY("pluginPictureGraphicsGetter", graphicsOf);
QLX_HOST_TYPED_ENTRY("newPicture", newPictureProc, newPictureEntry);
QLX_HOST_ENTRY("REALGetPictureMask", getMaskEntry);
QLX_HOST_ENTRY("REALCopyPictureCGImage", copyCGImageEntry);
QLX_HOST_TYPED_ENTRY("PluginPictureGetType", PluginPictureGetTypeProc, pictureType);

// Called at the start of the entries, mostly before their checks, so the log shows what the plugin
// asked for and not what it got.
void noteCall(const std::string& what, REALpicture picture, REALpicture other, std::vector<double> numbers) {
  calls.push_back(PictureCall{what, picture, other, std::move(numbers)});
}
void noteUnbalancedUnlock() { ++unbalancedUnlocks; }

// Answers the log itself, not a copy, so the caller can clear it between steps.
std::vector<PictureCall>& pictureCalls() { return calls; }

int countCalls(const std::string& what) {
  int n = 0;
  // The whole text must match: counting "lock" does not include "unlock".
  for (const PictureCall& c : calls) n += c.what == what;
  return n;
}

int unbalancedPictureUnlocks() { return unbalancedUnlocks; }

void setPictureMethodAvailable(const std::string& signature, bool available) {
  setAvailable(pictureClass(), removedPictureMethods, signature, available);
}

void setGraphicsMethodAvailable(const std::string& signature, bool available) {
  setAvailable(graphicsClass(), removedGraphicsMethods, signature, available);
}

// Stops new masks for both ways of asking, since both go through maskOf. A mask that a picture
// already has is still handed out.
void setMaskCreationFails(bool fails) { maskCreationFails = fails; }

// A property that is switched off leaves the class's table with its accessors and comes back with
// them. Values already in an object's property store are not touched.
void setPicturePropertyAvailable(const std::string& name, bool available) {
  HostClass* cls = pictureClass();
  if (available) {
    moveEntry(removedProperties, cls->properties, name);
  } else {
    moveEntry(cls->properties, removedProperties, name);
  }
}

}  // namespace simhost
