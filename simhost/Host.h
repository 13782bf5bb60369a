// The simulated host runtime: loads the plugin as the real host does, registers its class from
// the class definition, creates objects, calls members and event handlers by declaration, and
// collects the host exceptions the plugin raises.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "sdk/REALplugin.h"
#include "simhost/Declaration.h"
#include "simhost/Ffi.h"
#include "simhost/HostObject.h"
#include "simhost/Value.h"

namespace simhost {

struct PluginProperty {
  std::string name;
  std::string typeText;
  TypeName type = TypeName::Integer;
  uint32_t flags = 0;
  void* getter = nullptr;
  void* setter = nullptr;
  intptr_t param = 0;
  std::vector<std::pair<std::string, std::string>> attributes;
  bool getterIsField() const { return getter == reinterpret_cast<void*>(intptr_t(-1)); }
  bool setterIsField() const { return setter == reinterpret_cast<void*>(intptr_t(-1)); }
};

struct PluginMethod {
  std::string declarationText;
  Declaration declaration;
  void* function = nullptr;
  void* setter = nullptr;
  uint32_t flags = 0;
  // "Name as Type": a method without a parameter list that answers, read and assigned like a
  // property rather than called.
  bool usedAsProperty() const { return !declaration.hasParameterList && declaration.result != TypeName::None; }
};

struct PluginEvent {
  std::string declarationText;
  Declaration declaration;
  intptr_t identity = 0;  // what the host wrote, read back for checking
};

// The host binds members by their exact names; the language itself ignores case, and a program
// written in it (the scenario tool's) finds members in any case.
enum class NameMatch { Exact, AnyCase };
bool sameName(const std::string& a, const std::string& b, NameMatch match);

// The method that a call by name with a number of arguments means: among the callable methods
// of that name that the arguments fit (defaults filling the rest), one that takes exactly that
// many (the last such), else the first that fits.
struct MethodChoice {
  const PluginMethod* method = nullptr;    // null: no method of that name takes that many
  bool ambiguous = false;                  // two fit before one that takes exactly that many
  std::vector<const PluginMethod*> named;  // every callable method of that name, in table order
};

// The class as the host read it from the class definition, word by word.
struct PluginClassInfo {
  const uint64_t* definition = nullptr;
  uint32_t version = 0;
  std::string name;
  std::string superName;
  uint64_t dataSize = 0;
  uint64_t dataOffset = 0;
  void* constructor = nullptr;
  void* destructor = nullptr;
  std::vector<PluginProperty> properties;
  std::vector<PluginMethod> methods;
  std::vector<PluginEvent> events;
  std::vector<std::string> constants;
  uint32_t flags = 0;
  std::vector<PluginProperty> sharedProperties;
  std::vector<PluginMethod> sharedMethods;
  const PluginProperty* findProperty(const std::string& name, NameMatch match = NameMatch::Exact) const;
  const PluginProperty* findSharedProperty(const std::string& name, NameMatch match = NameMatch::Exact) const;
  const PluginMethod* findPropertyStyleMethod(const std::string& name, NameMatch match = NameMatch::Exact) const;
  const PluginEvent* findEvent(const std::string& name, NameMatch match = NameMatch::Exact) const;
  MethodChoice chooseMethod(const std::string& name, size_t argumentCount, NameMatch match = NameMatch::Exact) const;
};

struct RaisedException {
  std::string className;
  bool hasMessage = false;
  std::string message;
  int64_t errorNumber = 0;
  Value object;
};

struct HostConfig {
  std::optional<double> version = 2021.0;  // nullopt: no "REALGetRBVersion" entry
  std::vector<std::string> missingEntries;
  bool nullResolver = false;
  // Run before the plugin is loaded (set the application kind, load siblings, ...).
  std::function<void()> beforeLoad;
};

class Host {
 public:
  static Host& shared();

  // Loads the plugin library (dlopen) and calls its REALPluginMain with the resolver.
  void load(const std::string& libraryPath, const HostConfig& config);
  // The same for a plugin linked into this process.
  void attach(REALPluginMainProc pluginMain, const HostConfig& config);
  bool loaded() const { return loaded_; }
  const HostConfig& config() const { return config_; }

  double version() const { return config_.version.value_or(0.0); }
  const std::vector<uint32_t>& registeredVersions() const { return registeredVersions_; }
  const std::vector<std::shared_ptr<PluginClassInfo>>& registeredClasses() const { return registered_; }
  const PluginClassInfo* pluginClass(const std::string& name) const;

  // Creates an object of any available class: one reference, owned by the Value.
  Value newInstance(const std::string& className);

  // Members of plugin classes, as the program uses them.
  Value get(const Value& object, const std::string& property);
  void set(const Value& object, const std::string& property, const Value& value);
  // Calls the method of that name whose parameter count fits (defaults fill the rest).
  Value call(const Value& object, const std::string& method, const std::vector<Value>& arguments = {});
  Value getShared(const std::string& className, const std::string& property);
  void setShared(const std::string& className, const std::string& property, const Value& value);

  // The program's event handlers, per object.
  void setHandler(const Value& object, const std::string& event, Handler handler);
  void removeHandler(const Value& object, const std::string& event);
  // The C function for the handler, as "GetEventInstance" answers it, or null.
  void* eventInstance(REALobject object, intptr_t identity);
  // How often "GetEventInstance" was asked for the event of that name, on any object.
  int eventLookups(const std::string& event) const;

  // Host exceptions the plugin raised since the last take, oldest first.
  std::vector<RaisedException> takeExceptions();
  void noteRaised(REALobject exception);
  size_t pendingExceptionCount() const { return raised_.size(); }

  // How often "REALLoadObjectMethod" was asked for a signature.
  void noteMethodLookup(const std::string& signature) { ++methodLookups_[signature]; }
  int methodLookups(const std::string& signature) const {
    auto found = methodLookups_.find(signature);
    return found == methodLookups_.end() ? 0 : found->second;
  }

  // Fault injection: "PluginNewInstance" answers null for the class while this is set.
  void setInstanceCreationFails(const std::string& className, bool fails);
  bool instanceCreationFails(const std::string& className) const { return failingInstances_.count(className) != 0; }
  // The class names "PluginNewInstance" was asked for, failing or not.
  void noteInstanceRequest(const std::string& className) { instanceRequests_.insert(className); }
  const std::set<std::string>& instanceRequests() const { return instanceRequests_; }

  // What "PluginRegisterClass" does with a class definition.
  void registerClass(REALclassDefinition* definition);
  void noteRegisteredVersion(uint32_t version) { registeredVersions_.push_back(version); }

 private:
  Host() = default;
  void start(REALPluginMainProc pluginMain, const HostConfig& config);
  REALobject pluginObject(const Value& object, const PluginClassInfo*& info) const;

  bool loaded_ = false;
  HostConfig config_;
  void* library_ = nullptr;
  std::vector<uint32_t> registeredVersions_;
  std::vector<std::shared_ptr<PluginClassInfo>> registered_;
  std::vector<std::unique_ptr<REALeventRecord>> eventRecords_;
  std::vector<REALobject> raised_;
  std::set<std::string> failingInstances_;
  std::set<std::string> instanceRequests_;
  std::map<std::string, int> methodLookups_;
  std::map<const PluginEvent*, int> eventLookups_;
};

}  // namespace simhost
