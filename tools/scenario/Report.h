// What the program and the user see besides the handlers' lines: the plugin's log (its debug
// lines only while debugging is on) and what the window server did with the events (events that
// reached other windows or went up an overlay's responder chain, the menus shown, the windows
// dragged, beeps), each where it happened; the host exceptions raised, after each step. Each
// address is replaced by a label.
#pragma once

#include <map>
#include <string>

#include "tools/scenario/Desktop.h"
#include "tools/scenario/Objects.h"
#include "tools/scenario/Plugin.h"
#include "tools/scenario/StepContext.h"

namespace scenario {

class Report {
 public:
  // Captures the log from now until endCapture or the report goes.
  Report(const StepContext& context, const Plugin& plugin, const Desktop& desktop, const Objects& objects);
  ~Report() { endCapture(); }
  Report(const Report&) = delete;
  Report& operator=(const Report&) = delete;

  // Tells what the step made happen, and forgets it.
  void afterStep();
  void endCapture();
  // The line with each address replaced by a label that depends only on the order in which
  // addresses first appear (unless the run prints addresses as they are).
  std::string withoutAddresses(const std::string& line);

 private:
  std::string windowName(NSInteger number) const;
  // Tells the window server's records, and forgets them.
  void tellRecords();

  const StepContext& context_;
  const Plugin& plugin_;
  const Desktop& desktop_;
  const Objects& objects_;
  std::map<std::string, int> addressLabels_;
};

}  // namespace scenario
