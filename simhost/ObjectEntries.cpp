// Entries for registration, objects, classes, properties, events and exceptions.
#include "simhost/Entries.h"
#include "simhost/Host.h"
#include "simhost/HostObject.h"
#include "simhost/HostString.h"

namespace simhost {

namespace {

double getVersion() { return Host::shared().version(); }

// The entry takes an int while the host keeps versions as uint32_t, so a negative number is stored
// wrapped around rather than refused.
void registerPluginVersion(int version) { Host::shared().noteRegisteredVersion(static_cast<uint32_t>(version)); }

void pluginRegisterClass(REALclassDefinition* definition) { Host::shared().registerClass(definition); }

// Creates an object for the plugin, which owns the one reference that newObject gives. The request
// is noted before the failure switch is looked at, so instanceRequests also holds names that were
// answered with null.
REALobject pluginNewInstance(const char* className) {
  if (!className) return nullptr;
  Host::shared().noteInstanceRequest(className);
  if (Host::shared().instanceCreationFails(className)) return nullptr;
  return newObject(ClassRegistry::shared().find(className));
}

// The class reference handed out is the HostClass pointer itself, which runtimeObjectIsa casts
// back. A sibling class that is not loaded answers null here.
REALclassRef pluginObjectType(const char* className) {
  return className ? ClassRegistry::shared().find(className) : nullptr;
}

// A null object or class answers 0, so the result of a failed pluginObjectType can be passed
// straight in.
RBBoolean runtimeObjectIsa(REALobject object, REALclassRef cls) {
  if (!object || !cls) return 0;
  return classOf(object)->isSubclassOf(static_cast<HostClass*>(cls)) ? 1 : 0;
}

void* getEventInstance(REALobject object, intptr_t identity) { return Host::shared().eventInstance(object, identity); }

void runtimeRaiseException(REALobject exception) { Host::shared().noteRaised(exception); }

// Properties of built-in and sibling classes: through the class's accessors when it has them,
// else the object's property store. Unknown names are ignored, as the host ignores them.
bool storeProperty(REALobject object, const char* name, const Value& value) {
  if (!object || !name) return false;
  const BuiltinProperty* p = classOf(object)->findProperty(name);
  if (!p) return false;
  // The setter's own answer is passed on, so a 0 from the set entries can mean a refused value as
  // well as an unknown name.
  if (p->set) return p->set(object, value);
  // The stored copy holds its own reference to a string or object, and replacing an earlier value
  // gives up the reference that one held.
  sideOf(object).propertyStore[name] = value;
  return true;
}

bool loadProperty(REALobject object, const char* name, Value& value) {
  if (!object || !name) return false;
  const BuiltinProperty* p = classOf(object)->findProperty(name);
  if (!p) return false;
  if (p->get) {
    value = p->get(object);
    return true;
  }
  auto& store = sideOf(object).propertyStore;
  auto found = store.find(name);
  // A known property that was never stored still counts as found: the caller gets an empty Value
  // and true, while false is kept for unknown names and null arguments.
  value = found == store.end() ? Value() : found->second;
  return true;
}

RBBoolean setPropValueString(REALobject object, const char* name, REALstring value) {
  // The temporary Value adds a reference and drops it at the end of the call, so the caller's own
  // reference is left as it was.
  return storeProperty(object, name, Value::retainString(value)) ? 1 : 0;
}

RBBoolean setPropValueInteger(REALobject object, const char* name, int64_t value) {
  return storeProperty(object, name, Value(value)) ? 1 : 0;
}

RBBoolean getPropValueBool(REALobject object, const char* name, RBBoolean* out) {
  Value v;
  if (!loadProperty(object, name, v)) return 0;
  // The return value tells whether the property could be read and the value goes through out. With
  // a null out the call only tests for the property, and on failure out is not written.
  if (out) *out = v.boolean() ? 1 : 0;
  return 1;
}

RBBoolean getPropValueInteger(REALobject object, const char* name, int64_t* out) {
  Value v;
  if (!loadProperty(object, name, v)) return 0;
  if (out) *out = v.integer();
  return 1;
}

void* loadObjectMethod(REALobject object, const char* signature) {
  if (!object || !signature) return nullptr;
  // Counted before the search, so methodLookups also covers signatures that the class does not
  // have.
  Host::shared().noteMethodLookup(signature);
  return classOf(object)->findMethod(signature);
}

}  // namespace

QLX_HOST_ENTRY("REALGetRBVersion", getVersion);
QLX_HOST_TYPED_ENTRY("RegisterPluginVersion", RegisterPluginVersionProc, registerPluginVersion);
QLX_HOST_ENTRY("PluginRegisterClass", pluginRegisterClass);
QLX_HOST_ENTRY("PluginNewInstance", pluginNewInstance);
QLX_HOST_ENTRY("pluginObjectType", pluginObjectType);
QLX_HOST_ENTRY("RuntimeObjectIsa", runtimeObjectIsa);
// Locking and unlocking need no wrapper: these four names are bound directly to the object and
// string functions.
QLX_HOST_ENTRY("REALLockObject", lockObject);
QLX_HOST_ENTRY("REALUnlockObject", unlockObject);
QLX_HOST_ENTRY("REALLockString", lockString);
QLX_HOST_ENTRY("REALUnlockString", unlockString);
QLX_HOST_TYPED_ENTRY("GetEventInstance", GetEventInstanceProc, getEventInstance);
QLX_HOST_ENTRY("RuntimeRaiseException", runtimeRaiseException);
QLX_HOST_TYPED_ENTRY("REALSetPropValueString", REALSetPropValueStringProc, setPropValueString);
QLX_HOST_TYPED_ENTRY("REALSetPropValueInteger", REALSetPropValueIntegerProc, setPropValueInteger);
QLX_HOST_ENTRY("REALGetPropValueBool", getPropValueBool);
QLX_HOST_ENTRY("REALGetPropValueInteger", getPropValueInteger);
QLX_HOST_ENTRY("REALLoadObjectMethod", loadObjectMethod);

}  // namespace simhost
