// Scenarios: small text files, one step a line, that set up the simulated desktop, act as the
// program that uses the plugin's class and act as the user. This header reads them; Runner.h
// runs them. The language is summarised in kLanguageSummary (qlxhost --help prints it).
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace scenario {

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
      : std::runtime_error(file + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": " + reason),
        file_(file),
        line_(line),
        reason_(reason) {}
  const std::string& file() const { return file_; }
  int line() const { return line_; }
  const std::string& reason() const { return reason_; }

 private:
  std::string file_;
  int line_;
  std::string reason_;
};

// Reads the text of a scenario: every step's verb is known and its words have the kinds the
// verb takes. Throws ScenarioError at the first line that is not so.
Scenario parse(const std::string& text, const std::string& file, const std::string& directory = "");
// Reads the file; a file that cannot be read is a ScenarioError at line 0.
Scenario parseFile(const std::string& path);

// The host's version notation: a number such as 2021.0, or YEARrRELEASE (2013r4 is 2013.04).
// Throws std::invalid_argument for text that is neither, for values that are not finite and for
// versions before 2000.
double parseHostVersion(const std::string& text);

// The default scenario, built into qlxhost.
extern const char* const kDefaultScenario;
// The language in brief, one line per step, for --help.
std::string languageSummary();

}  // namespace scenario
