// Fixture for the keyboard, wheel and context-menu suite: the plugin in the simulated host with
// the sibling plugins loaded, one overlay of 400 x 300 points opened at (100, 50) and shown, and
// the user's input injected through the window server.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "platform/appkit/NSEvent.h"
#include "platform/appkit/NSMenu.h"
#include "platform/appkit/NSView.h"
#include "platform/appkit/NSWindow.h"
#include "platform/testing/WindowServerControl.h"
#include "simhost/ClassInstallers.h"
#include "simhost/HostObject.h"
#include "simhost/siblings/Siblings.h"
#include "tests/support/Arrays.h"
#include "tests/support/HostTest.h"
#include "tests/support/PaintedBackdrop.h"

class OverlayInputTest : public HostTest {
 protected:
  static constexpr double kViewWidth = 400;
  static constexpr double kViewHeight = 300;

  // Which sibling plugins the host has loaded; suites narrow it down.
  virtual simhost::SiblingPlugins siblings() const { return simhost::SiblingPlugins::everything(); }

  simhost::HostConfig hostConfig() const override {
    simhost::HostConfig config;
    config.beforeLoad = [loaded = siblings()] { simhost::loadSiblings(loaded); };
    return config;
  }

  void SetUp() override {
    HostTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    overlay_ = host().newInstance("OverlayQLX");
    host().call(overlay_, "Constructor",
                {simhost::Value(100), simhost::Value(50), simhost::Value(int64_t(kViewWidth)),
                 simhost::Value(int64_t(kViewHeight))});
    host().call(overlay_, "Show");
    std::vector<NSWindow*> windows = platform_testing::windowServer().orderedWindows();
    ASSERT_EQ(windows.size(), 1u) << "the overlay's window is on screen";
    window_ = windows.front();
    ASSERT_EQ(subviewsOf(window_->contentView()).size(), 1u);
    view_ = subviewsOf(window_->contentView()).front();
    // Painted all over, so that the window takes the pointer everywhere in its rectangle.
    PaintedBackdrop::fill(view_);
    platform_testing::windowServer().clearRecords();
  }

  void TearDown() override {
    if (overlay_.object()) host().call(overlay_, "Close");
    overlay_ = simhost::Value();
    HostTest::TearDown();
  }

  const simhost::Value& overlay() const { return overlay_; }
  NSWindow* window() const { return window_; }
  NSView* view() const { return view_; }
  platform_testing::WindowServerControl& server() const { return platform_testing::windowServer(); }

  // The overlay only becomes key when the program asks for it.
  void focus() { host().call(overlay_, "SetFocus"); }

  // A point of the view (origin bottom left, y up) on the screen.
  NSPoint onScreen(double x, double y) const { return window_->convertPointToScreen(NSMakePoint(x, y)); }

  // Closes the overlay while the test keeps the view alive: its target is gone, and it no
  // longer sits in a window. The caller releases the view.
  NSView* closeKeepingView() {
    NSView* kept = objc_retain(view_);
    host().call(overlay_, "Close");
    overlay_ = simhost::Value();
    window_ = nil;
    view_ = nil;
    return kept;
  }

  // The records of events that travelled to the end of the responder chain, by selector.
  size_t unhandled(const std::string& selector) const {
    size_t n = 0;
    for (const UnhandledEventRecord& r : server().unhandledEvents()) n += r.selector == selector;
    return n;
  }

  // A wrapper of the sibling class holding the Cocoa object (retained by the wrapper).
  simhost::Value wrap(const char* className, NSObject* object) {
    simhost::Value wrapper = host().newInstance(className);
    if (wrapper.object()) *simhost::firstDataWord(wrapper.object()) = objc_retain(object);
    return wrapper;
  }

  // The debug lines whose label is one of labels, reduced to the label, in order.
  std::vector<std::string> debugLabels(const std::vector<std::string>& labels) const {
    std::vector<std::string> out;
    for (const std::string& line : debugLines()) {
      std::string rest = line.substr(std::string("QLX Debug: ").size());
      for (const std::string& label : labels) {
        if (rest.rfind(label, 0) == 0 && (rest.size() == label.size() || rest[label.size()] == ' ')) {
          out.push_back(label);
          break;
        }
      }
    }
    return out;
  }

 private:
  simhost::Value overlay_;
  NSWindow* window_ = nil;
  NSView* view_ = nil;
};
