// Checks pixels of PNG files against a list: each line "FILE X Y R G B TOLERANCE what", X and Y
// from the top left, colours straight (as PNG stores them), each channel within the tolerance;
// "#" starts a comment. Prints every pixel that is off and exits 1 if any is, or if a file does
// not load or a line cannot be read.
#include <gd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

namespace {

using Image = std::unique_ptr<gdImage, decltype(&gdImageDestroy)>;

gdImagePtr load(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return nullptr;
  gdImagePtr image = gdImageCreateFromPng(file);
  std::fclose(file);
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: png_pixels LIST\n");
    return 2;
  }
  std::ifstream list(argv[1]);
  if (!list) {
    std::fprintf(stderr, "png_pixels: cannot read %s\n", argv[1]);
    return 1;
  }
  std::map<std::string, Image> images;
  std::string line;
  int number = 0, checked = 0, failed = 0;
  while (std::getline(list, line)) {
    ++number;
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string file, what;
    int x, y, r, g, b, tolerance;
    if (!(words >> file >> x >> y >> r >> g >> b >> tolerance)) {
      std::fprintf(stderr, "%s:%d: not FILE X Y R G B TOLERANCE what\n", argv[1], number);
      return 1;
    }
    std::getline(words, what);
    if (!images.count(file)) images.emplace(file, Image(load(file), gdImageDestroy));
    gdImagePtr image = images.at(file).get();
    if (!image) {
      std::fprintf(stderr, "%s:%d: %s does not load\n", argv[1], number, file.c_str());
      return 1;
    }
    int c = gdImageGetTrueColorPixel(image, x, y);
    int got[3] = {gdTrueColorGetRed(c), gdTrueColorGetGreen(c), gdTrueColorGetBlue(c)}, want[3] = {r, g, b};
    ++checked;
    for (int i = 0; i < 3; ++i) {
      if (std::abs(got[i] - want[i]) > tolerance) {
        std::printf("%s:%d: %s at %d, %d is %d %d %d, not %d %d %d (within %d):%s\n", argv[1], number, file.c_str(), x,
                    y, got[0], got[1], got[2], r, g, b, tolerance, what.c_str());
        ++failed;
        break;
      }
    }
  }
  std::printf("png_pixels: %d pixels checked, %d off\n", checked, failed);
  return failed || !checked ? 1 : 0;
}
