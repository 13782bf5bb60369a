/*
 * Turns a registered class record into plain text, one indented line per member. A count heads
 * every group, so a class without events still shows "events (0):". Only fields that registration
 * has filled in are read; no accessor or method of the plugin is called.
 */
#include "simhost/ClassListing.h"

#include <sstream>

namespace simhost {

namespace {

// For a field, param is the byte offset within the record, so a writable one at 16 reads
// "read/write, field at 16". An accessor gets param as an argument instead, and its number is left
// out.
std::string access(const PluginProperty& p) {
  std::string read = p.getterIsField() ? "field at " + std::to_string(p.param) : "accessor";
  if (!p.setter) return "read-only, " + read;
  return "read/write, " + read;
}

// Each pair brings its own leading comma, so a property without attributes adds nothing after the
// flags.
std::string attributes(const PluginProperty& p) {
  std::string out;
  for (const auto& [name, value] : p.attributes) out += ", " + name + "=\"" + value + "\"";
  return out;
}

}  // namespace

std::string describeClass(const PluginClassInfo& info) {
  std::ostringstream out;
  out << "class " << info.name;
  if (!info.superName.empty()) out << " inherits " << info.superName;
  out << "\n  class-definition version " << info.version << ", flags " << info.flags << ", record of " << info.dataSize
      << " bytes at byte " << info.dataOffset << "\n";
  out << "properties (" << info.properties.size() << "):\n";
  for (const PluginProperty& p : info.properties) {
    out << "  " << p.name << " as " << p.typeText << "  [" << access(p) << ", flags " << p.flags << attributes(p)
        << "]\n";
  }
  out << "methods (" << info.methods.size() << "):\n";
  for (const PluginMethod& m : info.methods) {
    out << "  " << m.declarationText << "  [flags " << m.flags << (m.setter ? ", assignable" : "") << "]\n";
  }
  out << "events (" << info.events.size() << "):\n";
  // The index is the event's position in the plugin's own table.
  for (size_t i = 0; i < info.events.size(); ++i) out << "  " << i << " " << info.events[i].declarationText << "\n";
  out << "constants (" << info.constants.size() << "):\n";
  for (const std::string& c : info.constants) out << "  " << c << "\n";
  out << "shared properties (" << info.sharedProperties.size() << "):\n";
  for (const PluginProperty& p : info.sharedProperties) {
    out << "  " << p.name << " as " << p.typeText << "  [" << access(p) << ", flags " << p.flags << attributes(p)
        << "]\n";
  }
  out << "shared methods (" << info.sharedMethods.size() << "):\n";
  for (const PluginMethod& m : info.sharedMethods) out << "  " << m.declarationText << "\n";
  return out.str();
}

}  // namespace simhost
