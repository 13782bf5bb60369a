/*
 * Answers entry look-ups by name from one process-wide table, with a set of left-out names that
 * hides entries without removing them.
 */
#include "simhost/Entries.h"

namespace simhost {

Entries& Entries::shared() {
  // Made on first use, since registrars in other files may run before this file's statics.
  static Entries* entries = new Entries();
  return *entries;
}

void Entries::add(const std::string& name, void* function) { table_[name] = function; }

void* Entries::resolve(const char* name) {
  if (!name) return nullptr;
  // Counted first, so requests for unknown and left-out names show up in lookups() too.
  ++lookups_[name];
  if (missing_.count(name)) return nullptr;
  auto found = table_.find(name);
  return found == table_.end() ? nullptr : found->second;
}

int Entries::lookups(const std::string& name) const {
  auto found = lookups_.find(name);
  return found == lookups_.end() ? 0 : found->second;
}

std::vector<std::string> Entries::names() const {
  std::vector<std::string> out;
  for (const auto& [name, function] : table_) out.push_back(name);
  return out;
}

extern "C" void* simhostResolve(const char* entryName) { return Entries::shared().resolve(entryName); }

}  // namespace simhost
