// Fixture for the tests of the plugin frame's internal units (strings, wrappers, exceptions):
// the plugin's objects are linked into the test and started in the simulated host, so the
// units are called directly while every host call goes through the host's entries.
#pragma once

#include <string>

#include "host/PluginMain.h"
#include "simhost/HostString.h"
#include "tests/support/HostTest.h"

class FrameTest : public HostTest {
 protected:
  REALPluginMainProc linkedPlugin() const override { return REALPluginMain; }

  // A host string as the program hands one in; the Value owns its reference.
  static simhost::Value hostString(const std::string& bytes, uint32_t encoding) {
    return simhost::Value::adoptString(simhost::newHostString(bytes.data(), bytes.size(), encoding));
  }
  static std::string bytesOf(REALstring s) { return simhost::stringBytes(s); }
  static uint32_t encodingOf(REALstring s) { return simhost::stringEncoding(s); }

  // Turns the debug log on and forgets the line that announces it.
  void startDebugLog() {
    setDebugging(true);
    log().clear();
  }
};

// A host older than 2012.0: strings are built without an encoding and labelled afterwards.
class OlderHostFrameTest : public FrameTest {
 protected:
  simhost::HostConfig hostConfig() const override {
    simhost::HostConfig config;
    config.version = 2011.04;
    return config;
  }
};
