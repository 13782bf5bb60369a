// qlxhost: runs the plugin in the simulated host as the real host would, and shows what the
// program sees.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/Foundation.h"
#include "simhost/ClassListing.h"
#include "simhost/Host.h"

namespace {

void usage() { std::fprintf(stderr, "usage: qlxhost --plugin PATH [--host-version V]\n"); }

}  // namespace

int main(int argc, char** argv) {
  std::string plugin;
  simhost::HostConfig config;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--plugin") && i + 1 < argc) {
      plugin = argv[++i];
    } else if (!std::strcmp(argv[i], "--host-version") && i + 1 < argc) {
      config.version = std::stod(argv[++i]);
    } else {
      usage();
      return 2;
    }
  }
  if (plugin.empty()) {
    usage();
    return 2;
  }
  NSAutoreleasePoolScope pool;
  simhost::Host& host = simhost::Host::shared();
  try {
    host.load(plugin, config);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "qlxhost: %s\n", e.what());
    return 1;
  }
  std::printf("host version %.2f; class-definition versions registered:", host.version());
  for (uint32_t v : host.registeredVersions()) std::printf(" %u", v);
  std::printf("\n");
  for (const auto& info : host.registeredClasses()) std::printf("%s", simhost::describeClass(*info).c_str());
  return host.registeredClasses().empty() ? 1 : 0;
}
