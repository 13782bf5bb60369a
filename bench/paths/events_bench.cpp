// A mouse-moved event from the window server to the program's handler, against the bare call of
// that handler, with every heap allocation made on the way counted; and an entry of the host
// called through the plugin's cached wrapper, against a call of the resolved function itself.
#include <malloc.h>

#include <atomic>
#include <cstdlib>

#include "bench/paths/PathsBench.h"
#include "cocoa/OverlayNSView.h"
#include "cocoa/OverlayNSWindow.h"
#include "hostapi/EntryPoints.h"
#include "hostapi/EventLookup.h"
#include "hostapi/Globals.h"
#include "hostapi/OverlayClassData.h"
#include "platform/Foundation.h"
#include "platform/appkit/NSEvent.h"
#include "platform/testing/WindowServerControl.h"
#include "simhost/Host.h"
#include "simhost/pictures/Pictures.h"

// Every allocation of the process passes here: the C library's functions, which operator new
// calls too, are replaced by counting ones.
namespace {
// Atomic: the dispatch pool's threads allocate too (once, when they start).
std::atomic<size_t> gAllocations{0};
}  // namespace

size_t AllocationCount() { return gAllocations.load(std::memory_order_relaxed); }

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);

void* malloc(size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_calloc(count, size);
}
void* realloc(void* pointer, size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_realloc(pointer, size);
}
void* memalign(size_t alignment, size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_memalign(alignment, size);
}
void* aligned_alloc(size_t alignment, size_t size) { return memalign(alignment, size); }
int posix_memalign(void** out, size_t alignment, size_t size) {
  *out = memalign(alignment, size);
  return *out ? 0 : ENOMEM;
}
}

namespace {

using simhost::Value;

// A shown overlay of 300 x 200 whose program handles MouseMoved, MouseEnter and MouseExit, and the view the window
// server sends the events to.
struct MovingOverlay {
  Value overlay;
  OverlayNSWindow* window;
  size_t handled = 0;

  MovingOverlay() {
    simhost::Host& host = simhost::Host::shared();
    platform_testing::windowServer().setScreenFrames({NSMakeRect(0, 0, 1440, 900)});
    overlay = host.newInstance("OverlayQLX");
    host.setHandler(overlay, "MouseMoved", [this](const std::vector<Value>&) {
      ++handled;
      return Value::Bool(false);
    });
    // With enter and exit handled the view tracks the pointer, which brings the moves.
    for (const char* event : {"MouseEnter", "MouseExit"})
      host.setHandler(overlay, event, [](const std::vector<Value>&) { return Value(); });
    host.call(overlay, "Constructor",
              {Value(int64_t{100}), Value(int64_t{50}), Value(int64_t{300}), Value(int64_t{200}), Value(int64_t{0}),
               Value(int64_t{0}), Value(int64_t{0})});
    window = OverlayData(overlay.object())->WindowHandle;
    // An opaque picture: a window that is not opaque takes the pointer only over painted pixels.
    simhost::PictureOptions options;
    options.width = 300;
    options.height = 200;
    Value picture = simhost::newPicture(options);
    simhost::fillPicture(simhost::pictureHandle(picture), {40, 80, 120, 255});
    host.set(overlay, "Pict", picture);
    host.call(overlay, "Update");
    window->makeKeyAndOrderFront(nil);
  }
  ~MovingOverlay() { simhost::Host::shared().call(overlay, "Close"); }
  NSPoint inside(double x, double y) const {
    const NSRect frame = window->frame();
    return NSMakePoint(frame.origin.x + x, frame.origin.y + y);
  }
};

// Runs one step per iteration and reports the allocations each made, and whether the handler ran
// every time.
template <class Step>
void measure(benchmark::State& state, MovingOverlay& moving, Step step) {
  moving.handled = 0;
  size_t iterations = 0;
  const size_t before = gAllocations;
  for (auto _ : state) step(iterations++);
  state.counters["allocations"] = static_cast<double>(gAllocations - before) / static_cast<double>(iterations);
  if (moving.handled != iterations) state.SkipWithError("the handler was not called once per event");
}

void BM_MouseMoved(benchmark::State& state) {
  NSAutoreleasePool* pool = NSAutoreleasePool::alloc()->init();
  MovingOverlay moving;
  platform_testing::WindowServerControl& server = platform_testing::windowServer();
  // The two positions are found once: asking the window for its frame is not the window
  // server's work.
  const NSPoint positions[2] = {moving.inside(10, 10), moving.inside(11, 10)};
  server.moveMouse(positions[0]);
  measure(state, moving, [&](size_t i) { server.moveMouse(positions[(i + 1) % 2]); });
  pool->release();
}

// The view's part alone: the plugin's mouseMoved with an event the window server made.
void BM_ViewMouseMoved(benchmark::State& state) {
  NSAutoreleasePool* pool = NSAutoreleasePool::alloc()->init();
  MovingOverlay moving;
  NSEvent* event = NSEvent::mouseEventWithType(NSEventTypeMouseMoved, NSMakePoint(10, 10), 0, 0,
                                               moving.window->windowNumber(), nil, 0, 0, 0);
  OverlayNSView* view = moving.window->overlayView();
  measure(state, moving, [&](size_t) { view->mouseMoved(event); });
  pool->release();
}

void BM_BareHandler(benchmark::State& state) {
  NSAutoreleasePool* pool = NSAutoreleasePool::alloc()->init();
  MovingOverlay moving;
  REALobject target = moving.overlay.object();
  void* handler = FindEventHandler(target, kEventMouseMoved);
  if (!handler) state.SkipWithError("no handler");
  measure(state, moving, [&](size_t i) {
    benchmark::DoNotOptimize(CallEventHandler<RBBoolean, int64_t, int64_t, int64_t>(
        handler, target, static_cast<int64_t>(10 + i % 2), int64_t{10}, int64_t{0}));
  });
  pool->release();
}

void BM_CachedEntry(benchmark::State& state) {
  Value object = simhost::Host::shared().newInstance("OverlayQLX");
  REALclassRef cls = REALGetClassRef("OverlayQLX");
  for (auto _ : state) benchmark::DoNotOptimize(REALObjectIsA(object.object(), cls));
}

void BM_DirectEntry(benchmark::State& state) {
  Value object = simhost::Host::shared().newInstance("OverlayQLX");
  REALclassRef cls = REALGetClassRef("OverlayQLX");
  auto isA = reinterpret_cast<RuntimeObjectIsaProc>(gResolver("RuntimeObjectIsa"));
  for (auto _ : state) benchmark::DoNotOptimize(isA(object.object(), cls) != 0);
}

}  // namespace

void RegisterEventBenchmarks() {
  RegisterPathBenchmark("mouse moved", BM_MouseMoved);
  RegisterPathBenchmark("mouse moved, view", BM_ViewMouseMoved);
  RegisterPathBenchmark("bare handler", BM_BareHandler);
  RegisterPathBenchmark("cached entry call", BM_CachedEntry);
  RegisterPathBenchmark("direct call", BM_DirectEntry);
}
