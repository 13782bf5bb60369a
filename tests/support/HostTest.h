// Fixture for tests that run the plugin in the simulated host: loads the plugin once per process
// with the configuration the suite asks for, keeps an autorelease pool around each test,
// captures NSLog lines, and expects the reference ledger to balance at the end.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/Foundation.h"
#include "platform/testing/LogCapture.h"
#include "simhost/Entries.h"
#include "simhost/Host.h"
#include "simhost/Ledger.h"

class HostTest : public ::testing::Test {
 protected:
  // Suites override this to run under another host.
  virtual simhost::HostConfig hostConfig() const { return {}; }
  // Suites that link the plugin's objects hand their REALPluginMain here instead of loading
  // the library.
  virtual REALPluginMainProc linkedPlugin() const { return nullptr; }

  void SetUp() override {
    simhost::Host& h = simhost::Host::shared();
    if (h.loaded()) {
      GTEST_SKIP() << "the plugin is loaded once per process: run each test in its own process (ctest does)";
    }
    platform_testing::setLogCapture([this](const std::string& line) { log_.push_back(line); });
    pool_ = NSAutoreleasePool::alloc()->init();
    if (REALPluginMainProc main = linkedPlugin()) {
      h.attach(main, hostConfig());
    } else {
      const char* path = std::getenv("QLX_PLUGIN_PATH");
      ASSERT_NE(path, nullptr) << "QLX_PLUGIN_PATH names the plugin library";
      h.load(path, hostConfig());
    }
    log_.clear();
    start_ = simhost::Ledger::now();
    checkLedger_ = true;
  }

  void TearDown() override {
    if (checkLedger_) {
      host().takeExceptions();
      pool_->release();
      pool_ = nullptr;
      simhost::LedgerCounts end = simhost::Ledger::now();
      end.platformObjects += 1;  // the pool was alive at the start
      EXPECT_EQ(simhost::Ledger::difference(start_, end), "") << "the reference ledger does not balance";
    }
    // Also after a failed set-up: the capture refers to this fixture, which is about to go.
    platform_testing::setLogCapture(nullptr);
  }

  simhost::Host& host() { return simhost::Host::shared(); }
  simhost::Entries& entries() { return simhost::Entries::shared(); }
  std::vector<std::string>& log() { return log_; }
  // Lines that the plugin's debug log wrote.
  std::vector<std::string> debugLines() const {
    std::vector<std::string> out;
    for (const std::string& line : log_) {
      if (line.rfind("QLX Debug: ", 0) == 0) out.push_back(line);
    }
    return out;
  }
  void setDebugging(bool on) { host().setShared("OverlayQLX", "Debugging", simhost::Value::Bool(on)); }

 private:
  NSAutoreleasePool* pool_ = nullptr;
  simhost::LedgerCounts start_;
  bool checkLedger_ = false;
  std::vector<std::string> log_;
};
