/*
 * Carries out the steps that make, paint and mask pictures. A new picture, blank or read from a
 * PNG file, is stored in Objects under its name. A paint step is first turned into a Paint, which
 * goes onto a picture at once, or through Handlers::addDraw to an overlay, where it is painted at
 * each Draw event. Arguments are mostly read by position with no count check, so a step must
 * arrive with those its verb needs.
 */
#include "tools/scenario/Pictures.h"

#include <cmath>
#include <map>
#include <new>

#include "simhost/HostObject.h"
#include "simhost/pictures/Pictures.h"
#include "tools/scenario/PngFile.h"

namespace scenario {

using simhost::Value;

namespace {

// The widest and highest picture a scenario makes, from a file or not.
constexpr int kLargestPicture = 4096;

}  // namespace

void Pictures::stepPicture(const Step& s) {
  const std::string& name = s.args[0].text;
  names_.requireNew(name);
  plugin_.ensureLoaded();
  static const std::map<std::string, simhost::NativeForm> forms = {{"cg", simhost::NativeForm::CGContext},
                                                                   {"gd", simhost::NativeForm::GDTrueColor},
                                                                   {"palette", simhost::NativeForm::GDPalette}};
  simhost::PictureOptions options;
  bool fromFile = s.args[1].kind == Token::Kind::Word;
  if (fromFile && s.args[1].text != "file") context_.fail("picture takes WIDTH HEIGHT or file \"FILE.png\"");
  // Both forms fill places 1 and 2, with a width and height or with file and its path, so options
  // start at 3. When several forms are named, the last one wins.
  for (size_t i = 3; i < s.args.size(); ++i) {
    const std::string& word = s.args[i].text;
    // Alpha and immutable apply to blank pictures only; after a file they fall through to the
    // failure below.
    if (word == "alpha" && !fromFile) {
      options.hasAlphaChannel = true;
    } else if (word == "immutable" && !fromFile) {
      options.type = simhost::kImmutableBitmap;
    } else if (forms.count(word)) {
      options.form = forms.at(word);
    } else {
      context_.fail("a picture's option is alpha, immutable, cg, gd or palette, not " + word);
    }
  }
  if (fromFile) {
    const std::string path = context_.readablePath(s.args[2].text);
    std::string error;
    GDImage image = readPNG({path, "a picture", kLargestPicture}, error);
    if (!image) context_.fail(error);
    // Put together before the load, so no long text has to be built once memory has run out.
    const std::string outOfMemory =
        "the picture does not load: " + path + " (" + std::to_string(gdImageSX(image.get())) + " x " +
        std::to_string(gdImageSY(image.get())) + "): out of memory for the host's picture of it";
    Value loaded;
    try {
      loaded = simhost::pictureOfGDImage(image.get(), options.form);
    } catch (const std::bad_alloc&) {
      context_.fail(outOfMemory);
    }
    // Running out of memory shows in two ways, as bad_alloc or as a nil picture, and both fail
    // with the same message.
    if (loaded.isNil()) context_.fail(outOfMemory);
    objects_.addPicture(name, loaded);
    return;
  }
  options.width = s.args[1].integer;
  options.height = s.args[2].integer;
  // Checked before the host is asked for memory: 1 and 4096 pass, 0 and 4097 fail. The file form
  // hands the same limit to readPNG.
  if (options.width < 1 || options.height < 1 || options.width > kLargestPicture || options.height > kLargestPicture)
    context_.fail("a picture is 1 to " + std::to_string(kLargestPicture) + " pixels wide and high");
  Value made = simhost::newPicture(options);
  if (made.isNil()) context_.fail("the host made no picture");
  objects_.addPicture(name, made);
}

void Pictures::stepPaint(const Step& s) {
  // Read before the target is looked at, so a wrong colour or size fails the step whatever the
  // name stands for.
  Paint paint = paintFromStep(s);
  const std::string& name = s.args[0].text;
  if (objects_.hasPicture(name) && paint.shape == Paint::Shape::Picture)
    context_.fail("draw paints into an overlay's Draw event, and " + name +
                  " is a picture (paint it with fill, rect, circle or gradient)");
  if (objects_.hasPicture(name)) {
    // A picture is changed here and now, so steps that follow see the result.
    paintPicture(objects_.picture(name), paint);
    return;
  }
  // The Draw event hands over its contexts wrapped by the sibling plugins' classes; without
  // them it gets nil, and nothing would be painted.
  if (objects_.hasOverlay(name)) objects_.overlay(name);
  plugin_.ensureLoaded();
  if (!simhost::ClassRegistry::shared().find("CGContextQLX"))
    context_.fail(s.verb + " on an overlay paints in its Draw event, which gets its context as a CGContextQLX: " +
                  "load the sibling plugins first (siblings all)");
  // A name no step has made yet gets this far too; addDraw then keeps the paint until new makes
  // the overlay.
  handlers_.addDraw(name, paint);
}

// Argument 0 is the target, so a shape's numbers start at 1 and its colour comes after them. A
// verb other than the four tested is taken as a gradient, so callers must pass no others.
Paint Pictures::paintFromStep(const Step& s) const {
  Paint paint;
  const auto& a = s.args;
  if (s.verb == "fill") {
    paint.shape = Paint::Shape::Fill;
    paint.colour = context_.colour(a, 1);
  } else if (s.verb == "rect") {
    paint.shape = Paint::Shape::Rect;
    paint.numbers = {double(a[1].integer), double(a[2].integer), double(a[3].integer), double(a[4].integer)};
    paint.colour = context_.colour(a, 5);
  } else if (s.verb == "circle") {
    paint.shape = Paint::Shape::Circle;
    paint.numbers = {double(a[1].integer), double(a[2].integer), double(a[3].integer)};
    paint.colour = context_.colour(a, 4);
  } else if (s.verb == "draw") {
    paint.shape = Paint::Shape::Picture;
    paint.picture = objects_.picture(a[1].text);
    // The host hands out a Core Graphics image of a picture only in a desktop application's form.
    if (!simhost::pictureState(paint.picture).context)
      context_.fail("draw takes a desktop application's picture (cg): the host gives no Core Graphics image of " +
                    a[1].text);
    // The position may be left out in part: with only 10 given, the picture is drawn at 10, 0.
    paint.numbers = {a.size() > 2 ? double(a[2].integer) : 0, a.size() > 3 ? double(a[3].integer) : 0};
  } else {
    paint.shape = Paint::Shape::Gradient;
    // Arguments 1 to 3 are the first colour, 4 to 6 the last, and 7, if there, the direction. Each
    // colour gets a slice of its own, so it can't read into what follows it.
    paint.colour = context_.colour(std::vector<Token>(a.begin() + 1, a.begin() + 4), 0);
    paint.second = context_.colour(std::vector<Token>(a.begin() + 4, a.begin() + 7), 0);
    if (a.size() == 8 && a[7].text != "down" && a[7].text != "across")
      context_.fail("a gradient runs down or across, not " + a[7].text);
    // With no direction given the gradient runs down.
    paint.across = a.size() == 8 && a[7].text == "across";
  }
  // The bound holds on both sides of zero: -100000 passes and 100001 fails. Fill and gradient have
  // no numbers, so nothing is checked for them.
  for (double n : paint.numbers)
    if (std::fabs(n) > 100000) context_.fail("a position or size is at most 100000 points");
  return paint;
}

void Pictures::stepMask(const Step& s) {
  // Both names must be pictures, or the step fails. The reference stays good during the second
  // lookup, which adds nothing to the map.
  Value& target = objects_.picture(s.args[0].text);
  simhost::setMask(simhost::pictureHandle(target), objects_.picture(s.args[1].text));
}

}  // namespace scenario
