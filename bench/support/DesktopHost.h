// Starts the plugin's objects, linked into a benchmark program, in the simulated host as a
// desktop application of a current host, with the debug log's lines thrown away.
#pragma once

#include <string>

#include "platform/testing/LogCapture.h"
#include "plugin/PluginMain.h"
#include "simhost/Host.h"
#include "simhost/pictures/Pictures.h"

inline void AttachPluginToDesktopHost() {
  platform_testing::setLogCapture([](const std::string&) {});
  simhost::HostConfig config;
  config.version = 2021.0;
  config.beforeLoad = [] { simhost::setApplicationKind(simhost::ApplicationKind::Desktop); };
  simhost::Host::shared().attach(REALPluginMain, config);
}
