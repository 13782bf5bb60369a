/*
 * Builds the parts of a run and plays a scenario's steps through them. run sends each step to its
 * part by a table keyed by the verb, then has Report print what the step caused. The parts share
 * one StepContext, which is told the current step before that step is checked and played. Order
 * matters at both ends: the parts hold references to one another, and the destructor closes
 * overlays and windows while Report still listens.
 */
#include "tools/scenario/Runner.h"

#include <map>

#include "platform/Foundation.h"
#include "platform/testing/WindowServerControl.h"
#include "tools/scenario/Desktop.h"
#include "tools/scenario/Handlers.h"
#include "tools/scenario/Names.h"
#include "tools/scenario/Objects.h"
#include "tools/scenario/Pictures.h"
#include "tools/scenario/Plugin.h"
#include "tools/scenario/Program.h"
#include "tools/scenario/Report.h"
#include "tools/scenario/StepContext.h"
#include "tools/scenario/User.h"

namespace scenario {

// The parts of a run, each given the parts it uses.
struct Runner::State {
  explicit State(RunOptions options)
      : context(std::move(options)),
        names(context, kClassName),
        plugin(context),
        desktop(context, names),
        objects(context, names),
        report(context, plugin, desktop, objects),
        handlers(context, plugin, objects),
        program(context, names, plugin, objects, report),
        pictures(context, names, plugin, objects, handlers),
        user(context, report) {}

  // Members are built in the order declared here, whatever the initializer list says, so a part
  // must stand after those its constructor is given. They are destroyed in reverse: report, whose
  // callbacks use objects, desktop and plugin, goes before all three.
  StepContext context;
  Names names;
  Plugin plugin;
  Desktop desktop;
  Objects objects;
  Report report;
  Handlers handlers;
  Program program;
  Pictures pictures;
  User user;

  using StepFunction = void (*)(State&, const Step&);
  static const std::map<std::string, StepFunction>& stepTable();
};

// Each verb of the language and the part that plays it.
const std::map<std::string, Runner::State::StepFunction>& Runner::State::stepTable() {
  using S = State;
  // run looks a verb up with at, which throws std::out_of_range for one that is not listed, so a
  // new verb needs a row here. The lambdas capture nothing, which lets them convert to plain
  // function pointers.
  static const std::map<std::string, StepFunction> table = {
      {"host", [](S& s, const Step& step) { s.plugin.stepHost(step); }},
      {"app", [](S& s, const Step& step) { s.plugin.stepApp(step); }},
      {"siblings", [](S& s, const Step& step) { s.plugin.stepSiblings(step); }},
      {"screens", [](S& s, const Step& step) { s.desktop.stepScreens(step); }},
      {"desktop", [](S& s, const Step& step) { s.desktop.stepDesktop(step); }},
      {"window", [](S& s, const Step& step) { s.desktop.stepWindow(step); }},
      {"picture", [](S& s, const Step& step) { s.pictures.stepPicture(step); }},
      {"fill", [](S& s, const Step& step) { s.pictures.stepPaint(step); }},
      {"rect", [](S& s, const Step& step) { s.pictures.stepPaint(step); }},
      {"circle", [](S& s, const Step& step) { s.pictures.stepPaint(step); }},
      {"gradient", [](S& s, const Step& step) { s.pictures.stepPaint(step); }},
      {"draw", [](S& s, const Step& step) { s.pictures.stepPaint(step); }},
      {"mask", [](S& s, const Step& step) { s.pictures.stepMask(step); }},
      {"new", [](S& s, const Step& step) { s.program.stepNew(step); }},
      {"set", [](S& s, const Step& step) { s.program.stepSet(step); }},
      {"get", [](S& s, const Step& step) { s.program.stepGet(step); }},
      {"call", [](S& s, const Step& step) { s.program.stepCall(step); }},
      {"on", [](S& s, const Step& step) { s.handlers.stepOn(step); }},
      {"move", [](S& s, const Step& step) { s.user.stepMove(step); }},
      {"click", [](S& s, const Step& step) { s.user.stepClick(step); }},
      {"drag", [](S& s, const Step& step) { s.user.stepDrag(step); }},
      {"scroll", [](S& s, const Step& step) { s.user.stepScroll(step); }},
      {"type", [](S& s, const Step& step) { s.user.stepType(step); }},
      {"key", [](S& s, const Step& step) { s.user.stepKey(step); }},
      {"debugging", [](S& s, const Step& step) { s.plugin.stepDebugging(step); }},
      {"screenshot", [](S& s, const Step& step) { s.desktop.stepScreenshot(step); }},
      // The scenario's own text reaches the terminal too: control bytes go escaped.
      {"print", [](S& s, const Step& step) { s.context.print(printable(step.args[0].text)); }},
  };
  return table;
}

Runner::Runner(RunOptions options) {
  // Has to come before State is built, since Report's constructor sets its record watcher on this
  // same server.
  platform_testing::windowServer().reset();
  state_ = std::make_unique<State>(std::move(options));
}

// Capture ends last, so what the plugin logs while overlays and windows close is still printed.
// The pool drains when this body ends, before state_ and its parts are destroyed.
Runner::~Runner() {
  NSAutoreleasePoolScope pool;
  state_->objects.close();
  state_->desktop.close();
  state_->report.endCapture();
}

void Runner::run(const Scenario& scenario) {
  State& s = *state_;
  s.context.startScenario(scenario);
  // The call sits in a destructor so that "" is sent also when a step throws and the loop is left
  // early.
  struct StepsOver {
    const RunOptions& options;
    ~StepsOver() {
      if (options.stepStarted) options.stepStarted("");
    }
  } over{s.context.options()};
  if (scenario.steps.empty()) s.context.warn("the scenario has no steps");
  for (const Step& step : scenario.steps) {
    // One pool for each step: what the step autoreleases lives until its report is printed and is
    // let go before the next step, also when the step throws.
    NSAutoreleasePoolScope pool;
    s.context.startStep(&step);
    if (s.context.options().stepStarted)
      s.context.options().stepStarted(printable(scenario.file) + ":" + std::to_string(step.line) + ": " + step.verb);
    // Stands ahead of the dispatch, so a step beyond the run's limits is refused before any part
    // acts on it.
    s.context.checkLimits(step);
    State::stepTable().at(step.verb)(s, step);
    // Steps played before the plugin is loaded, such as those that set up the host, have no report
    // of their own.
    if (simhost::Host::shared().loaded()) s.report.afterStep();
  }
  // No step is current from here on, so the last check concerns the scenario as a whole. It is
  // reached only when every step has run without throwing.
  s.context.startStep(nullptr);
  s.objects.requireNothingPending(scenario);
}

}  // namespace scenario
