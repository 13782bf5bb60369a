// Fixture for the tests of the plugin frame's internal units (strings, wrappers, exceptions):
// the plugin's objects are linked into the test and started in the simulated host, so the
// units are called directly while every host call goes through the host's entries.
#pragma once

#include <string>
#include <vector>

#include "plugin/PluginMain.h"
#include "simhost/HostString.h"
#include "simhost/siblings/Siblings.h"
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

  // The one host exception raised since the last take (an empty one, and a failure, if there
  // was not exactly one).
  simhost::RaisedException raisedOnce() {
    std::vector<simhost::RaisedException> raised = host().takeExceptions();
    EXPECT_EQ(raised.size(), 1u) << "host exceptions raised";
    return raised.size() == 1 ? raised.front() : simhost::RaisedException();
  }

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

// Every sibling plugin loaded before the plugin starts, as a host that loads all its plugins at
// launch.
class SiblingsLoadedFrameTest : public FrameTest {
 protected:
  simhost::HostConfig hostConfig() const override {
    simhost::HostConfig config;
    config.beforeLoad = [] { simhost::loadSiblings(simhost::SiblingPlugins::everything()); };
    return config;
  }
};
