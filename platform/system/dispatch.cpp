// The stand-in's global concurrent queues: one pool of threads, made on first use and sized by
// the processors the process may run on, shared by every quality-of-service class as the real
// OS shares its threads. dispatch_apply_f hands out iterations one at a time from a counter to
// the calling thread and the pool's threads, and returns when the last has run. An apply that
// starts while another runs (from another thread, or from inside an iteration) runs its
// iterations on its own calling thread: the pool serves one apply at a time, and nothing waits
// for a pool that waits for it.
#include <dispatch/dispatch.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <iterator>
#include <mutex>
#include <thread>

#include "platform/system/DispatchPool.h"

namespace {

using Work = void (*)(void*, size_t);

class Pool {
 public:
  // Made once and never destroyed: its threads wait on it until the process ends.
  static Pool& shared() {
    static Pool* pool = new Pool(processorsAvailable() - 1);
    return *pool;
  }

  size_t threads() const { return threads_; }

  size_t setWidth(size_t width) {
    std::lock_guard<std::mutex> lock(mutex_);
    width_ = std::clamp<size_t>(width, 1, threads_ + 1);
    return width_;
  }

  void apply(size_t iterations, void* context, Work work) {
    std::unique_lock<std::mutex> alone(applying_, std::try_to_lock);
    if (!alone.owns_lock() || iterations == 1 || threads_ == 0) {
      for (size_t i = 0; i < iterations; ++i) work(context, i);
      return;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    iterations_ = iterations;
    context_ = context;
    work_ = work;
    next_.store(0, std::memory_order_relaxed);
    finished_ = 0;
    helpers_ = std::min(width_ - 1, iterations - 1);
    ++generation_;
    lock.unlock();
    wake_.notify_all();
    const size_t ran = runIterations();
    lock.lock();
    finished_ += ran;
    done_.wait(lock, [&] { return finished_ == iterations_ && inside_ == 0; });
    // No thread may join a finished apply: the next one reuses these fields.
    helpers_ = 0;
  }

 private:
  explicit Pool(size_t threads) : threads_(threads), width_(threads + 1) {
    for (size_t i = 0; i < threads_; ++i) std::thread([this, i] { serve(i); }).detach();
  }

  static size_t processorsAvailable() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return std::max(1, CPU_COUNT(&set));
  }

  // Iterations taken from the counter until none is left; answers how many ran here.
  size_t runIterations() {
    size_t ran = 0;
    for (size_t i; (i = next_.fetch_add(1, std::memory_order_relaxed)) < iterations_; ++ran) work_(context_, i);
    return ran;
  }

  // Thread `index` helps each apply that has room for it, once.
  void serve(size_t index) {
    uint64_t served = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return generation_ != served && index < helpers_; });
      served = generation_;
      ++inside_;
      lock.unlock();
      const size_t ran = runIterations();
      lock.lock();
      finished_ += ran;
      --inside_;
      if (finished_ == iterations_ && inside_ == 0) done_.notify_one();
    }
  }

  const size_t threads_;
  std::mutex applying_;
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  // Guarded by mutex_, except that the iterations' fields are read without it while an apply
  // runs, after the generation that published them was seen.
  size_t width_;
  uint64_t generation_ = 0;
  size_t helpers_ = 0, inside_ = 0, finished_ = 0;
  size_t iterations_ = 0;
  void* context_ = nullptr;
  Work work_ = nullptr;
  std::atomic<size_t> next_{0};
};

// One queue object per class, all served by the one pool.
dispatch_queue_global_s kQueues[6];
constexpr qos_class_t kClasses[6] = {QOS_CLASS_USER_INTERACTIVE, QOS_CLASS_USER_INITIATED, QOS_CLASS_DEFAULT,
                                     QOS_CLASS_UTILITY,          QOS_CLASS_BACKGROUND,     QOS_CLASS_UNSPECIFIED};

}  // namespace

extern "C" dispatch_queue_global_t dispatch_get_global_queue(intptr_t identifier, uintptr_t flags) {
  if (flags != 0) return nullptr;
  for (size_t i = 0; i < std::size(kClasses); ++i) {
    if (identifier == static_cast<intptr_t>(kClasses[i])) return &kQueues[i];
  }
  return nullptr;
}

extern "C" void dispatch_apply_f(size_t iterations, dispatch_queue_t, void* context, void (*work)(void*, size_t)) {
  if (iterations == 0) return;
  Pool::shared().apply(iterations, context, work);
}

size_t qlx_dispatchPoolThreads() { return Pool::shared().threads(); }
size_t qlx_dispatchSetWidth(size_t threads) { return Pool::shared().setWidth(threads); }
