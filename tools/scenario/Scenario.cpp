/*
 * Turns the text of a scenario into steps checked against one table of verbs, from which the help
 * text is written too. A file is read up to a limit, split into lines and then into tokens; the
 * first token picks the verb's rule, and the tokens after it must fit one of that rule's shapes.
 * The first line that fails throws a ScenarioError, so a caller gets a whole scenario or none. The
 * helpers that shorten and escape user text for messages are here as well, with the reading of the
 * host's version notation.
 */
#include "tools/scenario/Scenario.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "tools/scenario/Keys.h"
#include "tools/scenario/Text.h"

namespace scenario {

namespace {

// Control characters, and the format characters a terminal shows as nothing or that turn the
// text around (zero widths, direction marks and overrides, the byte-order mark).
bool isControl(char32_t c) {
  // Both ends belong to a range, so a single character is a pair of equal ends.
  static constexpr std::pair<char32_t, char32_t> kRanges[] = {{0x00, 0x1F},     {0x7F, 0x9F},     {0x200B, 0x200F},
                                                              {0x2028, 0x202E}, {0x2060, 0x206F}, {0xFEFF, 0xFEFF},
                                                              {0xFFF9, 0xFFFB}};
  for (const auto& [first, last] : kRanges)
    if (c >= first && c <= last) return true;
  return false;
}

// "1 MiB", "4 KiB" or "100 bytes".
std::string sizeText(size_t bytes) {
  // Only an exact multiple takes the larger unit: 1048576 is "1 MiB", 4096 is "4 KiB", but 1536
  // stays "1536 bytes". Zero is a multiple of everything, so without the first test it would read
  // "0 MiB".
  if (bytes && bytes % (size_t{1} << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  if (bytes && bytes % 1024 == 0) return std::to_string(bytes >> 10) + " KiB";
  return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

// One verb of the language. Each shape lists the kinds of its words: w word, i integer, n number,
// t text, m member (a word NAME.MEMBER), v any; after '|' the rest is optional, and a final '*'
// makes the kind before it optional and repeatable.
struct VerbRule {
  const char* verb;
  // Alternatives: a step fits when its words match any one of them. The verb itself is not part of
  // a shape.
  std::vector<const char*> shapes;
  const char* usage;
  const char* what;
};

// Built at the first call and never changed after, so the pointers findRule returns stay valid.
// The order here is the order of the help.
const std::vector<VerbRule>& rules() {
  static const std::vector<VerbRule> table = {
      {"host", {"v"}, "host VERSION|none", "the host version (2021.0, 2013r4); none: the host tells none"},
      {"app", {"w"}, "app desktop|console|web|none", "the application kind (desktop pictures or gd pictures)"},
      {"siblings", {"ww*"}, "siblings all|NAME...", "load the sibling plugins, all or the wrapper classes named"},
      {"screens",
       {"ww*"},
       "screens WxH [WxH...]|none",
       "the screens, left to right, tops aligned: each at most 8192x8192, together at most 16384 wide"},
      {"desktop", {"iii", "wt"}, "desktop R G B | desktop picture \"FILE.png\"", "the desktop colour or picture"},
      {"window",
       {"wiiiiiii"},
       "window NAME LEFT TOP WIDTH HEIGHT R G B",
       "an ordinary window of another program, in front and key"},
      {"picture",
       {"wii|w*", "wwt|w*"},
       "picture NAME WIDTH HEIGHT [alpha] [immutable] [cg|gd|palette] | picture NAME file \"FILE.png\" "
       "[cg|gd|palette]",
       "a new host picture: white (transparent with alpha; immutable: its pixels cannot be locked, only copied), "
       "or read from a PNG file (at most 4096 pixels wide and high)"},
      {"fill",
       {"wiii|i"},
       "fill NAME R G B [A]",
       "paint a picture with one colour; on an overlay's name, as rect, circle and gradient too, paint the overlay in "
       "its Draw event instead, each time it is drawn (needs siblings all)"},
      {"rect", {"wiiiiiii|i"}, "rect NAME X Y WIDTH HEIGHT R G B [A]", "paint a rectangle"},
      {"circle", {"wiiiiii|i"}, "circle NAME CX CY RADIUS R G B [A]", "paint a disc"},
      {"gradient", {"wiiiiii|w"}, "gradient NAME R G B R G B [down|across]", "paint a gradient over the whole"},
      {"draw",
       {"ww", "wwii"},
       "draw NAME PICTURE [X Y]",
       "in the Draw event of the overlay NAME, paint the picture (cut by its mask) with its top left at X Y (0 0 "
       "unless given), as a program draws a picture into the context Draw hands it"},
      {"mask", {"ww"}, "mask PICTURE MASKPICTURE", "give a picture its own mask"},
      {"new", {"w|v*"}, "new NAME ARGUMENTS...", "create an OverlayQLX with the constructor that takes these"},
      {"set", {"mv"}, "set NAME.PROPERTY VALUE", "assign a property (OverlayQLX.Debugging for the shared one)"},
      {"get",
       {"m"},
       "get NAME.PROPERTY",
       "print a property's value (of a closed overlay too: the program still holds it)"},
      {"call", {"m|v*"}, "call NAME.METHOD [ARGUMENTS...]", "call a method"},
      {"on",
       {"m|wv*"},
       "on NAME.EVENT|NAME.* [answer VALUE | menu \"TITLE\"... | close]",
       "handle an event: print what it receives and answer (* is every event but Draw). A Draw handler takes the "
       "painting over: the overlay shows what draw, fill, rect, circle and gradient paint on its name, and nothing "
       "of Pict"},
      {"move", {"nn"}, "move X Y", "the user moves the pointer"},
      {"click", {"nn|w*"}, "click X Y [right] [double] [shift|control|option|command...]", "the user clicks"},
      {"drag", {"nnnn|i"}, "drag X1 Y1 X2 Y2 [STEPS]", "the user drags with the left button"},
      {"scroll",
       {"nnnn|w*"},
       "scroll X Y DX DY [shift|control|option|command...]",
       "the user turns the scroll wheel over a point"},
      {"type",
       {"t"},
       "type \"TEXT\"",
       "the user types the text into the key window (a character no US key types comes as from an input method)"},
      {"key",
       {"v|w*"},
       "key CHARACTER|NAME [shift|control|option|command...]",
       "the user presses the key of a character of the US keyboard (\"#\" and \"\\\"\" quoted) or a named key: "},
      {"debugging", {"w"}, "debugging on|off", "the plugin's debug log (lines \"log: ...\")"},
      {"screenshot", {"t"}, "screenshot \"FILE.png\"", "write a PNG of the whole screen"},
      {"print", {"t"}, "print \"TEXT\"", "print a line"},
  };
  return table;
}

// Compares the whole verb, case included; null when the table has no such verb.
const VerbRule* findRule(const std::string& verb) {
  for (const VerbRule& rule : rules()) {
    if (verb == rule.verb) return &rule;
  }
  return nullptr;
}

bool tokenHasKind(const Token& token, char kind) {
  switch (kind) {
    case 'w':
      return token.kind == Token::Kind::Word;
    case 'm': {
      // Only the first point counts, and it needs something on both sides: "a.b" and "a.*" are
      // members, ".b" and "a." are not.
      size_t dot = token.text.find('.');
      return token.kind == Token::Kind::Word && dot != std::string::npos && dot > 0 && dot + 1 < token.text.size();
    }
    case 'i':
      return token.kind == Token::Kind::Integer;
    case 'n':
      return token.isNumber();
    case 't':
      return token.kind == Token::Kind::Text;
    default:
      return true;
  }
}

// Two examples. "wiii|i" has its bar at 4 and becomes "wiiii": 4 or 5 arguments fit. "nn|w*"
// becomes "nnw" with 2 required: two numbers, then any count of words.
bool matchesShape(const std::vector<Token>& args, const std::string& shape) {
  // Each kind is one letter, so the place of the bar is also the number of required kinds. It must
  // be found before the bar is erased.
  size_t bar = shape.find('|');
  std::string kinds = shape;
  kinds.erase(std::remove(kinds.begin(), kinds.end(), '|'), kinds.end());
  bool repeats = !kinds.empty() && kinds.back() == '*';
  if (repeats) kinds.pop_back();
  size_t required = bar == std::string::npos ? kinds.size() : bar;
  // With no bar, the '*' still makes the last kind optional: "ww*" leaves "ww" and requires 1, so
  // one word or more fits.
  if (repeats && bar == std::string::npos) required = kinds.size() - 1;
  if (args.size() < required || (!repeats && args.size() > kinds.size())) return false;
  for (size_t i = 0; i < args.size(); ++i) {
    // Arguments past the end of the list exist only in a repeating shape, the size test having
    // refused the others; they take the last kind.
    char kind = i < kinds.size() ? kinds[i] : kinds.back();
    if (!tokenHasKind(args[i], kind)) return false;
  }
  return true;
}

// A number as written: an optional sign, digits, at most one point. A word written as a number
// that no number of the run holds is an error at its line, not a word.
bool readNumber(const std::string& word, Token& token, const std::string& file, int line) {
  if (word.empty()) return false;
  const char* begin = word.c_str();
  char* end = nullptr;
  // strtod and strtoll set errno on a range error but do not clear it on success, so an old value
  // would look like an error here.
  errno = 0;
  // A point or an exponent makes a real: "1e3" is Real, "1000" is Integer.
  bool real = word.find_first_of(".eE") != std::string::npos;
  size_t digitsAt = (word[0] == '-' || word[0] == '+') ? 1 : 0;
  if (digitsAt >= word.size() || !(std::isdigit(static_cast<unsigned char>(word[digitsAt])) || word[digitsAt] == '.'))
    return false;
  if (real) {
    token.real = std::strtod(begin, &end);
    // Characters left over make it a word, not an error: "1.2.3" ends up as a Word. The value may
    // already be written by then, so a token's kind must be looked at before its number.
    if (*end) return false;
    // ERANGE stands for both ends of the range, and the size of the result tells them apart:
    // 1e-400 comes back near 0, 1e400 as infinity.
    if (errno == ERANGE && std::fabs(token.real) < 1)
      throw ScenarioError(file, line, "number too close to 0: " + cutShort(word) + " (the smallest is about 2.2e-308)");
    if (errno == ERANGE || !std::isfinite(token.real))
      throw ScenarioError(file, line, "number too large: " + cutShort(word) + " (the largest is about 1.8e308)");
    token.kind = Token::Kind::Real;
  } else {
    // Base 10 is fixed, so "010" is ten and not an octal eight. "2013r4" stops at the r and stays
    // a word, which is how a host version of that form gets through.
    token.integer = std::strtoll(begin, &end, 10);
    if (*end) return false;
    if (errno == ERANGE)
      throw ScenarioError(file, line,
                          "number too large: " + cutShort(word) +
                              " (whole numbers go from -9223372036854775808 to 9223372036854775807)");
    token.kind = Token::Kind::Integer;
  }
  // The spelling is kept beside the value, since messages quote the number as the user wrote it.
  token.text = word;
  return true;
}

// Splits a line into tokens: words, numbers and "quoted texts" (with \" and \\), up to a # that
// is not inside quotes.
std::vector<Token> tokenize(const std::string& line, const std::string& file, int number) {
  std::vector<Token> tokens;
  size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    // The carriage return counts as a blank, so lines that end in CR LF read the same as lines
    // that end in LF.
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else if (c == '#') {
      break;
    } else if (c == '"') {
      Token token;
      token.kind = Token::Kind::Text;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char d = line[i++];
        if (d == '"') {
          closed = true;
          break;
        }
        // A backslash escapes only a quote or another backslash. Before anything else it stands
        // for itself: \n in a text is two characters, not a line break.
        if (d == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) d = line[i++];
        token.text += d;
      }
      // The line ends here, so a text cannot run on into the next one.
      if (!closed) throw ScenarioError(file, number, "a text is not closed by \"");
      tokens.push_back(token);
    } else {
      // A quote or a # ends a word even with no blank before it: print"a" is a word and a text.
      // The character at i is none of these, so the word has at least one byte and the loop moves
      // on.
      size_t end = line.find_first_of(" \t\r\"#", i);
      std::string word = line.substr(i, end == std::string::npos ? std::string::npos : end - i);
      i += word.size();
      Token token;
      if (!readNumber(word, token, file, number)) {
        token.kind = Token::Kind::Word;
        token.text = word;
      }
      tokens.push_back(token);
    }
  }
  return tokens;
}

}  // namespace

std::string printable(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const Utf8Character c = utf8CharacterAt(text, i);
    const size_t length = c.length;
    // A length of 0 means that no character starts here. The zero-width space U+200B has three
    // bytes and comes out as \xE2\x80\x8B.
    if (length && !isControl(c.value)) {
      out.append(text, i, length);
      i += length;
      continue;
    }
    // A control character is escaped byte by byte, as is a byte outside any character.
    for (size_t end = i + std::max<size_t>(length, 1); i < end; ++i) {
      // Four characters and the closing NUL fit. The cast below keeps a byte above 7F from being
      // widened as a negative number and printed with more than two digits.
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(text[i]));
      out += escaped;
    }
  }
  return out;
}

std::string cutShort(const std::string& text, size_t longest) {
  size_t at = 0;
  // Counts characters, not bytes, so a cut never falls inside one; a byte outside any character
  // counts as one. Exactly `longest` characters come back unchanged. One more gives a result
  // longer than the text, as the three points are added: 61 letters become 60 and "...".
  for (size_t characters = 0; at < text.size() && characters < longest; ++characters) {
    at += std::max<size_t>(utf8CharacterAt(text, at).length, 1);
  }
  return at < text.size() ? text.substr(0, at) + "..." : text;
}

std::string describeToken(const Token& token) {
  switch (token.kind) {
    case Token::Kind::Text:
      return "the text \"" + cutShort(token.text) + "\"";
    case Token::Kind::Word:
      return "the word " + cutShort(token.text);
    default:
      return "the number " + cutShort(token.text);
  }
}

Scenario parse(const std::string& text, const std::string& file, const std::string& directory,
               const ReadLimits& limits) {
  Scenario scenario;
  scenario.file = file;
  scenario.directory = directory;
  static const std::string kByteOrderMark = "\xEF\xBB\xBF";
  // The mark is dropped before splitting; left in, it would become part of the first verb, which
  // would then be unknown.
  std::istringstream lines(
      text.compare(0, kByteOrderMark.size(), kByteOrderMark) == 0 ? text.substr(kByteOrderMark.size()) : text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    // Tested before the line is split into tokens; the message shows only the start of the line.
    if (line.size() > limits.lineBytes)
      throw ScenarioError(
          file, number,
          "the line is longer than " + sizeText(limits.lineBytes) + ", the most a line may hold: " + cutShort(line));
    // The number reading works on C strings, which end at a NUL: without this test, 12 followed by
    // a NUL and more would pass as the number 12.
    if (line.find('\0') != std::string::npos) throw ScenarioError(file, number, "the line holds a NUL character");
    std::vector<Token> tokens = tokenize(line, file, number);
    // A blank line or one with only a comment gives no step but has been counted, so later errors
    // name the right line.
    if (tokens.empty()) continue;
    const Token& verb = tokens.front();
    // A verb must be a bare word; the same letters in quotes are a text and are refused as
    // unknown.
    const VerbRule* rule = verb.kind == Token::Kind::Word ? findRule(verb.text) : nullptr;
    if (!rule)
      throw ScenarioError(file, number, "unknown step " + describeToken(verb) + " (qlxhost --help lists them)");
    Step step{number, verb.text, std::vector<Token>(tokens.begin() + 1, tokens.end())};
    bool fits = false;
    for (const char* shape : rule->shapes) fits = fits || matchesShape(step.args, shape);
    if (!fits)
      throw ScenarioError(file, number, std::string("wrong words for ") + rule->verb + ": it is " + rule->usage);
    scenario.steps.push_back(std::move(step));
  }
  return scenario;
}

Scenario parseFile(const std::string& path, const ReadLimits& limits) {
  // Always throws. The return type only lets the callers write "return refuse(...)".
  auto refuse = [&path](const std::string& reason) -> Scenario {
    throw ScenarioError(path, 0, "cannot read the scenario: " + reason);
  };
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return refuse(std::strerror(errno));
  struct stat status {};
  // A directory can be opened for reading, so it is refused here by name. If fstat itself fails,
  // the read below is left to report the trouble.
  if (fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
    close(fd);
    return refuse(std::strerror(EISDIR));
  }
  // One byte past the limit tells a file that is larger; a device or a pipe that never ends is
  // read no further.
  std::string text;
  char buffer[65536];
  while (text.size() <= limits.bytes) {
    // Asks for no more than what is left up to the limit and one byte: with 1048576 allowed and
    // already held, it asks for 1.
    ssize_t got = read(fd, buffer, std::min(sizeof buffer, limits.bytes + 1 - text.size()));
    // A signal broke in before anything was read; the same read is tried again.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      // Kept because close may change errno before the message is made.
      int error = errno;
      close(fd);
      return refuse(std::strerror(error));
    }
    if (got == 0) break;
    text.append(buffer, static_cast<size_t>(got));
  }
  close(fd);
  if (text.size() > limits.bytes)
    return refuse("it is larger than " + sizeText(limits.bytes) + ", the most qlxhost reads of a scenario");
  // The slash stays on the directory, so a file name can simply be appended: "a/b.txt" gives "a/",
  // and a bare "b.txt" gives "".
  size_t slash = path.rfind('/');
  return parse(text, path, slash == std::string::npos ? "" : path.substr(0, slash + 1), limits);
}

double parseHostVersion(const std::string& text) {
  // YEAR, then .D, .DD or rR, rRR: the release is the hundredths.
  const auto digits = [](const std::string& part, size_t most) {
    // The length is bounded as well as the characters, so std::stoi below can neither overflow nor
    // throw.
    return !part.empty() && part.size() <= most && part.find_first_not_of("0123456789") == std::string::npos;
  };
  const size_t mark = text.find_first_of(".rR");
  const std::string year = text.substr(0, mark);
  const std::string release = mark == std::string::npos ? "" : text.substr(mark + 1);
  const bool r = mark != std::string::npos && text[mark] != '.';
  // A single digit after a point means tenths, so "2021.1" gives 10 and "2013.2" gives 20, which
  // is refused below; "2013.04" and "2013r4" both give 4. A missing or malformed release is -1 and
  // fails the range test.
  const int hundredths = digits(release, 2) ? std::stoi(release) * (r || release.size() == 2 ? 1 : 10) : -1;
  // The digits test must stay first, as it guards the std::stoi calls after it.
  if (!digits(year, 4) || std::stoi(year) < 2000 || std::stoi(year) > 2100 || hundredths < (r ? 1 : 0) ||
      hundredths > 12)
    throw std::invalid_argument("not a host version: " + cutShort(text) +
                                " (YEAR.RELEASE or YEARrRELEASE, as 2021.0, 2013.04 or 2013r4: the year 2000 to "
                                "2100, the release 0 to 12)");
  // The double nearest the decimal, as the host reports it: 2013r4 is exactly what 2013.04 reads as.
  return std::strtod((year + "." + (hundredths < 10 ? "0" : "") + std::to_string(hundredths)).c_str(), nullptr);
}

namespace {

// Lines of at most 100 columns after the indent, broken after a comma or at a space.
std::string wrapped(const std::string& text, const std::string& indent) {
  constexpr size_t kColumns = 100;
  std::string out;
  size_t at = 0;
  while (text.size() - at > kColumns - indent.size()) {
    // With an indent of 6, a piece holds 94 characters. The search starts one place past them, so
    // a word that ends exactly at the edge still fits.
    size_t end = text.rfind(' ', at + kColumns - indent.size());
    // No space to break at: the rest goes out as one long line, where going on would never end.
    if (end == std::string::npos || end <= at) break;
    out += indent + text.substr(at, end - at) + "\n";
    at = end + 1;
  }
  return out + indent + text.substr(at) + "\n";
}

}  // namespace

std::string languageSummary() {
  std::string out;
  // The description of "key" ends in a colon in the table and is completed here, before wrapping,
  // so that the added names are wrapped too.
  for (const VerbRule& rule : rules()) {
    // The key names are those of the keyboard's one table.
    std::string what = rule.what + (std::strcmp(rule.verb, "key") == 0 ? namedKeyList() : std::string());
    out += std::string("  ") + rule.usage + "\n" + wrapped(what, "      ");
  }
  return out;
}

}  // namespace scenario
