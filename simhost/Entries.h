// The resolver's table of named entries. Each file of the simulated host adds its entries with
// QLX_HOST_ENTRY; tests can leave any entry out, and read how often each name was asked for.
#pragma once

#include <map>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

namespace simhost {

class Entries {
 public:
  static Entries& shared();
  void add(const std::string& name, void* function);
  // What the resolver answers: null for unknown or left-out names. Counts every look-up.
  void* resolve(const char* name);
  void leaveOut(const std::string& name) { missing_.insert(name); }
  void putBack(const std::string& name) { missing_.erase(name); }
  int lookups(const std::string& name) const;
  bool has(const std::string& name) const { return table_.count(name) != 0; }
  // Every name the host answers, in alphabetical order.
  std::vector<std::string> names() const;

 private:
  std::map<std::string, void*> table_;
  std::set<std::string> missing_;
  std::map<std::string, int> lookups_;
};

// The resolver handed to REALPluginMain.
extern "C" void* simhostResolve(const char* entryName);

struct EntryRegistrar {
  EntryRegistrar(const char* name, void* function) { Entries::shared().add(name, function); }
};

}  // namespace simhost

#define QLX_HOST_ENTRY_CAT2(a, b) a##b
#define QLX_HOST_ENTRY_CAT(a, b) QLX_HOST_ENTRY_CAT2(a, b)
#define QLX_HOST_ENTRY(name, function)                                                 \
  static ::simhost::EntryRegistrar QLX_HOST_ENTRY_CAT(entryRegistrar_, __LINE__)(name, \
                                                                                 reinterpret_cast<void*>(function))
// An entry whose function has exactly the C type the interface header gives the name, so that
// the host reads every argument at the width the plugin's declaration passes it.
#define QLX_HOST_TYPED_ENTRY(name, Proc, function)                                                \
  static_assert(std::is_same_v<decltype(&(function)), Proc>, name " is defined with its C type"); \
  QLX_HOST_ENTRY(name, function)
