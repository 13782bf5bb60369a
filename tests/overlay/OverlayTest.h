// Fixture for tests of the overlay object and its window: the plugin's objects are linked in and
// run in the simulated host; the window server starts with one screen 900 points high. Helpers
// open overlays as a program does and record the events the program receives.
#pragma once

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "cocoa/OverlayNSView.h"
#include "cocoa/OverlayNSWindow.h"
#include "hostapi/OverlayClassData.h"
#include "platform/appkit/NSScreen.h"
#include "platform/appkit/NSWindow.h"
#include "platform/testing/WindowServerControl.h"
#include "plugin/PluginMain.h"
#include "tests/support/HostTest.h"
#include "tests/support/PaintedBackdrop.h"

// The modifiers of a pointer event without any key held, as a Mac gives them: the window server
// sets a device-dependent bit in every pointer event.
constexpr int64_t kPlainModifiers = 0x100;

class OverlayTest : public HostTest {
 protected:
  using Value = simhost::Value;

  // One event as the program received it: its name and its Integer arguments.
  struct Received {
    std::string name;
    std::vector<int64_t> args;
    bool operator==(const Received&) const = default;
    friend void PrintTo(const Received& r, std::ostream* os) {
      *os << r.name << "(";
      for (size_t i = 0; i < r.args.size(); ++i) *os << (i ? ", " : "") << r.args[i];
      *os << ")";
    }
  };

  REALPluginMainProc linkedPlugin() const override { return REALPluginMain; }

  void SetUp() override {
    HostTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    server().reset();
    server().setScreenFrames({NSMakeRect(0, 0, 1440, 900)});
  }

  static platform_testing::WindowServerControl& server() { return platform_testing::windowServer(); }

  Value newOverlay() { return host().newInstance("OverlayQLX"); }
  // Constructor(left, top, width, height, 0, 0, 0).
  void construct(const Value& overlay, int64_t left, int64_t top, int64_t width, int64_t height) {
    host().call(overlay, "Constructor",
                {Value(left), Value(top), Value(width), Value(height), Value(0), Value(0), Value(0)});
  }
  Value openOverlay(int64_t left, int64_t top, int64_t width, int64_t height) {
    Value overlay = newOverlay();
    construct(overlay, left, top, width, height);
    return overlay;
  }

  static OverlayClassData& record(const Value& overlay) { return *OverlayData(overlay.object()); }
  // Whether the record's four geometry fields hold these values.
  static ::testing::AssertionResult hasGeometry(const OverlayClassData& r, int64_t left, int64_t top, int64_t width,
                                                int64_t height) {
    if (r.Left == left && r.Top == top && r.Width == width && r.Height == height) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "record holds Left " << r.Left << ", Top " << r.Top << ", Width " << r.Width
                                         << ", Height " << r.Height;
  }
  static OverlayNSWindow* windowOf(const Value& overlay) { return record(overlay).WindowHandle; }
  static OverlayNSView* viewOf(const Value& overlay) {
    OverlayNSWindow* window = windowOf(overlay);
    return window ? window->overlayView() : nil;
  }

  // Paints the overlay's whole area opaque, as a picture without a mask would: a window that
  // is not opaque takes clicks only over its painted pixels.
  static void paintOpaque(const Value& overlay) { PaintedBackdrop::fill(viewOf(overlay)); }

  // A screen point at a location in the window's content area.
  static NSPoint onScreen(const Value& overlay, double x, double y) {
    NSRect frame = windowOf(overlay)->frame();
    return NSMakePoint(frame.origin.x + x, frame.origin.y + y);
  }

  // Installs handlers that record each named event. Mouse events answer the given Boolean.
  void recordEvents(const Value& overlay, const std::vector<std::string>& names, bool answer = false) {
    for (const std::string& name : names) {
      host().setHandler(overlay, name, [this, name, answer](const std::vector<Value>& args) {
        Received r{name, {}};
        for (const Value& a : args) {
          if (a.type() == Value::Type::Integer) r.args.push_back(a.integer());
        }
        received_.push_back(r);
        return Value::Bool(answer);
      });
    }
  }
  std::vector<Received>& received() { return received_; }
  std::vector<std::string> receivedNames() const {
    std::vector<std::string> out;
    for (const Received& r : received_) out.push_back(r.name);
    return out;
  }

  // The debug lines without the prefix.
  std::vector<std::string> debugLabels() const {
    std::vector<std::string> out;
    for (const std::string& line : debugLines()) out.push_back(line.substr(11));
    return out;
  }
  // Whether every expected text starts a debug line, in this order (other lines may come in
  // between).
  ::testing::AssertionResult debugLinesInOrder(const std::vector<std::string>& expected) const {
    std::vector<std::string> lines = debugLabels();
    size_t at = 0;
    for (const std::string& want : expected) {
      while (at < lines.size() && lines[at].rfind(want, 0) != 0) ++at;
      if (at == lines.size()) {
        std::string all;
        for (const std::string& l : lines) all += "\n  " + l;
        return ::testing::AssertionFailure() << "no debug line \"" << want << "\" in order; lines:" << all;
      }
      ++at;
    }
    return ::testing::AssertionSuccess();
  }
  bool logContains(const std::string& text) {
    return std::any_of(log().begin(), log().end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
  }

  // Runs body on a thread that is not the main thread, with its own autorelease pool.
  template <class Body>
  static void offMainThread(Body body) {
    std::thread thread([&] {
      NSAutoreleasePoolScope pool;
      body();
    });
    thread.join();
  }

  // How many events of a selector reached the end of the responder chain.
  static long travelledUpCount(const char* selector) {
    const auto& records = server().unhandledEvents();
    return std::count_if(records.begin(), records.end(),
                         [&](const UnhandledEventRecord& r) { return r.selector == selector; });
  }
  // Whether an event reached the end of the responder chain, i.e. a view passed it on.
  static bool travelledUp(const char* selector) {
    const auto& records = server().unhandledEvents();
    return std::any_of(records.begin(), records.end(),
                       [&](const UnhandledEventRecord& r) { return r.selector == selector; });
  }

 private:
  std::vector<Received> received_;
};
