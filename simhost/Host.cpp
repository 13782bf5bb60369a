/*
 * Simulates the host side of the plugin interface: it loads the plugin, copies a registered class
 * definition into its own description, and reads, writes and calls members through that
 * description. start must come first, as it installs the built-in classes and then enters the
 * plugin, and it works once per process. Member access walks up from the object's class to the
 * nearest plugin class, then touches the bound field or calls the plugin's function. Events run
 * the other way: an identity written at registration is turned into a C function that finds the
 * program's handler in the object's side data. Raised exceptions wait in a list, each with a
 * reference, until they are taken.
 */
#include "simhost/Host.h"

#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "simhost/ClassInstallers.h"
#include "simhost/Entries.h"
#include "simhost/HostString.h"

namespace simhost {

namespace {

// Word positions in the class definition and in its table entries.
enum ClassWord {
  // Positions count 64-bit words from zero and must follow REALclassDefinition. A 32-bit field and
  // its padding share one word, and the five reserved words 13 to 17 put the constants at 18.
  kVersion = 0,
  kName = 1,
  kSuperName = 2,
  kDataSize = 3,
  kDataOffset = 4,
  kConstructor = 5,
  kDestructor = 6,
  kProperties = 7,
  kPropertyCount = 8,
  kMethods = 9,
  kMethodCount = 10,
  kEvents = 11,
  kEventCount = 12,
  kConstants = 18,
  kConstantCount = 19,
  kClassFlags = 20,
  kSharedProperties = 21,
  kSharedPropertyCount = 22,
  kSharedMethods = 23,
  kSharedMethodCount = 24
};
// Entry sizes in 64-bit words, used as strides through the plugin's tables. They must match the
// structs of the interface header: a property entry is 12 words, or 96 bytes.
constexpr int kPropertyWords = 12, kMethodWords = 6, kEventWords = 4, kConstantWords = 5;

// The record's position in objects of plugin classes: past the header and a word of the
// host's own, so that a plugin that assumes byte 48 is caught.
constexpr uint64_t kRecordOffset = 64;

template <class T>
T wordAs(uint64_t w) {
  return reinterpret_cast<T>(static_cast<uintptr_t>(w));
}

// A null pointer becomes an empty string, because building a std::string from null is undefined. A
// class without a superclass name therefore arrives in registerClass with an empty one.
std::string text(uint64_t w) {
  const char* s = wordAs<const char*>(w);
  return s ? s : "";
}

// Version and flags are 32-bit fields followed by padding, so on a little-endian processor the low
// half of the word is the field.
uint32_t low32(uint64_t w) { return static_cast<uint32_t>(w & 0xFFFFFFFFu); }

// Copies the entries, so later look-ups no longer read the plugin's table. A null table or a count
// that is not positive gives an empty list.
std::vector<PluginProperty> readProperties(const uint64_t* table, int64_t count) {
  std::vector<PluginProperty> out;
  for (int64_t i = 0; table && i < count; ++i) {
    const uint64_t* e = table + i * kPropertyWords;
    PluginProperty p;
    p.name = text(e[1]);
    p.typeText = text(e[2]);
    p.type = parseTypeName(p.typeText);
    p.flags = low32(e[3]);
    p.getter = wordAs<void*>(e[4]);
    p.setter = wordAs<void*>(e[5]);
    p.param = static_cast<intptr_t>(e[6]);
    const uint64_t* attributes = wordAs<const uint64_t*>(e[11]);
    // Attributes lie as pairs of text pointers, so attribute 1 has its name in word 2 and its
    // value in word 3.
    for (int64_t a = 0; attributes && a < static_cast<int64_t>(e[10]); ++a) {
      p.attributes.emplace_back(text(attributes[a * 2]), text(attributes[a * 2 + 1]));
    }
    out.push_back(p);
  }
  return out;
}

std::vector<PluginMethod> readMethods(const uint64_t* table, int64_t count) {
  std::vector<PluginMethod> out;
  for (int64_t i = 0; table && i < count; ++i) {
    const uint64_t* e = table + i * kMethodWords;
    PluginMethod m;
    m.function = wordAs<void*>(e[0]);
    m.setter = wordAs<void*>(e[1]);
    m.declarationText = text(e[2]);
    // Text that is not a declaration throws here, which ends the registration before the class
    // reaches the registry.
    m.declaration = parseDeclaration(m.declarationText);
    m.flags = low32(e[3]);
    out.push_back(m);
  }
  return out;
}

}  // namespace

bool sameName(const std::string& a, const std::string& b, NameMatch match) {
  if (match == NameMatch::Exact) return a == b;
  // The sizes are compared first because std::equal reads as many characters of b as a has. The
  // casts to unsigned char are needed since std::tolower is undefined for negative values other
  // than EOF.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

namespace {

const PluginProperty* findIn(const std::vector<PluginProperty>& properties, const std::string& name, NameMatch match) {
  for (const PluginProperty& p : properties) {
    if (sameName(p.name, name, match)) return &p;
  }
  return nullptr;
}

}  // namespace

const PluginProperty* PluginClassInfo::findProperty(const std::string& propertyName, NameMatch match) const {
  return findIn(properties, propertyName, match);
}

const PluginProperty* PluginClassInfo::findSharedProperty(const std::string& propertyName, NameMatch match) const {
  return findIn(sharedProperties, propertyName, match);
}

// The counterpart of chooseMethod: methods used as properties are found here and skipped there, so
// get and set never reach an ordinary method and call never reaches one of these.
const PluginMethod* PluginClassInfo::findPropertyStyleMethod(const std::string& methodName, NameMatch match) const {
  for (const PluginMethod& m : methods) {
    if (m.usedAsProperty() && sameName(m.declaration.name, methodName, match)) return &m;
  }
  return nullptr;
}

const PluginEvent* PluginClassInfo::findEvent(const std::string& eventName, NameMatch match) const {
  for (const PluginEvent& e : events) {
    if (sameName(e.declaration.name, eventName, match)) return &e;
  }
  return nullptr;
}

// Picks an overload by the number of arguments; their types are not compared. A method fits when
// the count lies between its required and its full number of parameters. Of f(a) and f(a, b = 1),
// a call with one argument takes f(a) in either table order, because an exact fit replaces one
// that needs defaults.
MethodChoice PluginClassInfo::chooseMethod(const std::string& methodName, size_t argumentCount, NameMatch match) const {
  MethodChoice choice;
  for (const PluginMethod& m : methods) {
    const Declaration& d = m.declaration;
    if (m.usedAsProperty() || !sameName(d.name, methodName, match)) continue;
    // Collected before the count is tested, so the list also holds methods of this name that do
    // not fit the call.
    choice.named.push_back(&m);
    if (argumentCount < d.requiredCount() || argumentCount > d.parameters.size()) continue;
    const bool exact = d.parameters.size() == argumentCount;
    // Two candidates that both need defaults leave no reason to prefer one: f(a, b = 1) and f(a, b
    // = 1, c = 2) called with one argument set the mark.
    if (choice.method && choice.method->declaration.parameters.size() != argumentCount && !exact)
      choice.ambiguous = true;
    if (!choice.method || exact) choice.method = &m;
  }
  return choice;
}

Host& Host::shared() {
  // Allocated once and not deleted, so pointers into the host outlast the destruction of static
  // objects at exit.
  static Host* host = new Host();
  return *host;
}

void Host::load(const std::string& libraryPath, const HostConfig& config) {
  // RTLD_NOW binds the plugin's undefined functions at once, so a missing one fails here with a
  // message instead of at its first call. RTLD_LOCAL keeps the plugin's symbols from resolving
  // those of libraries loaded later.
  library_ = dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library_) throw std::runtime_error(std::string("simhost: cannot load plugin: ") + dlerror());
  auto pluginMain = reinterpret_cast<REALPluginMainProc>(dlsym(library_, "REALPluginMain"));
  if (!pluginMain) throw std::runtime_error("simhost: the plugin exports no REALPluginMain");
  start(pluginMain, config);
}

// For a main function that is already in the process: everything after finding the symbol is the
// same as in load.
void Host::attach(REALPluginMainProc pluginMain, const HostConfig& config) { start(pluginMain, config); }

// The order counts. Entries are left out before the plugin can ask for them, and the core classes
// exist before the other installers run, since those may look them up by name.
void Host::start(REALPluginMainProc pluginMain, const HostConfig& config) {
  if (loaded_) throw std::logic_error("simhost: the plugin is loaded once per process");
  config_ = config;
  Entries& entries = Entries::shared();
  // The resolver then answers null for this name, and REALPluginMain skips the version call and
  // works with the value rbversion already has.
  if (!config.version) entries.leaveOut("REALGetRBVersion");
  for (const std::string& name : config.missingEntries) entries.leaveOut(name);
  installCoreClasses();
  runClassInstallers();
  if (config.beforeLoad) config.beforeLoad();
  // Set before the plugin is entered, so a second start is refused even if the plugin's main
  // function throws.
  loaded_ = true;
  pluginMain(config.nullResolver ? nullptr : simhostResolve);
}

// Class names are compared with case. The pointer stays good while registered_ holds the
// description, and an unknown name gives null.
const PluginClassInfo* Host::pluginClass(const std::string& name) const {
  for (const auto& info : registered_) {
    if (info->name == name) return info.get();
  }
  return nullptr;
}

// Reads the definition as plain 64-bit words and writes back the record's offset and the event
// identities, which the plugin needs later. The class enters the registry at the very end, so an
// exception on the way leaves no half-described class there.
void Host::registerClass(REALclassDefinition* definition) {
  auto* w = reinterpret_cast<uint64_t*>(definition);
  auto info = std::make_shared<PluginClassInfo>();
  info->definition = w;
  info->version = low32(w[kVersion]);
  info->name = text(w[kName]);
  info->superName = text(w[kSuperName]);
  info->dataSize = w[kDataSize];
  info->constructor = wordAs<void*>(w[kConstructor]);
  info->destructor = wordAs<void*>(w[kDestructor]);
  info->properties = readProperties(wordAs<const uint64_t*>(w[kProperties]), static_cast<int64_t>(w[kPropertyCount]));
  info->methods = readMethods(wordAs<const uint64_t*>(w[kMethods]), static_cast<int64_t>(w[kMethodCount]));
  info->flags = low32(w[kClassFlags]);
  info->sharedProperties =
      readProperties(wordAs<const uint64_t*>(w[kSharedProperties]), static_cast<int64_t>(w[kSharedPropertyCount]));
  info->sharedMethods =
      readMethods(wordAs<const uint64_t*>(w[kSharedMethods]), static_cast<int64_t>(w[kSharedMethodCount]));
  const uint64_t* constants = wordAs<const uint64_t*>(w[kConstants]);
  for (int64_t i = 0; constants && i < static_cast<int64_t>(w[kConstantCount]); ++i) {
    info->constants.push_back(text(constants[i * kConstantWords]));
  }

  // The host's side of registration: where the record lies, and each event's identity.
  w[kDataOffset] = kRecordOffset;
  info->dataOffset = kRecordOffset;
  auto* events = wordAs<uint64_t*>(w[kEvents]);
  int64_t eventCount = static_cast<int64_t>(w[kEventCount]);
  // Sized once, before any identity is taken: an identity is the address of an element, and
  // growing the vector later would move the elements and leave the plugin with stale values.
  info->events.resize(events && eventCount > 0 ? static_cast<size_t>(eventCount) : 0);
  for (size_t i = 0; i < info->events.size(); ++i) {
    uint64_t* e = events + i * kEventWords;
    PluginEvent& event = info->events[i];
    event.declarationText = text(e[0]);
    event.declaration = parseDeclaration(event.declarationText);
    event.identity = reinterpret_cast<intptr_t>(&event);
    if (info->version == 9) {
      // Each record has its own allocation, because the plugin keeps a pointer to it and growing
      // eventRecords_ must not move it.
      eventRecords_.push_back(
          std::make_unique<REALeventRecord>(REALeventRecord{wordAs<const char*>(e[0]), event.identity}));
      e[1] = reinterpret_cast<uintptr_t>(eventRecords_.back().get());
    } else {
      e[1] = static_cast<uint64_t>(event.identity);
    }
  }

  auto cls = std::make_unique<HostClass>();
  cls->name = info->name;
  cls->kind = HostClass::Kind::Plugin;
  // An empty superclass name means the core class "Object", which start has installed by now.
  cls->superclass =
      info->superName.empty() ? ClassRegistry::shared().find("Object") : ClassRegistry::shared().find(info->superName);
  cls->recordOffset = kRecordOffset;
  cls->dataSize = info->dataSize;
  // The class and registered_ share this one description. isOfPluginClass relies on that when it
  // compares the two by address.
  cls->plugin = info;
  if (info->constructor) {
    void* ctor = info->constructor;
    // Copies just the function pointer, so creating an object later does not read the definition
    // again. Without a constructor, onCreate stays empty.
    cls->onCreate = [ctor](REALobject o) { reinterpret_cast<void (*)(REALobject)>(ctor)(o); };
  }
  if (info->destructor) {
    void* dtor = info->destructor;
    cls->onDestroy = [dtor](REALobject o) { reinterpret_cast<void (*)(REALobject)>(dtor)(o); };
  }
  ClassRegistry::shared().add(std::move(cls));
  registered_.push_back(info);
}

Value Host::newInstance(const std::string& className) {
  return Value::adoptObject(newObject(ClassRegistry::shared().find(className)));
}

// Finds the nearest plugin class at or above the object's own class, so an object of a program's
// subclass still reaches the members the plugin registered. info is set only on success; a nil
// object and one without a plugin class both throw.
REALobject Host::pluginObject(const Value& object, const PluginClassInfo*& info) const {
  REALobject o = object.object();
  if (!o) throw std::logic_error("simhost: member access on a nil object");
  for (HostClass* c = classOf(o); c; c = c->superclass) {
    if (c->plugin) {
      info = c->plugin.get();
      return o;
    }
  }
  throw std::logic_error("simhost: not an object of a plugin class");
}

namespace {

Value readField(REALobject o, const PluginProperty& p) {
  // For a bound field, param is the byte offset inside the instance record, not an argument for a
  // getter.
  return valueAt(p.type, static_cast<const char*>(recordOf(o)) + p.param);
}

// A bound field of object or string type owns one reference: the old value (kept alive by the
// Value until then) lets its go once the new one is stored with its own.
void writeField(REALobject o, const PluginProperty& p, const Value& v) {
  void* field = static_cast<char*>(recordOf(o)) + p.param;
  Value old = valueAt(p.type, field);
  storeValue(p.type, v, field);
  // Drops the reference the field held; the one taken by old goes when the function returns.
  // Assigning a field the object it already holds is therefore harmless: with one reference in the
  // field and one in v, the count goes 2, 3, 4, 3, 2 and never reaches zero.
  if (old.hostString()) unlockString(old.hostString());
  if (old.object()) unlockObject(old.object());
}

}  // namespace

// Looks in the property table first and then among the methods used as properties, so a property
// hides such a method of the same name. The two are called differently: a property's getter also
// receives param, which lets one function serve several properties, while a method receives the
// object alone.
Value Host::get(const Value& object, const std::string& property) {
  const PluginClassInfo* info = nullptr;
  REALobject o = pluginObject(object, info);
  if (const PluginProperty* p = info->findProperty(property)) {
    if (p->getterIsField()) return readField(o, *p);
    return callFunction(p->getter, p->type,
                        {{TypeName::Variant, object}, {TypeName::Integer, Value(int64_t(p->param))}});
  }
  if (const PluginMethod* m = info->findPropertyStyleMethod(property)) {
    return callFunction(m->function, m->declaration.result, {{TypeName::Variant, object}});
  }
  throw std::logic_error("simhost: no property " + property);
}

void Host::set(const Value& object, const std::string& property, const Value& value) {
  const PluginClassInfo* info = nullptr;
  REALobject o = pluginObject(object, info);
  if (const PluginProperty* p = info->findProperty(property)) {
    // Null marks a read-only property, while the all-ones pointer marks a field the host writes
    // itself. Both must be ruled out before the setter is called as a function.
    if (!p->setter) throw std::logic_error("simhost: property " + property + " is read-only");
    if (p->setterIsField()) return writeField(o, *p, value);
    callFunction(p->setter, TypeName::None,
                 {{TypeName::Variant, object}, {TypeName::Integer, Value(int64_t(p->param))}, {p->type, value}});
    return;
  }
  if (const PluginMethod* m = info->findPropertyStyleMethod(property)) {
    if (!m->setter) throw std::logic_error("simhost: " + property + " cannot be assigned");
    // The value is passed in the type the declaration gives as the result, since a method used as
    // a property declares no separate type for its setter.
    callFunction(m->setter, TypeName::None, {{TypeName::Variant, object}, {m->declaration.result, value}});
    return;
  }
  throw std::logic_error("simhost: no property " + property);
}

// Builds the full argument list, the object first and then one argument for each declared
// parameter, because the C function has no way to tell that some were left out.
Value Host::call(const Value& object, const std::string& method, const std::vector<Value>& arguments) {
  const PluginClassInfo* info = nullptr;
  pluginObject(object, info);
  const MethodChoice choice = info->chooseMethod(method, arguments.size());
  if (choice.ambiguous) throw std::logic_error("simhost: ambiguous call of " + method);
  const PluginMethod* chosen = choice.method;
  if (!chosen) throw std::logic_error("simhost: no method " + method + " taking " + std::to_string(arguments.size()));
  std::vector<Argument> args{{TypeName::Variant, object}};
  const auto& parameters = chosen->declaration.parameters;
  for (size_t i = 0; i < parameters.size(); ++i) {
    if (i < arguments.size()) {
      args.push_back({parameters[i].type, arguments[i]});
    } else {
      // chooseMethod turned down calls with fewer arguments than requiredCount, so a parameter
      // reached here is an optional one with a default text.
      const std::string& text = *parameters[i].defaultValue;
      // Boolean defaults are true for "true" or "True" and false for other text. Types other than
      // Boolean and Double are read as whole numbers, so "-1" passes -1 and text without a leading
      // number throws.
      Value fallback = parameters[i].type == TypeName::Boolean  ? Value::Bool(text == "true" || text == "True")
                       : parameters[i].type == TypeName::Double ? Value(std::stod(text))
                                                                : Value(int64_t(std::stoll(text)));
      args.push_back({parameters[i].type, fallback});
    }
  }
  return callFunction(chosen->function, chosen->declaration.result, args);
}

Value Host::getShared(const std::string& className, const std::string& property) {
  const PluginClassInfo* info = pluginClass(className);
  if (!info) throw std::logic_error("simhost: no plugin class " + className);
  // A shared getter belongs to no instance, so it is called without an object and without param.
  if (const PluginProperty* p = info->findSharedProperty(property)) return callFunction(p->getter, p->type, {});
  throw std::logic_error("simhost: no shared property " + property);
}

void Host::setShared(const std::string& className, const std::string& property, const Value& value) {
  const PluginClassInfo* info = pluginClass(className);
  if (!info) throw std::logic_error("simhost: no plugin class " + className);
  if (const PluginProperty* p = info->findSharedProperty(property)) {
    // The new value is the single argument, matching the getter's form without an object.
    callFunction(p->setter, TypeName::None, {{p->type, value}});
    return;
  }
  throw std::logic_error("simhost: no shared property " + property);
}

// Replacing a handler needs no new C function: one already handed out looks the handler up by name
// at each call and so runs the new one.
void Host::setHandler(const Value& object, const std::string& event, Handler handler) {
  const PluginClassInfo* info = nullptr;
  REALobject o = pluginObject(object, info);
  if (!info->findEvent(event)) throw std::logic_error("simhost: no event " + event);
  sideOf(o).handlers[event] = std::move(handler);
}

void Host::removeHandler(const Value& object, const std::string& event) {
  const PluginClassInfo* info = nullptr;
  REALobject o = pluginObject(object, info);
  ObjectSide& side = sideOf(o);
  side.handlers.erase(event);
  // What the host handed out for the handler is no longer a handler: a real host may free it or
  // reuse it, so a plugin that kept the pointer and calls it now ends the process here.
  for (auto entry = side.handlerClosures.begin(); entry != side.handlerClosures.end();) {
    if (entry->first->declaration.name != event) {
      ++entry;
      continue;
    }
    *entry->second.removed = true;
    // Forgets the cached pointer, so a handler installed later gets a new closure with its own
    // unset flag. The old closure keeps its flag set for good, and its memory remains in the
    // side's cleanups.
    entry = side.handlerClosures.erase(entry);
  }
}

namespace {

// Whether the object is of the class registered with info, or of a subclass of it: the class of
// that name in the registry is the one registration made from info.
bool isOfPluginClass(REALobject object, const PluginClassInfo* info) {
  for (const HostClass* c = classOf(object); c; c = c->superclass) {
    // The description's address is the identity of the class, so names are not compared. A class
    // that is marked unavailable counts as no match.
    if (c->plugin.get() == info) return c->available;
  }
  return false;
}

}  // namespace

// Adds up the look-ups of all events with this name, across all registered classes and objects.
int Host::eventLookups(const std::string& event) const {
  int count = 0;
  for (const auto& [e, n] : eventLookups_) count += e->declaration.name == event ? n : 0;
  return count;
}

// Turns an identity into the C function the plugin calls for the event. The answer is null when no
// registered event has the identity, when the object is not of that event's class, or when the
// program has no handler for it.
void* Host::eventInstance(REALobject object, intptr_t identity) {
  // A real host reads the object's class from its memory: a stale target is a crash there, so
  // here it ends the process rather than passing unnoticed.
  if (!isLiveObject(object)) {
    std::fprintf(stderr, "simhost: GetEventInstance for %p, which is not a live host object\n",
                 static_cast<void*>(object));
    std::abort();
  }
  // Identities are the addresses of the events, so at most one matches; the class test runs for
  // that one only.
  const PluginEvent* event = nullptr;
  for (const auto& info : registered_) {
    for (const PluginEvent& e : info->events) {
      if (e.identity == identity && isOfPluginClass(object, info.get())) event = &e;
    }
  }
  if (!event) return nullptr;
  ObjectSide& side = sideOf(object);
  const std::string& name = event->declaration.name;
  // Counted before the handler is searched for, so a look-up that ends in null for want of a
  // handler is included.
  ++eventLookups_[event];
  auto handler = side.handlers.find(name);
  if (handler == side.handlers.end()) return nullptr;
  auto cached = side.handlerClosures.find(event);
  // Repeated look-ups give the same pointer until the handler is removed.
  if (cached != side.handlerClosures.end()) return cached->second.code;
  // The closure calls whatever handler is installed at the time of the call, until the program
  // removes it. The closure's memory stays until the object goes, so that a late call lands here
  // and says what happened instead of jumping into freed code.
  auto removed = std::make_shared<bool>(false);
  // Captures the bare object handle and takes no reference: the object's side data owns the
  // closure, and a counted handle there would keep the object alive for good. The flag is shared
  // with the cache entry, which is how removeHandler reaches a closure already handed out.
  Handler dispatch = [object, name, removed](const std::vector<Value>& arguments) {
    if (*removed) {
      std::fprintf(stderr,
                   "simhost: the %s handler of %p was called through a pointer the plugin kept after the program "
                   "removed the handler; ask GetEventInstance at every event\n",
                   name.c_str(), static_cast<void*>(object));
      std::abort();
    }
    auto& handlers = sideOf(object).handlers;
    auto current = handlers.find(name);
    return current == handlers.end() ? Value() : current->second(arguments);
  };
  HandlerClosure closure = makeHandlerClosure(event->declaration, object, dispatch);
  side.handlerClosures[event] = ObjectSide::HandedOutHandler{closure.code, removed};
  // The side data keeps the release function apart from the cache, so erasing a cache entry does
  // not free code the plugin may still point to.
  side.cleanups.push_back(closure.free);
  return closure.code;
}

// The names form a set, so failing the same class twice is undone by a single call with false.
void Host::setInstanceCreationFails(const std::string& className, bool fails) {
  if (fails) {
    failingInstances_.insert(className);
  } else {
    failingInstances_.erase(className);
  }
}

// Takes a reference of its own, so the exception survives until takeExceptions even if the plugin
// lets go of it right after raising. A null exception is ignored.
void Host::noteRaised(REALobject exception) {
  if (!exception) return;
  lockObject(exception);
  raised_.push_back(exception);
}

std::vector<RaisedException> Host::takeExceptions() {
  std::vector<RaisedException> out;
  for (REALobject o : raised_) {
    RaisedException e;
    e.className = classOf(o)->name;
    ObjectSide& side = sideOf(o);
    auto message = side.propertyStore.find("Message");
    // A message that is absent or holds no string leaves hasMessage unset, which tells it apart
    // from an empty message.
    if (message != side.propertyStore.end() && message->second.hostString()) {
      e.hasMessage = true;
      e.message = message->second.text();
    }
    auto number = side.propertyStore.find("ErrorNumber");
    if (number != side.propertyStore.end()) e.errorNumber = number->second.integer();
    // Hands the reference taken in noteRaised over to the result, so no unlock follows here.
    e.object = Value::adoptObject(o);
    out.push_back(std::move(e));
  }
  // The list now holds handles whose references belong to the results; clearing it keeps a second
  // call from handing them out again.
  raised_.clear();
  return out;
}

}  // namespace simhost
