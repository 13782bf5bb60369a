// qlxhost: runs the plugin in the simulated host as the real host would, and shows what the
// program sees: the class as the host registered it and, on request, the screen with an open
// overlay.
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#include "platform/Foundation.h"
#include "platform/appkit/WindowServer.h"
#include "simhost/ClassListing.h"
#include "simhost/Host.h"

namespace {

struct Options {
  std::string plugin;
  std::string screenPath;
  simhost::HostConfig config;
};

void usage() { std::fprintf(stderr, "usage: qlxhost --plugin PATH [--host-version V] [--screen PNG]\n"); }

bool parse(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    bool hasValue = i + 1 < argc;
    if (!std::strcmp(argv[i], "--plugin") && hasValue) {
      options.plugin = argv[++i];
    } else if (!std::strcmp(argv[i], "--screen") && hasValue) {
      options.screenPath = argv[++i];
    } else if (!std::strcmp(argv[i], "--host-version") && hasValue) {
      size_t used = 0;
      std::string text = argv[++i];
      try {
        options.config.version = std::stod(text, &used);
      } catch (const std::logic_error&) {
        used = 0;
      }
      if (used == 0 || used != text.size()) {
        std::fprintf(stderr, "qlxhost: not a host version: %s\n", text.c_str());
        return false;
      }
    } else {
      return false;
    }
  }
  return !options.plugin.empty();
}

void printClasses(simhost::Host& host) {
  std::printf("host version %.2f; class-definition versions registered:", host.version());
  for (uint32_t v : host.registeredVersions()) std::printf(" %u", v);
  std::printf("\n");
  for (const auto& info : host.registeredClasses()) std::printf("%s", simhost::describeClass(*info).c_str());
}

// Opens an overlay as a program does, shows it and writes the composited screen.
bool writeScreenWithOverlay(simhost::Host& host, const std::string& path) {
  using simhost::Value;
  Value overlay = host.newInstance("OverlayQLX");
  host.call(overlay, "Constructor", {Value(100), Value(50), Value(300), Value(200), Value(0), Value(0), Value(0)});
  host.call(overlay, "Show");
  for (const simhost::RaisedException& e : host.takeExceptions()) {
    std::fprintf(stderr, "qlxhost: the overlay raised %s: %s\n", e.className.c_str(), e.message.c_str());
  }
  bool written = WindowServer::shared().writeScreenPNG(path);
  host.call(overlay, "Close");
  if (written) {
    std::printf("screen written to %s\n", path.c_str());
  } else {
    std::fprintf(stderr, "qlxhost: cannot write %s\n", path.c_str());
  }
  return written;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parse(argc, argv, options)) {
    usage();
    return 2;
  }
  NSAutoreleasePoolScope pool;
  simhost::Host& host = simhost::Host::shared();
  try {
    host.load(options.plugin, options.config);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "qlxhost: %s\n", e.what());
    return 1;
  }
  printClasses(host);
  if (host.registeredClasses().empty()) return 1;
  if (!options.screenPath.empty() && !writeScreenWithOverlay(host, options.screenPath)) return 1;
  return 0;
}
