/*
 * Turns what the plugin logs and what the window server records into printed lines. Two callbacks
 * set by the constructor do this while a step runs, and afterStep adds the host's exceptions and
 * the records that remain. Both ways lead to tellRecords, which clears what it has told so that a
 * record is not printed twice.
 */
#include "tools/scenario/Report.h"

#include <regex>

#include "platform/testing/LogCapture.h"
#include "platform/testing/WindowServerControl.h"

namespace scenario {

Report::Report(const StepContext& context, const Plugin& plugin, const Desktop& desktop, const Objects& objects)
    : context_(context), plugin_(plugin), desktop_(desktop), objects_(objects) {
  // Both callbacks hold this, so they must be taken off before the report goes; the destructor
  // does it through endCapture.
  platform_testing::setLogCapture([this](const std::string& line) {
    if (plugin_.debugging() || line.rfind("QLX Debug: ", 0) != 0) context_.print("log: " + withoutAddresses(line));
  });
  platform_testing::windowServer().setRecordWatcher([this] { tellRecords(); });
}

// Can run more than once: Runner's destructor calls it and ~Report calls it again, which only sets
// null over null.
void Report::endCapture() {
  platform_testing::setLogCapture(nullptr);
  platform_testing::windowServer().setRecordWatcher(nullptr);
}

void Report::afterStep() {
  for (const simhost::RaisedException& e : simhost::Host::shared().takeExceptions()) {
    context_.print("exception " + e.className + (e.hasMessage ? ": " + e.message : ""));
  }
  tellRecords();
}

void Report::tellRecords() {
  platform_testing::WindowServerControl& server = platform_testing::windowServer();
  for (const UnhandledEventRecord& r : server.unhandledEvents()) {
    std::string where = windowName(r.windowNumber);
    context_.print(where.rfind("overlay ", 0) == 0 ? where + " passed " + r.selector + " up its responder chain"
                                                   : where + " got " + r.selector + " (not handled)");
  }
  for (const MenuPopUpRecord& m : server.menuPopUps()) {
    std::string titles;
    for (const std::string& t : m.itemTitles) titles += (titles.empty() ? "\"" : ", \"") + t + "\"";
    context_.print("menu shown: " + titles);
  }
  // A drag by the window's background belongs to the window server from the mouse-down on.
  for (const WindowDragRequestRecord& d : server.windowDragRequests()) {
    if (d.started)
      context_.print(windowName(d.windowNumber) +
                     " is dragged by the window server: the drag's moves and mouse-up reach no view");
  }
  // Several beeps since the last clearing give one line.
  if (server.beepCount()) context_.print("beep");
  server.clearRecords();
}

// Desktop windows are asked first, then overlays; a number that neither has is printed as it is.
// tellRecords recognises an overlay by the "overlay " prefix made here, so the two must change
// together.
std::string Report::windowName(NSInteger number) const {
  if (number == 0) return "nobody";
  const std::string window = desktop_.windowNamed(number);
  if (!window.empty()) return "window " + window;
  for (const auto& [name, o] : objects_.overlays())
    if (o.windowNumber == number) return "overlay " + name;
  return "window " + std::to_string(number);
}

std::string Report::withoutAddresses(const std::string& line) {
  if (context_.options().addresses) return line;
  static const std::regex address("0x[0-9a-fA-F]+");
  std::string out;
  auto last = line.cbegin();
  for (std::sregex_iterator it(line.begin(), line.end(), address), end; it != end; ++it) {
    out.append(last, (*it)[0].first);
    // The size is taken before the insertion, so a new address gets the next number and a known
    // one keeps its own: 0x1f, 0x2a, 0x1f are labelled 1, 2, 1.
    auto [at, added] = addressLabels_.emplace(it->str(), static_cast<int>(addressLabels_.size()) + 1);
    out += "<address " + std::to_string(at->second) + ">";
    last = (*it)[0].second;
  }
  out.append(last, line.cend());
  return out;
}

}  // namespace scenario
