// The stand-in's dispatch queues: the global queue of each class, and dispatch_apply_f running
// every iteration once, over the calling thread and the pool's threads as far as the width
// allows, returning only when all have run; an apply inside an iteration or beside another runs
// on its own thread. Waits are on conditions: a wait that ends unmet, after a minute, fails.
#include <dispatch/dispatch.h>
#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "platform/testing/DispatchControl.h"

namespace {

dispatch_queue_global_t interactive() { return dispatch_get_global_queue(QOS_CLASS_USER_INTERACTIVE, 0); }

// Which thread ran each iteration, and how often it ran.
struct Runs {
  std::mutex mutex;
  std::vector<int> count;
  std::set<std::thread::id> threads;
  explicit Runs(size_t iterations) : count(iterations) {}
  static void record(void* context, size_t i) {
    auto& runs = *static_cast<Runs*>(context);
    std::lock_guard<std::mutex> lock(runs.mutex);
    ++runs.count.at(i);
    runs.threads.insert(std::this_thread::get_id());
  }
  bool eachOnce() const {
    for (int n : count) {
      if (n != 1) return false;
    }
    return true;
  }
};

// Restores every thread to the applies after a test that narrowed them.
class Dispatch : public ::testing::Test {
 protected:
  void TearDown() override { platform_testing::setDispatchWidth(SIZE_MAX); }
};

TEST_F(Dispatch, EachClassHasAGlobalQueueAndOtherRequestsNone) {
  for (qos_class_t c : {QOS_CLASS_USER_INTERACTIVE, QOS_CLASS_USER_INITIATED, QOS_CLASS_DEFAULT, QOS_CLASS_UTILITY,
                        QOS_CLASS_BACKGROUND, QOS_CLASS_UNSPECIFIED}) {
    EXPECT_NE(dispatch_get_global_queue(c, 0), nullptr) << c;
    EXPECT_EQ(dispatch_get_global_queue(c, 0), dispatch_get_global_queue(c, 0)) << c;
    EXPECT_EQ(dispatch_get_global_queue(c, 1), nullptr) << c << ": flags are reserved";
  }
  EXPECT_NE(dispatch_get_global_queue(QOS_CLASS_USER_INTERACTIVE, 0), dispatch_get_global_queue(QOS_CLASS_UTILITY, 0));
  EXPECT_EQ(dispatch_get_global_queue(0x22, 0), nullptr);
}

// The pool is one thread short of the processors this process may run on: the calling thread
// is the last.
TEST_F(Dispatch, ThePoolIsSizedByTheProcessorsTheProcessMayRunOn) {
  cpu_set_t set;
  ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
  EXPECT_EQ(platform_testing::dispatchPoolThreads() + 1, static_cast<size_t>(CPU_COUNT(&set)));
  EXPECT_EQ(platform_testing::setDispatchWidth(SIZE_MAX), platform_testing::dispatchPoolThreads() + 1);
  EXPECT_EQ(platform_testing::setDispatchWidth(0), 1u) << "the calling thread always runs";
}

// Every iteration once and the call returns after the last, at every width; never more
// threads than the width, and at width 1 the calling thread alone.
TEST_F(Dispatch, EveryIterationRunsOnceOnAtMostTheWidthsThreads) {
  for (size_t width : {size_t{1}, size_t{2}, size_t{4}, SIZE_MAX}) {
    const size_t inForce = platform_testing::setDispatchWidth(width);
    for (size_t iterations : {size_t{0}, size_t{1}, size_t{2}, size_t{7}, size_t{1000}}) {
      Runs runs(iterations);
      dispatch_apply_f(iterations, interactive(), &runs, Runs::record);
      EXPECT_TRUE(runs.eachOnce()) << iterations << " iterations at width " << width;
      EXPECT_LE(runs.threads.size(), inForce) << iterations << " iterations at width " << width;
      if (inForce == 1 && iterations > 0) {
        EXPECT_EQ(runs.threads, std::set<std::thread::id>{std::this_thread::get_id()});
      }
    }
  }
}

// Iterations that wait for each other finish only when they run at once: as many as the width,
// each on a thread of its own.
struct Rendezvous {
  std::mutex mutex;
  std::condition_variable arrived;
  size_t waiting = 0, expected;
  bool met = true;
  explicit Rendezvous(size_t n) : expected(n) {}
  static void meet(void* context, size_t) {
    auto& r = *static_cast<Rendezvous*>(context);
    std::unique_lock<std::mutex> lock(r.mutex);
    ++r.waiting;
    r.arrived.notify_all();
    if (!r.arrived.wait_for(lock, std::chrono::minutes(1), [&] { return r.waiting >= r.expected; })) r.met = false;
  }
};

TEST_F(Dispatch, IterationsRunAtOnceOnAsManyThreadsAsTheWidth) {
  const size_t threads = platform_testing::dispatchPoolThreads() + 1;
  if (threads < 2) GTEST_SKIP() << "one processor: the calling thread runs every iteration";
  for (size_t width : {size_t{2}, threads}) {
    platform_testing::setDispatchWidth(width);
    Rendezvous r(width);
    dispatch_apply_f(width, interactive(), &r, Rendezvous::meet);
    EXPECT_TRUE(r.met) << width << " iterations did not run at once at width " << width;
  }
}

// An apply from inside an iteration, and applies from two threads at a time, run every one of
// their iterations once.
struct Nested {
  std::atomic<int> inner{0};
  static void outer(void* context, size_t) {
    auto& n = *static_cast<Nested*>(context);
    Runs runs(5);
    dispatch_apply_f(5, interactive(), &runs, Runs::record);
    if (runs.eachOnce()) ++n.inner;
  }
};

TEST_F(Dispatch, NestedAndSimultaneousAppliesRunEveryIteration) {
  Nested nested;
  dispatch_apply_f(16, interactive(), &nested, Nested::outer);
  EXPECT_EQ(nested.inner.load(), 16);

  Runs first(500), second(500);
  std::thread other([&] { dispatch_apply_f(500, interactive(), &second, Runs::record); });
  dispatch_apply_f(500, interactive(), &first, Runs::record);
  other.join();
  EXPECT_TRUE(first.eachOnce());
  EXPECT_TRUE(second.eachOnce());
}

}  // namespace
