// Scenarios: small text files, one step a line, that set up the simulated desktop, act as the
// program that uses the plugin's class and act as the user. This header reads them; Runner.h
// runs them. The language is summarised in kLanguageSummary (qlxhost --help prints it).
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace scenario {

// Text for a message, safe to send to a terminal: the bytes of a control or invisible format
// character, and a byte that is not part of a UTF-8 character, are written \xNN; everything else
// stays as it is.
std::string printable(const std::string& text);
// At most `longest` characters of the text, with "..." in place of the rest: a word quoted in a
// message is shown, never repeated whole (it may be as long as a line).
constexpr size_t kQuotedCharacters = 60;
std::string cutShort(const std::string& text, size_t longest = kQuotedCharacters);

// A word of a step: a bare word, a number or a quoted text.
struct Token {
  enum class Kind { Word, Integer, Real, Text };
  Kind kind = Kind::Word;
  std::string text;  // the word, the number as written, or the text without its quotes
  long long integer = 0;
  double real = 0;
  bool isNumber() const { return kind == Kind::Integer || kind == Kind::Real; }
  double number() const { return kind == Kind::Integer ? static_cast<double>(integer) : real; }
};

struct Step {
  int line = 0;
  std::string verb;
  std::vector<Token> args;
};

struct Scenario {
  std::string file;       // as the user named it, for error messages
  std::string directory;  // where the files it names are looked for ("" for the current one)
  std::vector<Step> steps;
};

// A scenario that cannot be read or run, at a line of its file (0: the file as a whole).
class ScenarioError : public std::runtime_error {
 public:
  ScenarioError(const std::string& file, int line, const std::string& reason)
      : std::runtime_error(printable(file) + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": " +
                           printable(reason)),
        file_(printable(file)),
        line_(line),
        reason_(printable(reason)) {}
  const std::string& file() const { return file_; }
  int line() const { return line_; }
  const std::string& reason() const { return reason_; }

 private:
  std::string file_;
  int line_;
  std::string reason_;
};

// How much is read of a scenario, so that a device or an endless file is refused instead of
// filling the memory: the whole text and each line.
struct ReadLimits {
  size_t bytes = size_t{1} << 20;
  size_t lineBytes = 4096;
};

// Reads the text of a scenario: every step's verb is known and its words have the kinds the
// verb takes. A UTF-8 byte-order mark before the first line is skipped. Throws ScenarioError at
// the first line that is not so, or that is longer than the limit.
Scenario parse(const std::string& text, const std::string& file, const std::string& directory = "",
               const ReadLimits& limits = {});
// Reads the file, at most limits.bytes of it; a file that cannot be read, a directory and a file
// larger than that are a ScenarioError at line 0.
Scenario parseFile(const std::string& path, const ReadLimits& limits = {});

// A word of a scenario as a message names it: "the word fly", "the number 3", "the text \"a\"",
// cut short.
std::string describeToken(const Token& token);

// The host's version notation: YEAR.RELEASE with one or two digits after the point (2021.0,
// 2013.04) or YEARrRELEASE (2013r4 is 2013.04), the year 2000 to 2100 and the release, the
// hundredths, 0 to 12 (1 to 12 after r). Throws std::invalid_argument for anything else.
double parseHostVersion(const std::string& text);

// The default scenario, built into qlxhost.
extern const char* const kDefaultScenario;
// The language in brief, one line per step, for --help.
std::string languageSummary();

}  // namespace scenario
