#include "tools/scenario/Scenario.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace scenario {

namespace {

// One verb of the language. Each shape lists the kinds of its words: w word, i integer, n number,
// t text, m member (a word NAME.MEMBER), v any; after '|' the rest is optional, and a final '*'
// makes the kind before it optional and repeatable.
struct VerbRule {
  const char* verb;
  std::vector<const char*> shapes;
  const char* usage;
  const char* what;
};

const std::vector<VerbRule>& rules() {
  static const std::vector<VerbRule> table = {
      {"host", {"v"}, "host VERSION|none", "the host version (2021.0, 2013r4); none: the host tells none"},
      {"app", {"w"}, "app desktop|console|web|none", "the application kind (desktop pictures or gd pictures)"},
      {"siblings", {"ww*"}, "siblings all|NAME...", "load the sibling plugins, all or the wrapper classes named"},
      {"screens", {"ww*"}, "screens WxH [WxH...]|none", "the screens, left to right, tops aligned"},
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
       "or read from a PNG file"},
      {"fill", {"wiii|i"}, "fill NAME R G B [A]", "paint a picture, or the overlay in Draw, with one colour"},
      {"rect", {"wiiiiiii|i"}, "rect NAME X Y WIDTH HEIGHT R G B [A]", "paint a rectangle"},
      {"circle", {"wiiiiii|i"}, "circle NAME CX CY RADIUS R G B [A]", "paint a disc"},
      {"gradient", {"wiiiiii|w"}, "gradient NAME R G B R G B [down|across]", "paint a gradient over the whole"},
      {"mask", {"ww"}, "mask PICTURE MASKPICTURE", "give a picture its own mask"},
      {"new", {"w|v*"}, "new NAME ARGUMENTS...", "create an OverlayQLX with the constructor that takes these"},
      {"set", {"mv"}, "set NAME.PROPERTY VALUE", "assign a property (OverlayQLX.Debugging for the shared one)"},
      {"get", {"m"}, "get NAME.PROPERTY", "print a property's value"},
      {"call", {"m|v*"}, "call NAME.METHOD [ARGUMENTS...]", "call a method"},
      {"on",
       {"m|wv*"},
       "on NAME.EVENT|NAME.* [answer VALUE | menu \"TITLE\"... | close]",
       "handle an event: print what it receives and answer (* is every event but Draw)"},
      {"move", {"nn"}, "move X Y", "the user moves the pointer"},
      {"click", {"nn|w*"}, "click X Y [right] [double] [shift|control|option|command...]", "the user clicks"},
      {"drag", {"nnnn|i"}, "drag X1 Y1 X2 Y2 [STEPS]", "the user drags with the left button"},
      {"scroll", {"nnnn"}, "scroll X Y DX DY", "the user turns the scroll wheel over a point"},
      {"type", {"t"}, "type \"TEXT\"", "the user types the text into the key window"},
      {"key", {"w|w*"}, "key return|tab|escape|delete|left|right|up|down [MODIFIERS...]", "the user presses a key"},
      {"debugging", {"w"}, "debugging on|off", "the plugin's debug log (lines \"log: ...\")"},
      {"screenshot", {"t"}, "screenshot \"FILE.png\"", "write a PNG of the whole screen"},
      {"print", {"t"}, "print \"TEXT\"", "print a line"},
  };
  return table;
}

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

bool matchesShape(const std::vector<Token>& args, const std::string& shape) {
  size_t bar = shape.find('|');
  std::string kinds = shape;
  kinds.erase(std::remove(kinds.begin(), kinds.end(), '|'), kinds.end());
  bool repeats = !kinds.empty() && kinds.back() == '*';
  if (repeats) kinds.pop_back();
  size_t required = bar == std::string::npos ? kinds.size() : bar;
  if (repeats && bar == std::string::npos) required = kinds.size() - 1;
  if (args.size() < required || (!repeats && args.size() > kinds.size())) return false;
  for (size_t i = 0; i < args.size(); ++i) {
    char kind = i < kinds.size() ? kinds[i] : kinds.back();
    if (!tokenHasKind(args[i], kind)) return false;
  }
  return true;
}

std::string describeToken(const Token& token) {
  switch (token.kind) {
    case Token::Kind::Text:
      return "the text \"" + token.text + "\"";
    case Token::Kind::Word:
      return "the word " + token.text;
    default:
      return "the number " + token.text;
  }
}

// A number as written: an optional sign, digits, at most one point.
bool readNumber(const std::string& word, Token& token) {
  if (word.empty()) return false;
  const char* begin = word.c_str();
  char* end = nullptr;
  errno = 0;
  bool real = word.find_first_of(".eE") != std::string::npos;
  size_t digitsAt = (word[0] == '-' || word[0] == '+') ? 1 : 0;
  if (digitsAt >= word.size() || !(std::isdigit(static_cast<unsigned char>(word[digitsAt])) || word[digitsAt] == '.'))
    return false;
  if (real) {
    token.real = std::strtod(begin, &end);
    if (*end || errno == ERANGE || !std::isfinite(token.real)) return false;
    token.kind = Token::Kind::Real;
  } else {
    token.integer = std::strtoll(begin, &end, 10);
    if (*end || errno == ERANGE) return false;
    token.kind = Token::Kind::Integer;
  }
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
        if (d == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) d = line[i++];
        token.text += d;
      }
      if (!closed) throw ScenarioError(file, number, "a text is not closed by \"");
      tokens.push_back(token);
    } else {
      size_t end = line.find_first_of(" \t\r\"#", i);
      std::string word = line.substr(i, end == std::string::npos ? std::string::npos : end - i);
      i += word.size();
      Token token;
      if (!readNumber(word, token)) {
        token.kind = Token::Kind::Word;
        token.text = word;
      }
      tokens.push_back(token);
    }
  }
  return tokens;
}

}  // namespace

Scenario parse(const std::string& text, const std::string& file, const std::string& directory) {
  Scenario scenario;
  scenario.file = file;
  scenario.directory = directory;
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    if (line.find('\0') != std::string::npos) throw ScenarioError(file, number, "the line holds a NUL character");
    std::vector<Token> tokens = tokenize(line, file, number);
    if (tokens.empty()) continue;
    const Token& verb = tokens.front();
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

Scenario parseFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ScenarioError(path, 0, std::string("cannot read the scenario: ") + std::strerror(errno));
  std::ostringstream text;
  text << in.rdbuf();
  size_t slash = path.rfind('/');
  return parse(text.str(), path, slash == std::string::npos ? "" : path.substr(0, slash + 1));
}

double parseHostVersion(const std::string& text) {
  std::string number = text;
  size_t r = text.find_first_of("rR");
  if (r != std::string::npos) {
    // YEARrRELEASE: the release is the hundredths.
    std::string year = text.substr(0, r), release = text.substr(r + 1);
    bool digits = !year.empty() && !release.empty() && release.size() <= 2 &&
                  year.find_first_not_of("0123456789") == std::string::npos &&
                  release.find_first_not_of("0123456789") == std::string::npos;
    if (!digits) throw std::invalid_argument("not a host version: " + text);
    number = year + "." + (release.size() == 1 ? "0" : "") + release;
  }
  Token token;
  if (!readNumber(number, token)) throw std::invalid_argument("not a host version: " + text);
  double version = token.number();
  if (!std::isfinite(version) || version < 2000)
    throw std::invalid_argument("not a host version (2000 or later): " + text);
  return version;
}

std::string languageSummary() {
  std::string out;
  for (const VerbRule& rule : rules()) out += std::string("  ") + rule.usage + "\n      " + rule.what + "\n";
  return out;
}

}  // namespace scenario
