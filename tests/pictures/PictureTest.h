// Fixture for the picture tests: the plugin's objects linked into the test and started in the
// simulated host with the host version and application kind a suite asks for (one process per
// test, since both are read once per process), plus small helpers for pictures.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "hostapi/EntryPoints.h"
#include "picture/PictureHelpers.h"
#include "plugin/PluginMain.h"
#include "simhost/pictures/Pictures.h"
#include "tests/support/HostTest.h"

namespace simhost {
inline void PrintTo(const RGBA& c, std::ostream* out) {
  *out << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}
}  // namespace simhost

// A distinct opaque colour for every pixel, and a picture painted with them.
inline simhost::RGBA distinctColour(int64_t x, int64_t y) {
  return simhost::RGBA{uint8_t(40 * x + 10), uint8_t(30 * y + 5), uint8_t(7 * (x + y) + 3), 255};
}
inline void paintDistinct(REALpicture p) {
  const simhost::PictureState& s = simhost::pictureState(p);
  for (int64_t y = 0; y < s.height; ++y)
    for (int64_t x = 0; x < s.width; ++x) simhost::setPixel(p, x, y, distinctColour(x, y));
}

// A desktop picture: a Core Graphics bitmap context of that layout (row length 0: the context's
// own).
inline simhost::Value desktopPicture(CGBitmapInfo info, size_t bitsPerComponent = 8, size_t bytesPerRow = 0,
                                     int64_t w = 3, int64_t h = 2) {
  simhost::PictureOptions options;
  options.width = w;
  options.height = h;
  options.form = simhost::NativeForm::CGContext;
  options.bitmapInfo = info;
  options.bitsPerComponent = bitsPerComponent;
  options.bytesPerRow = bytesPerRow;
  return simhost::newPicture(options);
}

class PictureTest : public HostTest {
 protected:
  virtual double hostVersion() const { return 2021.0; }
  virtual simhost::ApplicationKind kind() const { return simhost::ApplicationKind::Desktop; }
  virtual std::vector<std::string> missingEntries() const { return {}; }

  REALPluginMainProc linkedPlugin() const override { return REALPluginMain; }
  simhost::HostConfig hostConfig() const override {
    simhost::HostConfig config;
    config.version = hostVersion();
    config.missingEntries = missingEntries();
    const simhost::ApplicationKind k = kind();
    config.beforeLoad = [k] { simhost::setApplicationKind(k); };
    return config;
  }
  void SetUp() override {
    HostTest::SetUp();
    simhost::pictureCalls().clear();
  }

  static simhost::Value picture(int64_t width, int64_t height, bool alpha = false,
                                simhost::NativeForm form = simhost::NativeForm::ByApplication) {
    simhost::PictureOptions options;
    options.width = width;
    options.height = height;
    options.hasAlphaChannel = alpha;
    options.form = form;
    return simhost::newPicture(options);
  }
  // An image set (or another type) of that size, with representations at scales 1, 2 and 4.
  static simhost::Value typedPicture(int64_t width, int64_t height, int64_t type) {
    simhost::PictureOptions options;
    options.width = width;
    options.height = height;
    options.type = type;
    return simhost::newPicture(options);
  }
  static REALpicture handle(const simhost::Value& v) { return simhost::pictureHandle(v); }
  static simhost::PictureState& state(const simhost::Value& v) { return simhost::pictureState(v); }

  // Debug logging on, and the line that says so forgotten.
  void debugOn() {
    setDebugging(true);
    log().clear();
  }
  // Debug lines without the prefix.
  std::vector<std::string> debugText() const {
    std::vector<std::string> out;
    for (const std::string& line : debugLines()) out.push_back(line.substr(std::string("QLX Debug: ").size()));
    return out;
  }
  bool logged(const std::string& text) const {
    for (const std::string& line : log_()) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }
  // How often a description of that kind was asked for.
  static int locksAsked(uint32_t kind) {
    int n = 0;
    for (const simhost::PictureCall& c : simhost::pictureCalls()) n += c.what == "lock" && c.numbers[0] == double(kind);
    return n;
  }
  // The names of the picture calls, in order, filtered to those given.
  static std::vector<std::string> callNames(const std::vector<std::string>& only) {
    std::vector<std::string> out;
    for (const simhost::PictureCall& c : simhost::pictureCalls()) {
      for (const std::string& name : only) {
        if (c.what == name) out.push_back(c.what);
      }
    }
    return out;
  }

 private:
  const std::vector<std::string>& log_() const { return const_cast<PictureTest*>(this)->log(); }
};
