// Scenarios that cannot run: each is reported at its file and line with the reason, and nothing
// after the step runs. Steps that the reader refuses stop the scenario before any step runs; the
// others run in the simulated host up to the failing step. Also the reader's words and the host
// version notation.
#include "tools/scenario/Scenario.h"

#include <gmock/gmock.h>

#include <cmath>
#include <cstdio>
#include <fstream>

#include "tests/support/HostTest.h"
#include "tools/scenario/Runner.h"

namespace {

using scenario::ScenarioError;
using scenario::Token;

TEST(ScenarioReader, WordsNumbersTextsAndComments) {
  scenario::Scenario s = scenario::parse(
      "  # a comment line\n"
      "screens 1440x900 800x600   # two screens\n"
      "print \"a \\\"quoted\\\" # text\\\\\"\n"
      "\n"
      "scroll -5 +7 0.5 -1e2\n",
      "s.scenario");
  ASSERT_EQ(s.steps.size(), 3u);
  EXPECT_EQ(s.steps[0].line, 2);
  EXPECT_EQ(s.steps[0].args[1].kind, Token::Kind::Word);
  EXPECT_EQ(s.steps[1].args[0].kind, Token::Kind::Text);
  EXPECT_EQ(s.steps[1].args[0].text, "a \"quoted\" # text\\");
  const auto& n = s.steps[2].args;
  EXPECT_EQ(s.steps[2].line, 5);
  EXPECT_EQ(n[0].kind, Token::Kind::Integer);
  EXPECT_EQ(n[0].integer, -5);
  EXPECT_EQ(n[1].integer, 7);
  EXPECT_EQ(n[2].kind, Token::Kind::Real);
  EXPECT_EQ(n[3].real, -100);
}

TEST(ScenarioReader, RefusesAtTheLineWithTheReason) {
  struct Case {
    std::string text;
    int line;
    const char* reason;
  } cases[] = {
      {"print \"a\"\nfly 3\n", 2, "unknown step the word fly"},
      {"3 4\n", 1, "unknown step the number 3"},
      {"\n\nclick 10 ten\n", 3, "wrong words for click: it is click X Y"},
      {"print \"never closed\n", 1, "a text is not closed"},
      {"window w 1 2 3 4 5 6\n", 1, "wrong words for window: it is window NAME LEFT TOP WIDTH HEIGHT R G B"},
      {"set ov 3\n", 1, "wrong words for set: it is set NAME.PROPERTY VALUE"},
      {"set .Alpha 3\n", 1, "wrong words for set"},
      {"get ov.\n", 1, "wrong words for get"},
      {"fill p 1 2 3 4 5\n", 1, "wrong words for fill"},
      {"move 99999999999999999999 1\n", 1, "wrong words for move"},
      {std::string("print \"a\0b\"\n", 11), 1, "NUL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      scenario::parse(c.text, "bad.scenario");
      ADD_FAILURE() << "read without error";
    } catch (const ScenarioError& e) {
      EXPECT_EQ(e.file(), "bad.scenario");
      EXPECT_EQ(e.line(), c.line);
      EXPECT_THAT(e.reason(), ::testing::HasSubstr(c.reason));
      EXPECT_THAT(e.what(), ::testing::StartsWith("bad.scenario:" + std::to_string(c.line) + ": "));
    }
  }
}

TEST(ScenarioReader, HostVersionNotation) {
  const std::pair<const char*, double> good[] = {
      {"2021.0", 2021.0}, {"2013r4", 2013.04}, {"2013R12", 2013.12}, {"2000", 2000}, {"2019r1", 2019.01}};
  for (const auto& [text, version] : good) EXPECT_DOUBLE_EQ(scenario::parseHostVersion(text), version) << text;
  for (const char* text :
       {"1999.9", "inf", "nan", "-2021", "2013r", "r4", "2013r123", "2013r4.5", "2021.0x", "", "1e999"})
    EXPECT_THROW(scenario::parseHostVersion(text), std::invalid_argument) << text;
}

// Runs scenarios in the simulated host, one fresh runner each.
class ScenarioRun : public HostTest {
 protected:
  // The lines printed, and the error (empty when the scenario ran to the end).
  std::pair<std::vector<std::string>, std::string> play(const std::string& text, ScenarioError* error = nullptr,
                                                        scenario::RunOptions options = {}) {
    std::vector<std::string> printed;
    std::string failure;
    {
      options.print = [&](const std::string& line) { printed.push_back(line); };
      scenario::Runner runner(options);
      try {
        runner.run(scenario::parse(text, "case.scenario", directory()));
      } catch (const ScenarioError& e) {
        failure = e.what();
        if (error) *error = e;
      }
    }
    return {printed, failure};
  }
  static std::string directory() { return ::testing::TempDir(); }
};

TEST_F(ScenarioRun, AStepThatCannotRunStopsTheScenarioThere) {
  {
    std::ofstream notAPicture(directory() + "not-a-picture.png");
    notAPicture << "this is text, not a PNG file\n";
  }
  const std::string dir = directory();
  struct Case {
    std::string text;  // the failing step, after an overlay ov was made on line 1
    std::string reason;
  } cases[] = {
      {"call ov.Move 5 \"x\"", "Move(left as integer, top as integer): top is an Integer, not the text \"x\""},
      {"set ov.Alpha \"half\"", "Alpha as Double: the value is a Double, not the text \"half\""},
      {"set ov.Visible 1", "Visible as Boolean: the value is a Boolean (true or false), not the number 1"},
      {"set ov.Pict ov", "Pict as Picture: the value is a Picture (a picture's name or nil), not the word ov"},
      {"set ov.Colour 3", "OverlayQLX has no property Colour"},
      {"call ov.Spin", "OverlayQLX has no method Spin"},
      {"on ov.Clicked", "OverlayQLX has no event Clicked"},
      {"set OverlayQLX.Speed 1", "OverlayQLX has no shared property Speed"},
      {"set ov.WindowID 3", "WindowID as Integer is read-only"},
      {"call ov.Move 1", "no Move takes 1 arguments: Move(left as integer, top as integer)"},
      {"call ov.Update 1 2", "no Update takes 2 arguments: Update or Update(NSImage as variant)"},
      {"on ov.KeyDown answer 3",
       "KeyDown(key as String, keyCode as Integer, modifiers as integer) as Boolean: the answer is "
       "a Boolean (true or false), not the number 3"},
      {"on ov.GotFocus answer true", "GotFocus answers nothing"},
      {"on ov.menuForEvent menu \"A\"", "a menu is handed back as an NSMenuQLX: load the sibling plugins first"},
      {"picture p file \"missing.png\"", "cannot read " + dir + "missing.png: No such file or directory"},
      {"picture p file \"not-a-picture.png\"", "the picture does not load: " + dir + "not-a-picture.png"},
      {"desktop picture \"missing.png\"", "cannot read " + dir + "missing.png: No such file or directory"},
      {"desktop picture \"not-a-picture.png\"", "the picture does not load: " + dir + "not-a-picture.png"},
      {"picture p 0 10", "a picture is 1 to 4096 pixels wide and high"},
      {"call other.Show", "there is no overlay named other"},
      {"call ov.Close\ncall ov.Show", "ov was closed at line 2: there is no overlay to act on"},
      {"call ov.Close\nclick 1 1\nrect ov 1 1 2 2 0 0 0", "ov was closed at line 2: there is no overlay to act on"},
      {"host 2013r4", "the host version is set before the plugin loads"},
      {"app console", "the application kind is set before the plugin loads"},
      {"new ov 1 1 10 10", "the name ov is taken already"},
      {"new o2 1 1 10 1.5",
       "Constructor(left as integer, top as integer, width as integer, height as integer, WindowsNoActivate as "
       "boolean = false, WindowsTopMost as boolean=true): height is an Integer, not the number 1.5"},
      {"new o2 1 1", "no Constructor takes 2 arguments"},
      {"desktop 300 0 0", "a colour channel is 0 to 255, not 300"},
      {"type \"caf\xc3\xa9\"", "no key of the keyboard types the byte 195"},
      {"key hyper", "no key named hyper"},
      {"click 1 1 hyper", "not a modifier: hyper"},
      {"screens 10x0", "a screen is WIDTHxHEIGHT (1 to 8192 each), not 10x0"},
      {"siblings NSNothingQLX", "no sibling plugin registers NSNothingQLX"},
      {"debugging maybe", "debugging is on or off, not maybe"},
      {"screenshot \"" + dir + "no-such-folder/x.png\"",
       "cannot write " + dir + "no-such-folder/x.png: No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ScenarioError error("", 0, "");
    auto [printed, failure] = play("new ov 10 10 50 50\n" + c.text + "\nprint \"after\"\n", &error);
    ASSERT_FALSE(failure.empty()) << "ran to the end";
    EXPECT_EQ(error.file(), "case.scenario");
    EXPECT_EQ(error.line(), 2 + static_cast<int>(std::count(c.text.begin(), c.text.end(), '\n')));
    EXPECT_THAT(error.reason(), ::testing::StartsWith(c.reason));
    EXPECT_THAT(printed, ::testing::Not(::testing::Contains("after"))) << "nothing runs past the failing step";
  }
}

// Handlers for a name are kept until new makes the object; a name that no new makes is an error
// at the handler's line once the scenario is over.
TEST_F(ScenarioRun, AHandlerForAnOverlayThatIsNeverMade) {
  ScenarioError error("", 0, "");
  auto [printed, failure] = play("print \"first\"\non later.MouseDown\n", &error);
  EXPECT_EQ(printed, std::vector<std::string>{"first"});
  EXPECT_EQ(error.line(), 2);
  EXPECT_EQ(error.reason(), "a handler or Draw step for later, but no step new later");
}

TEST_F(ScenarioRun, AScenarioTheReaderRefusesRunsNoStep) {
  try {
    scenario::parse("new ov 10 10 50 50\ncall ov.Show\nfly\n", "case.scenario");
    FAIL() << "read without error";
  } catch (const ScenarioError& e) {
    EXPECT_EQ(e.line(), 3);
  }
  // Reading comes before running: the runner never sees the steps above.
  auto [printed, failure] = play("print \"first\"\nclick 1 2 3\n");
  EXPECT_TRUE(printed.empty());
  EXPECT_EQ(failure,
            "case.scenario:2: wrong words for click: it is click X Y [right] [double] "
            "[shift|control|option|command...]");
}

// The plugin's debug log is printed while debugging is on, each address replaced by a label that
// counts the distinct addresses in order, so that two runs print the same lines.
TEST_F(ScenarioRun, TheDebugLogIsPrintedWithoutAddresses) {
  const std::string text =
      "picture p 4 4\nnew ov 10 10 50 50\ndebugging on\nset ov.Pict p\ncall ov.UpdateShow\ncall ov.Hide\n"
      "debugging off\ncall ov.Show\ncall ov.Close\n";
  auto [printed, failure] = play(text);
  EXPECT_EQ(failure, "");
  std::vector<std::string> logLines;
  for (const std::string& line : printed)
    if (line.rfind("log: QLX Debug: ", 0) == 0) logLines.push_back(line);
  ASSERT_GE(logLines.size(), 2u);
  EXPECT_THAT(logLines, ::testing::Each(::testing::Not(::testing::HasSubstr("0x"))));
  EXPECT_THAT(logLines, ::testing::Contains(::testing::HasSubstr("<address 1>")));
  EXPECT_THAT(logLines, ::testing::Contains("log: QLX Debug: rbHideWindow"));
  EXPECT_THAT(logLines, ::testing::Not(::testing::Contains("log: QLX Debug: rbShowWindow").Times(2)))
      << "nothing is logged once debugging is off";
  auto [again, failureAgain] = play(text);
  std::vector<std::string> logAgain;
  for (const std::string& line : again)
    if (line.rfind("log: QLX Debug: ", 0) == 0) logAgain.push_back(line);
  EXPECT_EQ(logAgain, logLines) << "a second run logs the same lines";
}

// A run for scenarios from nobody in particular reads and writes no file and takes small numbers.
TEST_F(ScenarioRun, LimitsForUntrustedScenarios) {
  scenario::RunOptions limited;
  limited.noFiles = true;
  limited.largestInteger = 2000;
  const std::pair<const char*, const char*> cases[] = {
      {"screenshot \"x.png\"", "this run reads and writes no files"},
      {"picture p file \"x.png\"", "this run reads and writes no files"},
      {"desktop picture \"x.png\"", "this run reads and writes no files"},
      {"new ov 1 1 2001 10", "this run takes numbers up to 2000, not 2001"},
      {"scroll 1 1 0 -2000.5", "this run takes numbers up to 2000, not -2000.5"},
      {"screens 2001x10", "this run takes numbers up to 2000, not 2001x10"},
  };
  for (const auto& [text, reason] : cases) {
    ScenarioError error("", 0, "");
    auto [printed, failure] = play(text, &error, limited);
    EXPECT_EQ(error.reason(), reason) << text;
  }
}

// Values are taken as the declaration types them: an Integer where a Double is declared, names in
// any case, the result printed in the declared type.
TEST_F(ScenarioRun, ArgumentsAreCheckedAndConvertedByTheDeclaration) {
  auto [printed, failure] = play(
      "new ov 10 20 50 60 0 0 0\n"
      "set ov.alpha 1\nget ov.Alpha\n"
      "set ov.ALPHA 0.25\nget ov.alpha\n"
      "set ov.hasShadow true\nget ov.hasShadow\n"
      "call ov.move 30 40\nget ov.Left\nget ov.Top\n"
      "picture p 4 4\nset ov.Pict p\nget ov.Pict\nset ov.Pict nil\nget ov.Pict\n"
      "get ov.WindowHandle\ncall ov.Close\n");
  EXPECT_EQ(failure, "");
  EXPECT_THAT(printed, ::testing::ElementsAre(
                           "new ov = Constructor(left as integer, top as integer, width as integer, height as integer, "
                           "MacAttributes as integer, WinExStyle as integer, WinStyle as integer)",
                           "ov.Alpha = 1.0", "ov.Alpha = 0.25", "ov.hasShadow = true", "ov.Left = 30", "ov.Top = 40",
                           "ov.Pict = p", "ov.Pict = nil", "ov.WindowHandle = <address 1>"));
}

}  // namespace
