// The layout rules of docs/internals.md, checked against the sources: every folder with C or
// C++ sources has a row in the layout table, every quoted include of a file in that folder names
// its own folder or one that the row's "may include" column allows, the plugin's process-wide
// variables have one home, the numbers both sides rely on are written in sdk/ only, the plugin
// uses no C library type by its layout, and inside platform/ no framework includes the test
// control nor the display AppKit.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Rule {
  bool anything = false;
  std::vector<std::string> allowed;  // folder prefixes ("hostapi/") or single files
  bool pluginLayer = false;          // the row names a build target: a layer of the plugin
};

std::vector<std::string> backticked(const std::string& text) {
  std::vector<std::string> out;
  static const std::regex token("`([^`]+)`");
  for (std::sregex_iterator it(text.begin(), text.end(), token), end; it != end; ++it) out.push_back((*it)[1]);
  return out;
}

// The rows of the layout table, by folder ("hostapi"): the third column's backticked names, and
// whether the fourth names a build target.
std::map<std::string, Rule> layoutRules(const fs::path& doc) {
  std::map<std::string, Rule> rules;
  std::ifstream in(doc);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("| `", 0) != 0) continue;
    std::vector<std::string> cells;
    std::stringstream row(line);
    for (std::string cell; std::getline(row, cell, '|');) cells.push_back(cell);
    if (cells.size() < 4) continue;
    std::vector<std::string> folder = backticked(cells[1]);
    if (folder.size() != 1 || folder[0].back() != '/') continue;
    Rule rule;
    rule.anything = cells[3].find("anything") != std::string::npos;
    rule.allowed = backticked(cells[3]);
    rule.pluginLayer = cells.size() > 4 && !backticked(cells[4]).empty();
    rules[folder[0].substr(0, folder[0].size() - 1)] = rule;
  }
  return rules;
}

bool isSource(const fs::path& p) {
  static const std::set<std::string> kExtensions = {".h", ".hpp", ".c", ".cpp"};
  return kExtensions.count(p.extension().string()) != 0;
}

// Top-level folders of the tree that hold sources (the build folders and hidden ones aside).
std::set<std::string> sourceFolders(const fs::path& root) {
  std::set<std::string> out;
  for (const fs::directory_entry& top : fs::directory_iterator(root)) {
    const std::string name = top.path().filename().string();
    if (!top.is_directory() || name[0] == '.' || name == "build") continue;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(top.path())) {
      if (e.is_regular_file() && isSource(e.path())) {
        out.insert(name);
        break;
      }
    }
  }
  return out;
}

// Calls visit(file relative to root, line number, line) for every line of every source file
// below the given top-level folders.
template <class Visit>
void forEachSourceLine(const fs::path& root, const std::vector<std::string>& folders, Visit visit) {
  for (const std::string& folder : folders) {
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(root / folder)) {
      if (!e.is_regular_file() || !isSource(e.path())) continue;
      const std::string name = fs::relative(e.path(), root).string();
      std::ifstream in(e.path());
      std::string line;
      for (int number = 1; std::getline(in, line); ++number) visit(name, number, line);
    }
  }
}

// The findings of a check, one a line, for its failure message.
std::string listed(const std::vector<std::string>& findings) {
  std::string all;
  for (const std::string& f : findings) all += "\n  " + f;
  return all;
}

// The plugin's folders: the layers of the layout table, as the build reads them.
std::vector<std::string> pluginFolders(const fs::path& root) {
  std::vector<std::string> folders;
  for (const auto& [folder, rule] : layoutRules(root / "docs" / "internals.md")) {
    if (rule.pluginLayer) folders.push_back(folder);
  }
  if (folders.empty()) ADD_FAILURE() << "no row of the layout table names a build target";
  return folders;
}

bool allows(const Rule& rule, const std::string& folder, const std::string& include) {
  if (rule.anything || include.rfind(folder + "/", 0) == 0) return true;
  for (const std::string& allowed : rule.allowed) {
    if (include.rfind(allowed, 0) == 0) return true;
  }
  return false;
}

TEST(IncludeRules, EveryIncludeFollowsTheLayoutTable) {
  const fs::path root = QLX_SOURCE_TREE;
  const std::map<std::string, Rule> rules = layoutRules(root / "docs" / "internals.md");
  ASSERT_FALSE(rules.empty()) << "no layout table in docs/internals.md";
  const std::set<std::string> folders = sourceFolders(root);
  static const std::regex include(R"(^\s*#\s*include\s*"([^"]+)\")");
  std::vector<std::string> crossings;
  for (const std::string& folder : folders) {
    auto rule = rules.find(folder);
    if (rule == rules.end()) {
      crossings.push_back(folder + "/ has no row in the layout table");
      continue;
    }
    forEachSourceLine(root, {folder}, [&](const std::string& name, int number, const std::string& line) {
      std::smatch m;
      if (!std::regex_search(line, m, include)) return;
      const std::string target = m[1];
      // A name without a top-level folder of the tree is a file next to this one.
      const std::string first = target.substr(0, target.find('/'));
      if (target.find('/') == std::string::npos || !folders.count(first)) return;
      if (!allows(rule->second, folder, target)) {
        crossings.push_back(name + ":" + std::to_string(number) + " includes " + target);
      }
    });
  }
  EXPECT_TRUE(crossings.empty()) << "includes that cross the rules:" << listed(crossings);
}

// The plugin's sources include the frameworks as a build for the real OS would: by their real
// include paths, never a header of the stand-in's own folders.
TEST(IncludeRules, ThePluginReachesTheFrameworksAtTheirRealPaths) {
  const fs::path root = QLX_SOURCE_TREE;
  const fs::path frameworks = root / "platform" / "include";
  std::set<std::string> realPaths;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(frameworks)) {
    if (e.is_regular_file()) realPaths.insert(fs::relative(e.path(), frameworks).string());
  }
  const std::set<std::string> expected = {"AppKit/AppKit.h",
                                          "CoreFoundation/CoreFoundation.h",
                                          "CoreGraphics/CoreGraphics.h",
                                          "Foundation/Foundation.h",
                                          "dispatch/dispatch.h",
                                          "pthread.h",
                                          "sys/qos.h",
                                          "sys/sysctl.h"};
  EXPECT_EQ(realPaths, expected) << "platform/include holds the real OS's framework headers and nothing else";
  static const std::regex include(R"(^\s*#\s*include\s*[<"]([^>"]+)[>"])");
  std::vector<std::string> stray;
  forEachSourceLine(root, pluginFolders(root), [&](const std::string& name, int number, const std::string& line) {
    std::smatch m;
    if (!std::regex_search(line, m, include)) return;
    const std::string target = m[1];
    if (target.rfind("platform/", 0) == 0 || target.rfind("objc/", 0) == 0) {
      stray.push_back(name + ":" + std::to_string(number) + " includes " + target);
    }
  });
  EXPECT_TRUE(stray.empty()) << "the plugin includes the stand-in's own headers:" << listed(stray);
}

// What the plugin sees of the frameworks, every header reached from platform/include, carries
// none of the test control: that is reached through platform/testing/ and the window server,
// which only tests, the simulated host and the tools include.
TEST(IncludeRules, TheFrameworkHeadersCarryNoTestControl) {
  const fs::path root = QLX_SOURCE_TREE;
  const fs::path frameworks = root / "platform" / "include";
  static const std::regex include(R"(^\s*#\s*include(_next)?\s*[<"]([^>"]+)[>"])");
  std::vector<fs::path> pending;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(frameworks)) {
    if (e.is_regular_file()) pending.push_back(e.path());
  }
  std::set<std::string> reached;
  while (!pending.empty()) {
    fs::path file = pending.back();
    pending.pop_back();
    if (!reached.insert(fs::relative(file, root).string()).second) continue;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
      std::smatch m;
      if (!std::regex_search(line, m, include) || m[1].matched) continue;
      for (const fs::path& candidate : {root / m[2].str(), frameworks / m[2].str()}) {
        if (fs::is_regular_file(candidate)) pending.push_back(fs::canonical(candidate));
      }
    }
  }
  ASSERT_TRUE(reached.count("platform/appkit/NSWindow.h")) << "the walk did not follow the frameworks' includes";
  std::vector<std::string> control;
  for (const std::string& header : reached) {
    if (header.rfind("platform/testing/", 0) == 0 || header == "platform/appkit/WindowServer.h") {
      control.push_back(header);
    }
  }
  EXPECT_TRUE(control.empty()) << "test control reached from the framework headers:" << listed(control);
}

// Inside the platform layer the edges run one way: the test control (platform/testing/) reaches
// the frameworks' private headers, and no framework source includes a test-control header, so
// every hook a test arms is the framework's own state; the display back ends know nothing of
// AppKit, and AppKit reads Core Graphics through the real API and the narrow headers beside it,
// never its private state.
TEST(IncludeRules, ThePlatformLayerIncludesRunOneWay) {
  struct Forbidden {
    std::vector<std::string> folders;
    std::string prefix;
  };
  const std::vector<Forbidden> kForbidden = {
      {{"platform/objc", "platform/foundation", "platform/corefoundation", "platform/coregraphics", "platform/appkit",
        "platform/display", "platform/system"},
       "platform/testing/"},
      {{"platform/display"}, "platform/appkit/"},
      {{"platform/appkit"}, "platform/coregraphics/CGPrivate.h"},
  };
  const fs::path root = QLX_SOURCE_TREE;
  static const std::regex include(R"(^\s*#\s*include(_next)?\s*[<"]([^>"]+)[>"])");
  std::vector<std::string> crossings;
  for (const Forbidden& rule : kForbidden) {
    for (const std::string& folder : rule.folders) {
      ASSERT_TRUE(fs::is_directory(root / folder)) << folder << " is gone: update the rule";
    }
    forEachSourceLine(root, rule.folders, [&](const std::string& name, int number, const std::string& line) {
      std::smatch m;
      if (std::regex_search(line, m, include) && m[2].str().rfind(rule.prefix, 0) == 0) {
        crossings.push_back(name + ":" + std::to_string(number) + " includes " + m[2].str());
      }
    });
  }
  EXPECT_TRUE(crossings.empty()) << "includes against the platform layer's direction:" << listed(crossings);
}

// The plugin's process-wide variables are declared in hostapi/Globals.h alone; the class
// definition and the event table, which the host writes into at registration, in their own header.
TEST(IncludeRules, ProcessWideVariablesLiveInGlobals) {
  const fs::path root = QLX_SOURCE_TREE;
  static const std::regex variable(R"(^\s*extern\s+(?!"C")(?!const\b))");
  const std::set<std::string> homes = {"hostapi/Globals.h", "hostapi/OverlayClass.h"};
  std::vector<std::string> elsewhere;
  forEachSourceLine(root, pluginFolders(root), [&](const std::string& name, int number, const std::string& line) {
    if (!homes.count(name) && std::regex_search(line, variable)) {
      elsewhere.push_back(name + ":" + std::to_string(number) + ": " + line);
    }
  });
  EXPECT_TRUE(elsewhere.empty()) << "process-wide variables declared outside hostapi/Globals.h:" << listed(elsewhere);
}

// Numbers that the plugin and the simulated host both rely on are written once, in sdk/; both
// sides use the names.
TEST(IncludeRules, SharedNumbersAreWrittenOnlyInTheSdk) {
  const fs::path root = QLX_SOURCE_TREE;
  const char* const kNumbers[] = {"0x52424346", "0x08000100", "0x0C000100"};
  std::vector<std::string> elsewhere;
  std::vector<std::string> folders = pluginFolders(root);
  folders.push_back("simhost");
  forEachSourceLine(root, folders, [&](const std::string& name, int number, const std::string& line) {
    for (const char* n : kNumbers) {
      if (line.find(n) != std::string::npos) elsewhere.push_back(name + ":" + std::to_string(number) + ": " + n);
    }
  });
  EXPECT_TRUE(elsewhere.empty()) << "numbers of the sdk written again:" << listed(elsewhere);
}

// The plugin reaches the C library only through functions over numbers, pointers and bytes. The
// C library headers on this machine are glibc's, also where the plugin's sources are compiled for
// the real OS: a C library struct or stream named there, its size or a field of it, would be
// glibc's layout in a library built for the Mac.
TEST(IncludeRules, ThePluginTouchesNoCLibraryTypeByLayout) {
  const fs::path root = QLX_SOURCE_TREE;
  static const std::regex layout(
      R"(\bstruct\s+(stat|stat64|tm|timeval|timespec|timezone|itimerval|dirent|sockaddr\w*|rusage|utsname|passwd|)"
      R"(group|statfs|statvfs|flock|sigaction|sched_param|rlimit|lconv|iovec|pollfd|msghdr)\b)"
      R"(|\b(std::)?(FILE|DIR|fpos_t|jmp_buf|sigjmp_buf|sigset_t|siginfo_t|mbstate_t|locale_t|l?l?div_t)\b|\bstd::tm\b)"
      R"(|\bpthread_(mutex|cond|rwlock|barrier|spinlock|attr|mutexattr|condattr|rwlockattr|once|key)_t\b)"
      R"(|(\.|->)(st|tm|tv|d|sa|sin|ru|pw|gr)_[a-z]+\b)");
  std::vector<std::string> folders = pluginFolders(root);
  folders.push_back("sdk");
  std::vector<std::string> uses;
  forEachSourceLine(root, folders, [&](const std::string& name, int number, const std::string& line) {
    const std::string code = line.substr(0, line.find("//"));
    std::smatch m;
    if (std::regex_search(code, m, layout)) uses.push_back(name + ":" + std::to_string(number) + ": " + m.str());
  });
  EXPECT_TRUE(uses.empty()) << "C library types used by their layout:" << listed(uses);
}

}  // namespace
