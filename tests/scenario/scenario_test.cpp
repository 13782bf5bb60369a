// Scenarios that cannot run: each is reported at its file and line with the reason, and nothing
// after the step runs. Steps that the reader refuses stop the scenario before any step runs; the
// others run in the simulated host up to the failing step. Also the reader's words and the host
// version notation.
#include "tools/scenario/Scenario.h"

#include <gmock/gmock.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <thread>

#include "simhost/pictures/Pictures.h"
#include "tests/support/HostTest.h"
#include "tools/scenario/Drawing.h"
#include "tools/scenario/Progress.h"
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
    std::string reason;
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
      {"move 99999999999999999999 1\n", 1, "number too large: 99999999999999999999"},
      {"picture p 99999999999999999999 10\n", 1, "number too large: 99999999999999999999"},
      {"scroll 1 1 0 -1e999\n", 1, "number too large: -1e999"},
      {std::string("print \"a\0b\"\n", 11), 1, "NUL"},
      {"pr\x01int\xC3 \"x\"\n", 1, "unknown step the word pr\\x01int\\xC3 (qlxhost"},
      {"fly" + std::string(100000, 'y') + "\n", 1, "the line is longer than 4 KiB"},
      {"fly" + std::string(4000, 'y') + "\n", 1, "unknown step the word fly" + std::string(57, 'y') + "... (qlxhost"},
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

// The forms a host version has, and nothing else: a year from 2000 to 2100 and a release of 0 to
// 12 hundredths, after a point or an r.
TEST(ScenarioReader, HostVersionNotation) {
  const std::pair<const char*, double> good[] = {{"2021.0", 2021.0},   {"2013.04", 2013.04}, {"2013r4", 2013.04},
                                                 {"2013R12", 2013.12}, {"2000.0", 2000},     {"2019r1", 2019.01},
                                                 {"2100.1", 2100.10},  {"2010r5", 2010.05}};
  for (const auto& [text, version] : good) EXPECT_EQ(scenario::parseHostVersion(text), version) << text;
  for (const char* text :
       {"1999.0",  "2101.0",   "inf",      "nan",      "-2021",   "2013r",   "r4",    "2013r0",  "2013r13",
        "2013r99", "2013r123", "2013r4.5", "2021.0x",  "",        "1e999",   "1e308", "1e5",     "0x7e5",
        "2021",    "2021.5",   "2013.13",  "2021.000", "02021.0", " 2021.0", "2021.", "2021.-1", "\xC3\xA9"}) {
    try {
      scenario::parseHostVersion(text);
      ADD_FAILURE() << "taken: " << text;
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(e.what(), "not a host version: " + scenario::cutShort(text) +
                              " (YEAR.RELEASE or YEARrRELEASE, as 2021.0, 2013.04 or 2013r4: the year 2000 to 2100, "
                              "the release 0 to 12)");
    }
  }
}

// What a message shows of a word: bytes that would not print, or would print as nothing, escaped;
// at most 60 characters of it, cut at a character.
TEST(ScenarioReader, MessagesShowWordsEscapedAndCutShort) {
  const std::pair<std::string, std::string> escaped[] = {
      {std::string("a\0b", 3), "a\\x00b"},
      {"tab\there", "tab\\x09here"},
      {"\x1b[31mred", "\\x1B[31mred"},
      {"del\x7F", "del\\x7F"},
      {"caf\xC3", "caf\\xC3"},                                   // a character cut off at its first byte
      {"caf\xC3\xA9 \xE2\x9C\x93", "caf\xC3\xA9 \xE2\x9C\x93"},  // é and a check mark print
      {"\xC0\xAF", "\\xC0\\xAF"},                                // an overlong form
      {"\xED\xA0\x80", "\\xED\\xA0\\x80"},                       // a surrogate
      {"\xC2\x85", "\\xC2\\x85"},                                // a control character of Latin 1
      {"\xEF\xBB\xBF"
       "print",
       "\\xEF\\xBB\\xBF"
       "print"},  // an invisible byte-order mark
      {"\xE2\x80\xAE"
       "evil",
       "\\xE2\\x80\\xAE"
       "evil"},  // text turned right to left
  };
  for (const auto& [text, shown] : escaped) EXPECT_EQ(scenario::printable(text), shown) << shown;

  EXPECT_EQ(scenario::cutShort(std::string(60, 'x')), std::string(60, 'x'));
  EXPECT_EQ(scenario::cutShort(std::string(61, 'x')), std::string(60, 'x') + "...");
  std::string accents;
  for (int i = 0; i < 100; ++i) accents += "\xC3\xA9";
  EXPECT_EQ(scenario::cutShort(accents), accents.substr(0, 120) + "...") << "60 characters, not 60 bytes";
}

TEST(ScenarioReader, AByteOrderMarkBeforeTheFirstLineIsSkipped) {
  scenario::Scenario s = scenario::parse(
      "\xEF\xBB\xBF"
      "print \"first\"\nprint \"second\"\n",
      "bom.scenario");
  ASSERT_EQ(s.steps.size(), 2u);
  EXPECT_EQ(s.steps[0].verb, "print");
  EXPECT_EQ(s.steps[0].line, 1);
  try {
    scenario::parse(
        "print \"first\"\n\xEF\xBB\xBF"
        "print \"second\"\n",
        "bom.scenario");
    ADD_FAILURE() << "a mark inside the text was taken";
  } catch (const ScenarioError& e) {
    EXPECT_EQ(e.what(), std::string("bom.scenario:2: unknown step the word \\xEF\\xBB\\xBF"
                                    "print (qlxhost --help lists them)"));
  }
}

// A scenario is read up to a limit, the whole and each line; a device or a pipe without end is
// refused once the limit is passed, and a directory is no scenario.
TEST(ScenarioReader, ReadingIsBounded) {
  const std::string dir = ::testing::TempDir();
  const std::string exact = dir + "exact.scenario", over = dir + "over.scenario";
  std::ofstream(exact) << "print \"" << std::string(55, 'x') << "\"\n";  // 64 bytes, a line of 63
  std::ofstream(over) << "print \"" << std::string(56, 'x') << "\"\n";
  scenario::ReadLimits small;
  small.bytes = 64;
  small.lineBytes = 63;
  EXPECT_EQ(scenario::parseFile(exact, small).steps.size(), 1u) << "as large as the limit";
  struct Case {
    std::string path;
    int line;
    std::string reason;
  } cases[] = {
      {over, 0, "cannot read the scenario: it is larger than 64 bytes, the most qlxhost reads of a scenario"},
      {"/dev/zero", 0, "cannot read the scenario: it is larger than 64 bytes, the most qlxhost reads of a scenario"},
      {dir, 0, "cannot read the scenario: Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    try {
      scenario::parseFile(c.path, small);
      ADD_FAILURE() << "read without error";
    } catch (const ScenarioError& e) {
      EXPECT_EQ(e.line(), c.line);
      EXPECT_EQ(e.reason(), c.reason);
    }
  }
  small.bytes = 1 << 20;
  try {
    scenario::parseFile(over, small);
    ADD_FAILURE() << "a line longer than the limit was read";
  } catch (const ScenarioError& e) {
    EXPECT_EQ(e.line(), 1);
    EXPECT_EQ(e.reason(),
              "the line is longer than 63 bytes, the most a line may hold: print \"" + std::string(53, 'x') + "...");
  }
  scenario::ReadLimits standard;
  EXPECT_EQ(standard.bytes, 1u << 20);
  EXPECT_EQ(standard.lineBytes, 4096u);
  try {
    scenario::parseFile("/dev/zero");
    ADD_FAILURE() << "read without end";
  } catch (const ScenarioError& e) {
    EXPECT_EQ(e.reason(), "cannot read the scenario: it is larger than 1 MiB, the most qlxhost reads of a scenario");
  }
}

// What a StepProgress wrote, read through the file's name while the watcher may still write.
std::string progressWritten(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A step that runs longer than the delay is shown, rewritten while it runs and erased when the
// next starts; a step that ends before the delay shows nothing. The delays are far apart (none
// and an hour) and the test waits for the line itself, so a busy machine changes nothing.
TEST(StepProgress, ALongStepIsShownWhileItRunsAndAQuickOneIsNot) {
  char path[] = "/tmp/qlx-progress-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  FILE* out = fdopen(fd, "w");
  ASSERT_NE(out, nullptr);
  {
    scenario::StepProgress progress(out, std::chrono::hours(1));
    progress.step("quick.scenario:1: print");
    progress.step("");
  }
  EXPECT_EQ(progressWritten(path), "") << "a step shorter than the delay is never shown";
  {
    scenario::StepProgress progress(out, std::chrono::milliseconds(0));
    progress.step("slow.scenario:2: drag");
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (progressWritten(path).find("still running") == std::string::npos &&
           std::chrono::steady_clock::now() < giveUp)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    progress.step("");
  }
  std::fclose(out);
  const std::string written = progressWritten(path);
  std::remove(path);
  EXPECT_THAT(written, ::testing::StartsWith("\r\x1b[Kqlxhost: slow.scenario:2: drag: still running ("));
  EXPECT_THAT(written, ::testing::EndsWith(" s)\r\x1b[K")) << "erased when the steps are over";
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

  // The KeyDown lines of key steps played into an overlay that has the focus and takes every key.
  std::vector<std::string> keyDowns(const std::string& keySteps) {
    auto [printed, failure] =
        play("on ov.KeyDown answer true\nnew ov 10 10 50 50\ncall ov.Show\ncall ov.SetFocus\n" + keySteps);
    EXPECT_EQ(failure, "");
    std::vector<std::string> lines;
    for (const std::string& line : printed)
      if (line.rfind("ov.KeyDown", 0) == 0) lines.push_back(line);
    return lines;
  }
  static std::string keyDownLine(const std::string& shown, int keyCode, uint64_t modifiers) {
    return "ov.KeyDown(key=\"" + shown + "\", keyCode=" + std::to_string(keyCode) +
           ", modifiers=" + std::to_string(modifiers) + ") -> true";
  }
};

TEST_F(ScenarioRun, AStepThatCannotRunStopsTheScenarioThere) {
  {
    std::ofstream notAPicture(directory() + "not-a-picture.png");
    notAPicture << "this is text, not a PNG file\n";
    // A PNG's signature and header, 20000 x 20000 RGBA, and no data: refused by its header.
    std::ofstream huge(directory() + "huge.png", std::ios::binary);
    huge << std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x4e\x20\0\0\x4e\x20\x08\x06\0\0\0", 29);
  }
  {
    // The first 300 bytes of a PNG file: a screenshot's.
    play("screenshot \"" + directory() + "whole.png\"\n");
    std::ifstream whole(directory() + "whole.png", std::ios::binary);
    std::string start(300, '\0');
    whole.read(start.data(), 300);
    std::ofstream(directory() + "truncated.png", std::ios::binary) << start;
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
      {"circle ov 5 5 3 0 0 0",
       "circle on an overlay paints in its Draw event, which gets its context as a CGContextQLX: load the sibling "
       "plugins first (siblings all)"},
      {"picture p file \"missing.png\"", "cannot read " + dir + "missing.png: No such file or directory"},
      {"picture p file \"not-a-picture.png\"", "the picture does not load: " + dir + "not-a-picture.png"},
      {"desktop picture \"missing.png\"", "cannot read " + dir + "missing.png: No such file or directory"},
      {"desktop picture \"not-a-picture.png\"", "the picture does not load: " + dir + "not-a-picture.png"},
      {"picture p 0 10", "a picture is 1 to 4096 pixels wide and high"},
      {"picture p file \"huge.png\"",
       "a picture is 1 to 4096 pixels wide and high, and " + dir + "huge.png is 20000 x 20000"},
      {"desktop picture \"huge.png\"",
       "a desktop picture is 1 to 8192 pixels wide and high, and " + dir + "huge.png is 20000 x 20000"},
      {"picture p file \"truncated.png\"",
       "the picture does not load: " + dir + "truncated.png is truncated: the file ends before its picture does"},
      {"desktop picture \"truncated.png\"",
       "the picture does not load: " + dir + "truncated.png is truncated: the file ends before its picture does"},
      {"screens 8192x8192 8192x8192 8192x8192",
       "the screens are at most 16384 points wide together (the widest screen image), and these are 24576"},
      {"draw ov nothing", "there is no picture named nothing"},
      {"picture g 4 4 gd\ndraw ov g", "draw takes a desktop application's picture (cg)"},
      {"picture p 4 4\ndraw ov p",
       "draw on an overlay paints in its Draw event, which gets its context as a CGContextQLX"},
      {"picture p 4 4\ndraw p p", "draw paints into an overlay's Draw event, and p is a picture"},
      {"on ov.Draw answer 1", "on NAME.Draw takes no answer"},
      {"call other.Show", "there is no overlay named other"},
      {"call ov.Close\ncall ov.Show", "ov was closed at line 2: there is no overlay to act on"},
      {"call ov.Close\nclick 1 1\nrect ov 1 1 2 2 0 0 0", "ov was closed at line 2: there is no overlay to act on"},
      {"host 2013r4", "the host version is set before the plugin loads"},
      {"app console", "the application kind is set before the plugin loads"},
      {"new ov 1 1 10 10", "the name ov is taken already"},
      {"window notes\x96 1 1 10 10 0 0 0", "a name is UTF-8 text: notes\\x96"},
      {"picture p\xff 4 4", "a name is UTF-8 text: p\\xFF"},
      {"on ov.menuForEvent menu \"A\" \"B\xff\"", "a menu's titles are UTF-8 text: B\\xFF"},
      {"new o2 1 1 10 1.5",
       "Constructor(left as integer, top as integer, width as integer, height as integer, WindowsNoActivate as "
       "boolean = false, WindowsTopMost as boolean=true): height is an Integer, not the number 1.5"},
      {"new o2 1 1", "no Constructor takes 2 arguments"},
      {"desktop 300 0 0", "a colour channel is 0 to 255, not 300"},
      {"type \"caf\xc3\"", "type takes UTF-8 text, and the byte \\xC3 at 4 begins no UTF-8 character"},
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

// A word the runner quotes in a message is cut short there, also a part of NAME.MEMBER.
// A print step's text is the scenario's, but the terminal is the user's: its control bytes go
// escaped, the rest as written.
TEST_F(ScenarioRun, APrintedTextShowsItsControlBytesEscaped) {
  auto [printed, failure] = play("print \"red \x1b[31m, caf\xc3\xa9, bell\x07\"\n");
  ASSERT_TRUE(failure.empty()) << failure;
  EXPECT_THAT(printed, ::testing::Contains("red \\x1B[31m, caf\xc3\xa9, bell\\x07"));
}

TEST_F(ScenarioRun, AWordInAMessageIsCutShort) {
  const std::string longName(3000, 'A');
  const std::pair<std::string, std::string> cases[] = {
      {"set ov." + longName + " 1", "OverlayQLX has no property " + longName.substr(0, 60) + "..."},
      {"call " + longName + ".Show",
       "there is no overlay named " + longName.substr(0, 60) + "... (create it with new)"},
      {"set ov.Alpha \"" + longName + "\"",
       "Alpha as Double: the value is a Double, not the text \"" + longName.substr(0, 60) + "...\""},
  };
  for (const auto& [text, reason] : cases) {
    ScenarioError error("", 0, "");
    play("new ov 10 10 50 50\n" + text + "\n", &error);
    EXPECT_EQ(error.reason(), reason);
  }
}

// A screenshot is written under another name and renamed when complete: one that cannot be
// written leaves no file, neither under its name nor the other.
TEST_F(ScenarioRun, AScreenshotThatFailsLeavesNoFile) {
  const std::string dir = directory();
  ::mkdir((dir + "taken.png").c_str(), 0755);
  struct Case {
    std::string steps;
    std::string path;
    std::string reason;
    rlim_t largestFile = RLIM_INFINITY;
  } cases[] = {
      {"screens none", dir + "no-screen.png", "there is no screen to write"},
      {"", dir + "no-such-folder/x.png", "cannot write " + dir + "no-such-folder/x.png: No such file or directory"},
      {"", dir + "taken.png", "cannot write " + dir + "taken.png: Is a directory"},
      {"", dir + "too-large.png", "cannot write " + dir + "too-large.png: File too large", 4096},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // A file may grow to this size; writing past it fails instead of ending the process.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit before{};
    ::getrlimit(RLIMIT_FSIZE, &before);
    rlimit limit = before;
    limit.rlim_cur = c.largestFile;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ScenarioError error("", 0, "");
    auto [printed, failure] = play(c.steps + "\nscreenshot \"" + c.path + "\"\n", &error);
    ::setrlimit(RLIMIT_FSIZE, &before);
    EXPECT_EQ(error.reason(), c.reason);
    struct stat status {};
    EXPECT_TRUE(c.path == dir + "taken.png" || ::stat(c.path.c_str(), &status) != 0) << "a file is left";
    EXPECT_NE(::stat((c.path + ".tmp").c_str(), &status), 0) << "the temporary file is left";
  }
  auto [printed, failure] = play("screenshot \"" + dir + "written.png\"\n");
  EXPECT_EQ(failure, "");
  struct stat status {};
  EXPECT_EQ(::stat((dir + "written.png").c_str(), &status), 0);
  EXPECT_GT(status.st_size, 1000);
  EXPECT_NE(::stat((dir + "written.png.tmp").c_str(), &status), 0);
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

// A width or height the OS would not keep is a warning at its line, not an error: the step runs,
// and the program reads back the size the window got. A size of 0 it keeps, without a word.
TEST_F(ScenarioRun, SizesTheOSWouldNotKeepAreWarnedOfAndTheStepsRun) {
  scenario::RunOptions options;
  std::vector<std::string> warnings;
  options.warn = [&](const std::string& line) { warnings.push_back(line); };
  auto [printed, failure] = play(
      "new ov 0 0 -100 20000\nget ov.Width\nget ov.Height\n"
      "call ov.Resize 10000 -5\nset ov.Width 10001\nset ov.Left -50000\nget ov.Width\nset ov.Height 0\nget ov.Height\n",
      nullptr, options);
  EXPECT_EQ(failure, "");
  EXPECT_THAT(printed,
              ::testing::IsSupersetOf({"ov.Width = 0", "ov.Height = 10000", "ov.Width = 10000", "ov.Height = 0"}));
  EXPECT_THAT(warnings,
              ::testing::ElementsAre(
                  "case.scenario:1: warning: ov's width -100 is negative: the OS keeps no negative size, and the "
                  "window is 0 points wide",
                  "case.scenario:1: warning: ov's height 20000 is more than the largest window the OS keeps: the "
                  "window is 10000 points high",
                  "case.scenario:4: warning: ov's height -5 is negative: the OS keeps no negative size, and the "
                  "window is 0 points high",
                  "case.scenario:5: warning: ov's width 10001 is more than the largest window the OS keeps: the "
                  "window is 10000 points wide"));
}

// Steps that run but will not do what they seem to are warned of at their line, and run.
TEST_F(ScenarioRun, StepsThatWillNotDoWhatTheySeemAreWarnedOfAtTheirLine) {
  const std::string noScreen = ": a pointer cannot get there, and the event is made there all the same";
  const std::string paintsNothing =
      "painter has a Draw handler (line 4) that paints nothing: a Draw handler takes the painting over, so painter "
      "shows nothing of its Pict (paint in Draw with draw painter PICTURE, or fill, rect, circle, gradient on painter)";
  struct Case {
    std::string text;
    std::vector<std::string> warnings;
  } cases[] = {
      // Before any case loads the sibling plugins, which stay loaded for the process.
      {"picture p 20 20\non painter.Draw\nnew painter 10 10 20 20\nset painter.Pict p\ncall painter.UpdateShow",
       {"case.scenario:5: warning: painter has a Draw handler (line 2) that gets no context to paint into, the "
        "sibling plugins not being loaded (siblings all): a Draw handler takes the painting over, so painter shows "
        "nothing of its Pict"}},
      {"", {"case.scenario: warning: the scenario has no steps"}},
      {"# a comment\n\n", {"case.scenario: warning: the scenario has no steps"}},
      {"click 99999 5\nmove 1439 899\nscroll -1 10 0 1",
       {"case.scenario:1: warning: 99999, 5 is on no screen (1440x900 at 0, 0)" + noScreen,
        "case.scenario:3: warning: -1, 10 is on no screen (1440x900 at 0, 0)" + noScreen}},
      {"screens 800x600 400x300\ndrag 100 100 1100 400\nmove 1100 200",
       {"case.scenario:2: warning: 1100, 400 is on no screen (800x600 at 0, 0; 400x300 at 800, 0)" + noScreen}},
      {"screens none\nclick 1 1", {"case.scenario:2: warning: 1, 1 is on no screen (there is none)" + noScreen}},
      {"siblings all\npicture p 20 20\nfill p 255 0 0\non painter.Draw\nnew painter 10 10 20 20\n"
       "set painter.Pict p\ncall painter.UpdateShow\ncall painter.Hide\ncall painter.Show",
       {"case.scenario:7: warning: " + paintsNothing}},
      {"siblings all\npicture p 20 20\nnew painter 10 10 20 20\non painter.Draw\ndraw painter p\n"
       "call painter.Show\nfill painter 0 0 0",
       {}},
      {"new ov 10 10 50 50\nset ov.Title \"caf\xC3\"\nset ov.Title \"caf\xC3\xA9\"",
       {"case.scenario:2: warning: the text \"caf\\xC3\" is not UTF-8, and the plugin makes a Cocoa string only of "
        "UTF-8: it gets none"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    scenario::RunOptions options;
    std::vector<std::string> warnings;
    options.warn = [&](const std::string& line) { warnings.push_back(line); };
    auto [printed, failure] = play(c.text, nullptr, options);
    EXPECT_EQ(failure, "");
    EXPECT_EQ(warnings, c.warnings);
  }
}

// A program still holds an overlay that closed itself in a handler: it reads every property
// of it, and the step prints what the plugin answers.
TEST_F(ScenarioRun, AClosedOverlayIsReadAsTheProgramReadsIt) {
  std::string text =
      "siblings all\npicture p 50 50\non x.MouseDown close\nnew x 10 10 50 50\nset x.Pict p\n"
      "call x.UpdateShow\nclick 20 20\n";
  const simhost::PluginClassInfo& info = *host().pluginClass("OverlayQLX");
  std::vector<std::string> names;
  for (const simhost::PluginProperty& p : info.properties) names.push_back(p.name);
  for (const simhost::PluginMethod& m : info.methods)
    if (m.usedAsProperty()) names.push_back(m.declaration.name);
  for (const std::string& name : names) text += "get x." + name + "\n";
  auto [printed, failure] = play(text);
  EXPECT_EQ(failure, "");
  EXPECT_THAT(printed, ::testing::IsSupersetOf({"x closes itself", "x.Visible = false"}));
  for (const std::string& name : names)
    EXPECT_THAT(printed, ::testing::Contains(::testing::StartsWith("x." + name + " = ")));
}

// Every named key reaches the program's KeyDown handler with the characters, the virtual key
// code and the flags the OS gives its events; the printed line shows the characters that do not
// show as themselves escaped.
TEST_F(ScenarioRun, NamedKeysReachKeyDownWithTheCharactersAndCodesOfTheOS) {
  const uint64_t keypad = 1u << 21, function = 1u << 23, arrow = keypad | function;
  struct Case {
    const char* name;
    const char* shown;
    int keyCode;
    uint64_t modifiers;
  } cases[] = {
      {"return", "\\r", 0x24, 0},
      {"enter", "\\u{03}", 0x4C, keypad},
      {"tab", "\\t", 0x30, 0},
      {"space", " ", 0x31, 0},
      {"delete", "\\u{7F}", 0x33, 0},
      {"escape", "\\u{1B}", 0x35, 0},
      {"forward-delete", "\\u{F728}", 0x75, function},
      {"home", "\\u{F729}", 0x73, function},
      {"end", "\\u{F72B}", 0x77, function},
      {"page-up", "\\u{F72C}", 0x74, function},
      {"page-down", "\\u{F72D}", 0x79, function},
      {"up", "\\u{F700}", 0x7E, arrow},
      {"down", "\\u{F701}", 0x7D, arrow},
      {"left", "\\u{F702}", 0x7B, arrow},
      {"right", "\\u{F703}", 0x7C, arrow},
      {"f1", "\\u{F704}", 0x7A, function},
      {"f2", "\\u{F705}", 0x78, function},
      {"f3", "\\u{F706}", 0x63, function},
      {"f4", "\\u{F707}", 0x76, function},
      {"f5", "\\u{F708}", 0x60, function},
      {"f6", "\\u{F709}", 0x61, function},
      {"f7", "\\u{F70A}", 0x62, function},
      {"f8", "\\u{F70B}", 0x64, function},
      {"f9", "\\u{F70C}", 0x65, function},
      {"f10", "\\u{F70D}", 0x6D, function},
      {"f11", "\\u{F70E}", 0x67, function},
      {"f12", "\\u{F70F}", 0x6F, function},
  };
  std::string steps;
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    steps += std::string("key ") + c.name + "\n";
    expected.push_back(keyDownLine(c.shown, c.keyCode, c.modifiers));
  }
  steps += "key up shift\n";
  expected.push_back(keyDownLine("\\u{F700}", 126, arrow | (1u << 17)));
  EXPECT_EQ(keyDowns(steps), expected);

  // --help names every one of them.
  // The key step's lines, from its usage to the next step's, joined where they were wrapped.
  const std::string help = scenario::languageSummary(), intro = "a named key: ";
  size_t usage = help.find("\n  key ");
  ASSERT_NE(usage, std::string::npos);
  std::smatch nextStep;
  std::string rest = help.substr(usage + 1);
  ASSERT_TRUE(std::regex_search(rest, nextStep, std::regex("\n  [^ ]")));
  std::string section = std::regex_replace(rest.substr(0, nextStep.position()), std::regex("\n +"), " ");
  size_t from = section.find(intro);
  ASSERT_NE(from, std::string::npos);
  std::string list = section.substr(from + intro.size());
  std::vector<std::string> listed;
  const std::regex comma(", ");
  for (std::sregex_token_iterator it(list.begin(), list.end(), comma, -1), end; it != end; ++it) listed.push_back(*it);
  for (const Case& c : cases) EXPECT_THAT(listed, ::testing::Contains(c.name));
  EXPECT_EQ(listed.size(), std::size(cases));
}

// type takes any text: what a US key types comes with that key's code (and Shift where the
// character needs it), any other character as an input method hands it over, one event each
// with the character and key code 0; control characters typed go as their keys.
TEST_F(ScenarioRun, TypeTakesAnyTextAndCharactersOffTheKeyboardComeWithKeyCodeZero) {
  auto [printed, failure] = play(
      "on ov.KeyDown answer true\nnew ov 10 10 50 50\ncall ov.Show\ncall ov.SetFocus\n"
      "type \"b\xc3\xa9\xe2\x9c\x93\xe6\x97\xa5\xe6\x9c\xac"
      "B\t\xf0\x9f\x98\x80\\\\\\\"\"\n");
  EXPECT_EQ(failure, "");
  std::vector<std::string> keyDowns;
  for (const std::string& line : printed)
    if (line.rfind("ov.KeyDown", 0) == 0) keyDowns.push_back(line);
  EXPECT_THAT(keyDowns, ::testing::ElementsAre("ov.KeyDown(key=\"b\", keyCode=11, modifiers=0) -> true",
                                               "ov.KeyDown(key=\"\xc3\xa9\", keyCode=0, modifiers=0) -> true",
                                               "ov.KeyDown(key=\"\xe2\x9c\x93\", keyCode=0, modifiers=0) -> true",
                                               "ov.KeyDown(key=\"\xe6\x97\xa5\", keyCode=0, modifiers=0) -> true",
                                               "ov.KeyDown(key=\"\xe6\x9c\xac\", keyCode=0, modifiers=0) -> true",
                                               "ov.KeyDown(key=\"B\", keyCode=11, modifiers=131072) -> true",
                                               "ov.KeyDown(key=\"\\t\", keyCode=48, modifiers=0) -> true",
                                               "ov.KeyDown(key=\"\xf0\x9f\x98\x80\", keyCode=0, modifiers=0) -> true",
                                               "ov.KeyDown(key=\"\\\\\", keyCode=42, modifiers=0) -> true",
                                               "ov.KeyDown(key=\"\\\"\", keyCode=39, modifiers=131072) -> true"));
}

// The shapes painted in rows leave every pixel as the plain per-pixel form below does: each
// pixel whose centre the shape covers mixed with what it held, source over destination in
// straight colour, rounded to the nearest, in every native form of pictures, over pixels that
// differ from their neighbours.
class ShapesOnPictures : public ScenarioRun {
 protected:
  static uint8_t mix(uint8_t from, uint8_t to, double t) { return uint8_t(std::lround(from + (to - from) * t)); }
  static simhost::RGBA over(scenario::RGBAColour top, simhost::RGBA below) {
    double a = top.a / 255.0, b = below.a / 255.0, out = a + b * (1 - a);
    if (out <= 0) return simhost::RGBA{0, 0, 0, 0};
    auto channel = [&](uint8_t t, uint8_t u) { return uint8_t(std::lround((t * a + u * b * (1 - a)) / out)); };
    return simhost::RGBA{channel(top.r, below.r), channel(top.g, below.g), channel(top.b, below.b),
                         uint8_t(std::lround(out * 255))};
  }
  static void paintEachPixel(REALpicture picture, const scenario::Paint& p) {
    const simhost::PictureState& s = simhost::pictureState(picture);
    const std::vector<double>& n = p.numbers;
    for (int64_t y = 0; y < s.height; ++y) {
      for (int64_t x = 0; x < s.width; ++x) {
        double cx = x + 0.5, cy = y + 0.5;
        scenario::RGBAColour c = p.colour;
        bool covered = true;
        if (p.shape == scenario::Paint::Shape::Rect)
          covered = cx >= n[0] && cx < n[0] + n[2] && cy >= n[1] && cy < n[1] + n[3];
        if (p.shape == scenario::Paint::Shape::Circle) covered = std::hypot(cx - n[0], cy - n[1]) <= n[2];
        if (p.shape == scenario::Paint::Shape::Gradient) {
          double extent = double(p.across ? s.width : s.height),
                 t = extent > 1 ? ((p.across ? cx : cy) - 0.5) / (extent - 1) : 0;
          c = {mix(p.colour.r, p.second.r, t), mix(p.colour.g, p.second.g, t), mix(p.colour.b, p.second.b, t),
               mix(p.colour.a, p.second.a, t)};
        }
        if (covered) simhost::setPixel(picture, x, y, over(c, simhost::pixelAt(picture, x, y)));
      }
    }
  }
};

TEST_F(ShapesOnPictures, PaintedInRowsEveryPixelEndsAsPaintedOneByOne) {
  using Shape = scenario::Paint::Shape;
  struct Form {
    const char* name;
    simhost::NativeForm form;
    bool alpha;
  } forms[] = {{"cg", simhost::NativeForm::CGContext, false},
               {"cg alpha", simhost::NativeForm::CGContext, true},
               {"gd", simhost::NativeForm::GDTrueColor, false},
               {"gd alpha", simhost::NativeForm::GDTrueColor, true},
               {"gd palette", simhost::NativeForm::GDPalette, false}};
  struct Case {
    const char* name;
    Shape shape;
    std::vector<double> numbers;
    bool across;
  } cases[] = {{"fill", Shape::Fill, {}, false},
               {"rect", Shape::Rect, {-3, 4, 20, 11}, false},
               {"rect off the picture", Shape::Rect, {40, 0, 5, 5}, false},
               {"circle", Shape::Circle, {17, 9, 12}, false},
               {"circle past the edges", Shape::Circle, {-2, 30, 19}, false},
               {"gradient down", Shape::Gradient, {}, false},
               {"gradient across", Shape::Gradient, {}, true}};
  for (const Form& form : forms) {
    for (const Case& c : cases) {
      for (uint8_t alpha : {uint8_t(255), uint8_t(97)}) {
        SCOPED_TRACE(std::string(form.name) + " " + c.name + " alpha " + std::to_string(alpha));
        simhost::PictureOptions options;
        options.width = 37;
        options.height = 23;
        options.form = form.form;
        options.hasAlphaChannel = form.alpha;
        simhost::Value inRows = simhost::newPicture(options), oneByOne = simhost::newPicture(options);
        // Stripes of three colours, two pixels wide, with a transparent one where there is alpha.
        for (int64_t y = 0; y < options.height; ++y)
          for (int64_t x = 0; x < options.width; ++x) {
            int k = int((x / 2 + y) % 3);
            simhost::RGBA p{uint8_t(40 * k), uint8_t(200 - 50 * k), 90,
                            uint8_t(k == 2 && form.alpha ? 0 : 255 - 60 * k)};
            for (const simhost::Value* v : {&inRows, &oneByOne}) simhost::setPixel(simhost::pictureHandle(*v), x, y, p);
          }
        scenario::Paint paint;
        paint.shape = c.shape;
        paint.numbers = c.numbers;
        paint.across = c.across;
        paint.colour = {250, 20, 120, alpha};
        paint.second = {10, 240, 30, uint8_t(alpha / 2)};
        scenario::paintPicture(inRows, paint);
        paintEachPixel(simhost::pictureHandle(oneByOne), paint);
        int differing = 0;
        for (int64_t y = 0; y < options.height; ++y)
          for (int64_t x = 0; x < options.width; ++x)
            differing += !(simhost::pixelAt(simhost::pictureHandle(inRows), x, y) ==
                           simhost::pixelAt(simhost::pictureHandle(oneByOne), x, y));
        EXPECT_EQ(differing, 0);
      }
    }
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

// What the user does reaches the overlay as the events a hand and a keyboard make, and each line
// is printed where its event happened: the handlers' lines and what the window server did with
// the event (passed it up the chain, showed a menu, dragged the window) in the order of the
// events. Each case's lines are those after its "--".
TEST_F(ScenarioRun, TheUsersStepsPrintWhatEachEventDidInTheOrderOfTheEvents) {
  const std::string shown =
      "siblings all\npicture p 100 100\nfill p 40 80 200\nnew ov 100 100 100 100\nset ov.Pict p\n"
      "call ov.UpdateShow\n";
  const std::string mouse = "on ov.MouseDown\non ov.MouseDragged\non ov.MouseUp\n";
  const std::string passed = "overlay ov passed ";
  struct Case {
    std::string name;
    std::string text;
    std::vector<std::string> expected;
  } cases[] = {
      {"a drag: each event's lines where it happened",
       mouse + shown + "print \"--\"\ndrag 150 150 170 170 2\n",
       {"ov.MouseDown(x=50, y=50, modifiers=256) -> false", passed + "mouseDown: up its responder chain",
        "ov.MouseDragged(x=60, y=60, modifiers=256) -> false", passed + "mouseDragged: up its responder chain",
        "ov.MouseDragged(x=70, y=70, modifiers=256) -> false", passed + "mouseDragged: up its responder chain",
        "ov.MouseUp(x=70, y=70, modifiers=256) -> false", passed + "mouseUp: up its responder chain"}},
      {"a drag by the background: the window server takes the rest of the gesture",
       mouse + shown + "set ov.MovableByWindowBackground true\nprint \"--\"\ndrag 150 150 170 170 2\nget ov.Left\n",
       {"ov.MouseDown(x=50, y=50, modifiers=256) -> false", passed + "mouseDown: up its responder chain",
        "overlay ov is dragged by the window server: the drag's moves and mouse-up reach no view", "ov.Left = 120"}},
      {"an overlay moved under the still pointer: the entry comes before the click",
       mouse + "on ov.MouseEnter\n" + shown + "move 500 500\ncall ov.Move 450 450\nprint \"--\"\nclick 500 500\n",
       {"ov.MouseEnter(x=50, y=50, modifiers=256)", passed + "mouseEntered: up its responder chain",
        "ov.MouseDown(x=50, y=50, modifiers=256) -> false", passed + "mouseDown: up its responder chain",
        "ov.MouseUp(x=50, y=50, modifiers=256) -> false", passed + "mouseUp: up its responder chain"}},
      {"a control-click: the context menu, which takes the mouse-up",
       mouse + "on ov.menuForEvent menu \"Copy\"\n" + shown + "print \"--\"\nclick 150 150 control\n",
       {"ov.MouseDown(x=50, y=50, modifiers=262400) -> false", "ov.menuForEvent(NSEvent=NSEventQLX) -> menu",
        "menu shown: \"Copy\""}},
      {"a control-click on a movable overlay: the menu, and no drag",
       mouse + "on ov.menuForEvent menu \"Copy\"\n" + shown +
           "set ov.MovableByWindowBackground true\nprint \"--\"\nclick 150 150 control\nget ov.Left\n",
       {"ov.MouseDown(x=50, y=50, modifiers=262400) -> false", "ov.menuForEvent(NSEvent=NSEventQLX) -> menu",
        "menu shown: \"Copy\"", "ov.Left = 100"}},
      {"the wheel with modifiers",
       "on ov.MouseWheel\n" + shown + "print \"--\"\nscroll 150 150 0 -2 shift option\n",
       {"ov.MouseWheel(x=50, y=50, dx=0.0, dy=-2.0, modifiers=655616)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto [printed, failure] = play(c.text);
    EXPECT_EQ(failure, "");
    auto marker = std::find(printed.begin(), printed.end(), "--");
    ASSERT_NE(marker, printed.end());
    EXPECT_EQ(std::vector<std::string>(marker + 1, printed.end()), c.expected);
  }
}

// key takes a character of the US keyboard as well as a named key, and any modifiers: the event
// carries the characters that key gives with them (Shift's character, Option's, Control's code;
// Command changes none), the key's code and the flags.
TEST_F(ScenarioRun, AKeysCharacterTakesModifiersAsTheKeyboardGivesThem) {
  const uint64_t shift = 1u << 17, control = 1u << 18, option = 1u << 19, command = 1u << 20;
  struct Case {
    const char* step;
    const char* shown;
    int keyCode;
    uint64_t modifiers;
  } cases[] = {
      {"key c command", "c", 8, command},
      {"key c", "c", 8, 0},
      {"key C", "C", 8, shift},
      {"key c shift command", "C", 8, shift | command},
      {"key c control", "\\u{03}", 8, control},
      {"key c option", "\xc3\xa7", 8, option},
      {"key c option shift", "\xc3\x87", 8, option | shift},
      {"key e option", "", 14, option},
      {"key 2 shift", "@", 19, shift},
      {"key 2 option", "\xe2\x84\xa2", 19, option},
      {"key [ control", "\\u{1B}", 33, control},
      {"key \"#\"", "#", 20, shift},
      {"key return command", "\\r", 0x24, command},
  };
  std::string steps;
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    steps += std::string(c.step) + "\n";
    expected.push_back(keyDownLine(c.shown, c.keyCode, c.modifiers));
  }
  EXPECT_EQ(keyDowns(steps), expected);
}
