// Every selector a binding sends is answered by its class: the binding headers (the C++ classes
// of the frameworks and of the plugin's own classes, whose inline methods send the messages) are
// read from the source tree, and the runtime is asked about each send, so that a binding and the
// table that registers its class cannot drift apart.
//
// A binding is a class of a source outside tests/ that has OBJC_BINDING(Name) or declares
// `static Class class_()`; its runtime class has the binding's name. Its sends have two forms:
// `send<R>(OBJC_SEL("sel"), ...)`, a message to the object itself, which an instance of the class
// must answer (the class's own table or a superclass's), and `objc::sendClass<R>(class_(),
// OBJC_SEL("sel"), ...)`, a message to the class object, which its metaclass must answer;
// OBJC_BINDING sends +alloc. A send of any other form in a binding (to another object, to another
// class) has no rule here and fails the test until it is given one. Besides, wherever it is
// written, a super send that names its class, `objc::sendSuper<R>(Name::class_(), self,
// OBJC_SEL("sel"), ...)`, must be answered by an instance of Name: an override in the plugin or
// the frameworks reaching an inherited method that is not there. Other sends outside bindings
// (the frameworks' implementations) are not read.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "cocoa/OverlayNSView.h"
#include "cocoa/OverlayNSWindow.h"

namespace {

namespace fs = std::filesystem;

struct Send {
  std::string where;    // file:line
  std::string binding;  // the class it goes to
  std::string selector;
  bool toClass;
};

struct Reading {
  std::vector<Send> sends;
  std::vector<std::string> bindings;
  std::vector<std::string> unknownForms;  // file:line and the text before the selector
};

// The text with comments and preprocessor lines blanked, newlines kept, so that offsets still
// give line numbers and macro definitions (OBJC_BINDING's own) are not read as sends.
std::string codeOf(const std::string& text) {
  std::string code = text;
  bool directive = false;
  for (size_t i = 0; i < code.size(); ++i) {
    const bool lineStart = i == 0 || code[i - 1] == '\n';
    if (lineStart && !directive) {
      size_t first = code.find_first_not_of(" \t", i);
      directive = first != std::string::npos && code[first] == '#';
    }
    if (directive) {
      if (code[i] == '\n') {
        directive = i > 0 && code[i - 1] == '\\';
      } else {
        code[i] = ' ';
      }
      continue;
    }
    if (code[i] == '"') {
      for (++i; i < code.size() && code[i] != '"'; ++i) {
        if (code[i] == '\\') ++i;
      }
    } else if (code.compare(i, 2, "//") == 0) {
      for (; i < code.size() && code[i] != '\n'; ++i) code[i] = ' ';
    } else if (code.compare(i, 2, "/*") == 0) {
      const size_t end = code.find("*/", i + 2);
      const size_t stop = end == std::string::npos ? code.size() : end + 2;
      for (; i < stop; ++i) {
        if (code[i] != '\n') code[i] = ' ';
      }
      --i;
    }
  }
  return code;
}

// The class whose body encloses each offset: the innermost class or struct, "" outside any.
class Enclosing {
 public:
  explicit Enclosing(const std::string& code) : at_(code.size()), names_{""} {
    static const std::regex head(R"(\b(class|struct)\s+(\w+)\b[^;{}()]*$)");
    std::vector<size_t> scopes = {0};
    size_t statementStart = 0;
    for (size_t i = 0; i < code.size(); ++i) {
      if (code[i] == '{') {
        std::smatch m;
        const std::string before = code.substr(statementStart, i - statementStart);
        if (std::regex_search(before, m, head)) {
          names_.push_back(m[2]);
          scopes.push_back(names_.size() - 1);
        } else {
          scopes.push_back(scopes.back());
        }
        statementStart = i + 1;
      } else if (code[i] == '}') {
        if (scopes.size() > 1) scopes.pop_back();
        statementStart = i + 1;
      } else if (code[i] == ';') {
        statementStart = i + 1;
      }
      at_[i] = scopes.back();
    }
  }
  const std::string& operator[](size_t offset) const { return names_[at_[offset]]; }

 private:
  std::vector<size_t> at_;
  std::vector<std::string> names_;
};

void readSource(const fs::path& root, const fs::path& file, Reading& out) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  const std::string code = codeOf(text.str());
  if (code.find("OBJC_SEL") == std::string::npos && code.find("OBJC_BINDING") == std::string::npos &&
      code.find("class_()") == std::string::npos)
    return;
  const Enclosing owner(code);
  const std::string name = fs::relative(file, root).string();
  auto lineOf = [&](size_t offset) {
    return name + ":" + std::to_string(1 + std::count(code.begin(), code.begin() + offset, '\n'));
  };

  std::vector<std::string> bindings;
  static const std::regex marker(R"(OBJC_BINDING\(\s*(\w+)\s*\)|\bstatic\s+Class\s+class_\(\))");
  for (std::sregex_iterator it(code.begin(), code.end(), marker), end; it != end; ++it) {
    const std::string& cls = owner[it->position()];
    if (cls.empty()) continue;
    if (std::find(bindings.begin(), bindings.end(), cls) == bindings.end()) bindings.push_back(cls);
    if ((*it)[1].matched) out.sends.push_back({lineOf(it->position()), cls, "alloc", true});
  }

  static const std::regex selector(R"re(OBJC_SEL\(\s*((?:"[^"]*"\s*)+)\))re");
  static const std::regex piece(R"re("([^"]*)")re");
  auto selectorOf = [](const std::string& literal) {
    std::string sel;
    for (std::sregex_iterator p(literal.begin(), literal.end(), piece), e; p != e; ++p) sel += (*p)[1];
    return sel;
  };

  static const std::regex superSend(
      R"re(\bobjc::sendSuper<[^()]*>\(\s*(\w+)::class_\(\)\s*,[^;]*?OBJC_SEL\(\s*((?:"[^"]*"\s*)+)\))re");
  std::vector<size_t> superSelectors;
  for (std::sregex_iterator it(code.begin(), code.end(), superSend), end; it != end; ++it) {
    const size_t at = it->position(2);
    superSelectors.push_back(code.rfind("OBJC_SEL", at));
    out.sends.push_back({lineOf(at), (*it)[1], selectorOf((*it)[2]), false});
  }

  static const std::regex toSelf(R"((?:^|[^:\w])send<[^()]*>\(\s*$)");
  static const std::regex toClass(R"(\bobjc::sendClass<[^()]*>\(\s*class_\(\)\s*,\s*$)");
  for (std::sregex_iterator it(code.begin(), code.end(), selector), end; it != end; ++it) {
    const size_t at = it->position();
    const std::string& cls = owner[at];
    if (std::find(bindings.begin(), bindings.end(), cls) == bindings.end()) continue;
    if (std::find(superSelectors.begin(), superSelectors.end(), at) != superSelectors.end()) continue;
    const std::string sel = selectorOf((*it)[1]);
    const size_t from = code.find_last_of(";{}", at - 1) + 1;
    const std::string before = code.substr(from, at - from);
    if (std::regex_search(before, toSelf)) {
      out.sends.push_back({lineOf(at), cls, sel, false});
    } else if (std::regex_search(before, toClass)) {
      out.sends.push_back({lineOf(at), cls, sel, true});
    } else {
      out.unknownForms.push_back(lineOf(at) + ": " + sel);
    }
  }
  for (const std::string& b : bindings) out.bindings.push_back(name + ": " + b);
}

// Every source of the tree outside the tests and the build folders.
Reading readBindings(const fs::path& root) {
  Reading reading;
  for (const fs::directory_entry& top : fs::directory_iterator(root)) {
    const std::string folder = top.path().filename().string();
    if (!top.is_directory() || folder[0] == '.' || folder == "build" || folder == "tests") continue;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(top.path())) {
      const std::string extension = e.path().extension().string();
      if (e.is_regular_file() && (extension == ".h" || extension == ".cpp")) readSource(root, e.path(), reading);
    }
  }
  return reading;
}

std::string listed(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& l : lines) all += "\n  " + l;
  return all;
}

// Whether the runtime class of the binding, or its metaclass, answers the selector: a missing
// class is reported apart.
std::vector<std::string> unanswered(const std::vector<Send>& sends) {
  std::vector<std::string> out;
  for (const Send& s : sends) {
    Class cls = objc_getClass(s.binding.c_str());
    if (!cls) {
      out.push_back(s.where + ": " + s.binding + " has no runtime class");
      continue;
    }
    Class receiver = s.toClass ? object_getClass(reinterpret_cast<id>(cls)) : cls;
    if (!class_respondsToSelector(receiver, sel_registerName(s.selector.c_str()))) {
      out.push_back(s.where + ": " + (s.toClass ? "+" : "-") + s.selector + " sent to " + s.binding +
                    ", which the class does not answer");
    }
  }
  return out;
}

bool hasBinding(const Reading& reading, const std::string& name) {
  for (const std::string& b : reading.bindings) {
    if (b.size() > name.size() && b.compare(b.size() - name.size() - 2, std::string::npos, ": " + name) == 0)
      return true;
  }
  return false;
}

TEST(Bindings, EverySelectorABindingSendsIsAnsweredByItsClass) {
  // The plugin's classes are made on first use; the frameworks' exist from the start.
  ASSERT_NE(OverlayNSWindow::class_(), Nil);
  ASSERT_NE(OverlayNSView::class_(), Nil);
  const Reading reading = readBindings(QLX_SOURCE_TREE);
  for (const char* name : {"NSObject", "NSString", "NSAutoreleasePool", "NSResponder", "NSView", "NSWindow", "NSColor",
                           "NSEvent", "OverlayNSWindow", "OverlayNSView"}) {
    EXPECT_TRUE(hasBinding(reading, name)) << name << " not read; found:" << listed(reading.bindings);
  }
  EXPECT_TRUE(reading.unknownForms.empty()) << "sends of a form that has no rule:" << listed(reading.unknownForms);
  const std::vector<std::string> missing = unanswered(reading.sends);
  EXPECT_TRUE(missing.empty()) << "selectors that no class answers:" << listed(missing);
}

// The reading of one source: both forms of a binding with their lines, a selector written in
// pieces, the +alloc of OBJC_BINDING, a super send to the class it names, inside a binding or
// not, a send of another form reported, and what is no binding's left out (a comment, a macro,
// a class without class_(), a super send that names no class).
TEST(Bindings, TheReadingFindsEachFormAndLeavesOutWhatIsNoBindings) {
  const fs::path dir = fs::temp_directory_path() / ("qlx_bindings_" + std::to_string(getpid()));
  fs::create_directories(dir);
  {
    std::ofstream out(dir / "Sample.h");
    out << "#define HELPER(x) send<void>(OBJC_SEL(\"inMacro\"))\n"                                         // 1
           "class Sample : public NSObject {\n"                                                            // 2
           " public:\n"                                                                                    // 3
           "  OBJC_BINDING(Sample)\n"                                                                      // 4
           "  // send<void>(OBJC_SEL(\"inComment\"));\n"                                                   // 5
           "  void plain() { send<void>(OBJC_SEL(\"plain\")); }\n"                                         // 6
           "  void split(int a) {\n"                                                                       // 7
           "    send<void>(OBJC_SEL(\"split:\"\n"                                                          // 8
           "                        \"into:\"), a);\n"                                                     // 9
           "  }\n"                                                                                         // 10
           "  static Sample* make() { return objc::sendClass<Sample*>(class_(), OBJC_SEL(\"make\")); }\n"  // 11
           "  void other(id o) { objc::send<void>(o, OBJC_SEL(\"elsewhere\")); }\n"                        // 12
           "  void up() { objc::sendSuper<void>(NSObject::class_(), this, OBJC_SEL(\"up\")); }\n"          // 13
           "};\n"                                                                                          // 14
           "struct Helper { void f() { send<void>(OBJC_SEL(\"helper\")); } };\n"                           // 15
           "inline void g(id s) { objc::sendSuper<void>(Nil, s, OBJC_SEL(\"dealloc\")); }\n"               // 16
           "void draw(id s, CGRect r) {\n"                                                                 // 17
           "  objc::sendSuper<void>(NSView::class_(), s,\n"                                                // 18
           "                        OBJC_SEL(\"drawRect:\"), r);\n"                                        // 19
           "}\n";                                                                                          // 20
  }
  Reading reading;
  readSource(dir, dir / "Sample.h", reading);
  fs::remove_all(dir);

  std::vector<std::string> sends;
  for (const Send& s : reading.sends) {
    sends.push_back(s.where + " " + s.binding + " " + (s.toClass ? "+" : "-") + s.selector);
  }
  std::sort(sends.begin(), sends.end());
  const std::vector<std::string> expected = {"Sample.h:11 Sample +make",      "Sample.h:13 NSObject -up",
                                             "Sample.h:19 NSView -drawRect:", "Sample.h:4 Sample +alloc",
                                             "Sample.h:6 Sample -plain",      "Sample.h:8 Sample -split:into:"};
  EXPECT_EQ(sends, expected);
  EXPECT_EQ(reading.unknownForms, std::vector<std::string>{"Sample.h:12: elsewhere"});
  EXPECT_EQ(reading.bindings, std::vector<std::string>{"Sample.h: Sample"});
}

}  // namespace
