// Fixture for tests of the platform layer alone: an autorelease pool around each test, and the
// count of live platform objects equal at the end to what it was at the start.
#pragma once

#include <gtest/gtest.h>

#include "platform/Foundation.h"
#include "platform/testing/Counters.h"

class PlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pool_ = NSAutoreleasePool::alloc()->init();
    liveAtStart_ = platform_testing::liveObjectCount();
  }
  void TearDown() override {
    pool_->release();
    pool_ = nullptr;
    // The pool itself was alive at the start.
    EXPECT_EQ(platform_testing::liveObjectCount() + 1, liveAtStart_) << "platform objects leaked or over-released";
  }

 private:
  NSAutoreleasePool* pool_ = nullptr;
  NSUInteger liveAtStart_ = 0;
};
