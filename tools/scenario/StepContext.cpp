/*
 * Holds the scenario and the step being played, and puts their file and line into failures and
 * warnings. Both are borrowed pointers: startScenario must come before anything that can fail,
 * warn or build a path, while the step may be null.
 */
#include "tools/scenario/StepContext.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace scenario {

void StepContext::fail(std::string reason) const {
  for (const Token& t : step_ ? step_->args : std::vector<Token>{}) {
    const size_t dot = t.kind == Token::Kind::Word ? t.text.find('.') : std::string::npos;
    // The whole word and both sides of its first point, since a message may quote any of them.
    for (const std::string& quoted :
         {t.text, t.text.substr(0, dot), dot == std::string::npos ? std::string() : t.text.substr(dot + 1)}) {
      const std::string cut = cutShort(quoted);
      // Skips what would not get shorter: 61 to 63 letters stay, 64 become 63. This also skips
      // empty strings, which would match everywhere.
      if (cut.size() >= quoted.size()) continue;
      for (size_t at = reason.find(quoted); at != std::string::npos; at = reason.find(quoted, at + cut.size()))
        reason.replace(at, quoted.size(), cut);
    }
  }
  throw ScenarioError(scenario_->file, line(), reason);
}

void StepContext::warn(const std::string& reason) const {
  if (!options_.warn) return;
  const std::string at = line() ? ":" + std::to_string(line()) : std::string();
  options_.warn(printable(scenario_->file) + at + ": warning: " + reason);
}

void StepContext::checkLimits(const Step& s) const {
  // A limit of 0 means none.
  if (!options_.largestInteger) return;
  for (const Token& t : s.args) {
    bool tooLarge = (t.kind == Token::Kind::Integer && std::llabs(t.integer) > options_.largestInteger) ||
                    (t.kind == Token::Kind::Real && std::fabs(t.real) > double(options_.largestInteger));
    int width = 0, height = 0;
    // A size such as 1024x768 is a word to the parser, so its numbers are taken out here.
    bool screen = s.verb == "screens" && std::sscanf(t.text.c_str(), "%dx%d", &width, &height) == 2;
    if (tooLarge || (screen && (width > options_.largestInteger || height > options_.largestInteger)))
      fail("this run takes numbers up to " + std::to_string(options_.largestInteger) + ", not " + t.text);
  }
}

void StepContext::requireFiles() const {
  if (options_.noFiles) fail("this run reads and writes no files");
}

std::string StepContext::readablePath(const std::string& path) const {
  requireFiles();
  if (path.empty() || path[0] == '/') return path;
  return scenario_->directory + path;
}

RGBAColour StepContext::colour(const std::vector<Token>& args, size_t at) const {
  // Alpha is opaque unless a fourth argument follows; whatever stands at args[at + 3] is read as
  // alpha.
  int channels[4] = {0, 0, 0, 255};
  for (size_t i = 0; i < 4 && at + i < args.size(); ++i) {
    long long v = args[at + i].integer;
    if (v < 0 || v > 255) fail("a colour channel is 0 to 255, not " + args[at + i].text);
    channels[i] = static_cast<int>(v);
  }
  return RGBAColour{uint8_t(channels[0]), uint8_t(channels[1]), uint8_t(channels[2]), uint8_t(channels[3])};
}

}  // namespace scenario
