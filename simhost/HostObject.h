// Host objects and classes. Every host object starts with a 48-byte header; its first data word
// is byte 48. Plugin classes keep their instance record at the position the host chose when the
// class was registered; built-in and sibling classes keep their data from byte 48 on.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sdk/REALplugin.h"
#include "simhost/Declaration.h"
#include "simhost/Value.h"

namespace simhost {

struct PluginClassInfo;
struct PluginEvent;

// A property of a built-in or sibling class, read and written by name through the property
// entries. Without accessors the value lives in the object's property store.
struct BuiltinProperty {
  TypeName type = TypeName::Integer;
  std::function<Value(REALobject)> get;
  std::function<bool(REALobject, const Value&)> set;
};

struct HostClass {
  enum class Kind { Builtin, Plugin, Sibling };
  std::string name;
  HostClass* superclass = nullptr;
  Kind kind = Kind::Builtin;
  // Size of the data after the header; for plugin classes the record's position and size.
  size_t dataSize = 64;
  size_t recordOffset = kREALObjectFirstDataWord;
  bool available = true;  // a sibling class that is not loaded is unknown to the host
  std::map<std::string, BuiltinProperty> properties;
  std::map<std::string, void*> methodsBySignature;  // for REALLoadObjectMethod
  std::function<void(REALobject)> onCreate;
  std::function<void(REALobject)> onDestroy;
  std::shared_ptr<PluginClassInfo> plugin;

  bool isSubclassOf(const HostClass* other) const;
  const BuiltinProperty* findProperty(const std::string& name) const;
  void* findMethod(const std::string& signature) const;
};

// Side data of one object, kept by the host outside the object's memory.
struct ObjectSide {
  std::map<std::string, Value> propertyStore;
  std::map<std::string, std::function<Value(const std::vector<Value>&)>> handlers;
  // The callable code handed out for each event's handler while it is set, and the flag that
  // tells that code the program removed the handler.
  struct HandedOutHandler {
    void* code = nullptr;
    std::shared_ptr<bool> removed;
  };
  std::map<const PluginEvent*, HandedOutHandler> handlerClosures;
  std::vector<std::function<void()>> cleanups;
  std::shared_ptr<void> extra;  // for built-in classes (pictures keep their pixels here)
};

class ClassRegistry {
 public:
  static ClassRegistry& shared();
  HostClass* add(std::unique_ptr<HostClass> cls);
  // The class of that name when it is available (a sibling that is not loaded is absent).
  HostClass* find(const std::string& name) const;
  HostClass* findEvenIfUnavailable(const std::string& name) const;

 private:
  std::map<std::string, std::unique_ptr<HostClass>> classes_;
};

// Objects.
REALobject newObject(HostClass* cls);  // one reference for the caller; runs the constructors
void lockObject(REALobject o);
void unlockObject(REALobject o);  // destroys at zero: destructors, then the memory
int64_t objectRefCount(REALobject o);
HostClass* classOf(REALobject o);
ObjectSide& sideOf(REALobject o);
bool isLiveObject(const void* p);
// The first data word and the plugin record.
inline void** firstDataWord(REALobject o) {
  return reinterpret_cast<void**>(reinterpret_cast<char*>(o) + kREALObjectFirstDataWord);
}
void* recordOf(REALobject o);
int64_t liveObjectCount();
int64_t liveObjectCount(HostClass::Kind kind);

}  // namespace simhost
