// Cuts a rectangle out of a PNG file into another: the help's picture of an overlay is the part
// of the default scenario's screen around the overlay, at its size (a page shows it unscaled).
//   png_crop IN OUT X Y WIDTH HEIGHT   (X, Y from the top left; the rectangle must lie inside)
#include <gd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using Image = std::unique_ptr<gdImage, decltype(&gdImageDestroy)>;

Image load(const char* path) {
  FILE* file = std::fopen(path, "rb");
  if (!file) return Image(nullptr, gdImageDestroy);
  Image image(gdImageCreateFromPng(file), gdImageDestroy);
  std::fclose(file);
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7) {
    std::fprintf(stderr, "usage: png_crop IN OUT X Y WIDTH HEIGHT\n");
    return 2;
  }
  Image in = load(argv[1]);
  if (!in) {
    std::fprintf(stderr, "png_crop: %s: not a PNG file that loads\n", argv[1]);
    return 1;
  }
  gdRect rect{std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6])};
  if (rect.x < 0 || rect.y < 0 || rect.width <= 0 || rect.height <= 0 ||
      rect.x + rect.width > gdImageSX(in.get()) || rect.y + rect.height > gdImageSY(in.get())) {
    std::fprintf(stderr, "png_crop: %d,%d %dx%d does not lie inside %s (%dx%d)\n", rect.x, rect.y, rect.width,
                 rect.height, argv[1], gdImageSX(in.get()), gdImageSY(in.get()));
    return 1;
  }
  Image out(gdImageCrop(in.get(), &rect), gdImageDestroy);
  FILE* file = out ? std::fopen(argv[2], "wb") : nullptr;
  if (!file) {
    std::fprintf(stderr, "png_crop: cannot write %s\n", argv[2]);
    return 1;
  }
  gdImagePng(out.get(), file);
  return std::fclose(file) == 0 ? 0 : 1;
}
