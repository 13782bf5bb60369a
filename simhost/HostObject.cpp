/*
 * Creates, counts and destroys the reference-counted host objects, and keeps the registry of
 * classes they are made from. newObject allocates one zeroed block, header first, enters its
 * address in a process-wide set and runs the creation hooks. The unlockObject call that drops the
 * last reference runs the destruction hooks and cleanups, takes the address out and frees the
 * block. Member lookups climb the superclass chain from the object's own class. One mutex guards
 * the set, the counts per kind and the serial number, and hooks run outside it.
 */
#include "simhost/HostObject.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>

struct REALobjectStruct {
  uint64_t magic;
  simhost::HostClass* cls;
  int64_t refCount;
  simhost::ObjectSide* side;
  uint64_t serial;
  uint64_t reserved;
};
// firstDataWord adds this constant to the object's address, so the header must fill it exactly:
// six 8-byte fields make 48.
static_assert(sizeof(REALobjectStruct) == kREALObjectFirstDataWord, "the first data word is byte 48");

namespace simhost {

namespace {

constexpr uint64_t kObjectMagic = 0x4F424A4543545158ULL;  // "OBJECTQX"

struct LiveObjects {
  std::mutex lock;
  std::set<const void*> objects;
  std::map<HostClass::Kind, int64_t> byKind;
  uint64_t serial = 0;
};

// Allocated once and never deleted, so objects released during process exit still find the set and
// its mutex.
LiveObjects& live() {
  static LiveObjects* objects = new LiveObjects();
  return *objects;
}

// Null passes through, so callers decide what null means; a non-null pointer whose header lacks
// the magic number stops the process.
REALobject checked(REALobject o) {
  if (o && o->magic != kObjectMagic) {
    std::fprintf(stderr, "simhost: %p is not a live host object\n", static_cast<void*>(o));
    std::abort();
  }
  return o;
}

// At least 64 data bytes follow the header, however small the class: offset 48 with 16 bytes of
// data gives 64, raised to 112, while 48 with 200 stays 248.
size_t allocationSize(const HostClass* cls) {
  size_t size = cls->recordOffset + cls->dataSize;
  return size < kREALObjectFirstDataWord + 64 ? kREALObjectFirstDataWord + 64 : size;
}

// Recurses to the root before calling a hook, so a subclass hook finds its superclass part already
// set up.
void runCreators(HostClass* cls, REALobject o) {
  if (!cls) return;
  runCreators(cls->superclass, o);
  if (cls->onCreate) cls->onCreate(o);
}

}  // namespace

bool HostClass::isSubclassOf(const HostClass* other) const {
  for (const HostClass* c = this; c; c = c->superclass) {
    if (c == other) return true;
  }
  return false;
}

// The nearest class wins, so a subclass can redefine an inherited property.
const BuiltinProperty* HostClass::findProperty(const std::string& propertyName) const {
  for (const HostClass* c = this; c; c = c->superclass) {
    auto found = c->properties.find(propertyName);
    if (found != c->properties.end()) return &found->second;
  }
  return nullptr;
}

void* HostClass::findMethod(const std::string& signature) const {
  for (const HostClass* c = this; c; c = c->superclass) {
    auto found = c->methodsBySignature.find(signature);
    if (found != c->methodsBySignature.end()) return found->second;
  }
  return nullptr;
}

ClassRegistry& ClassRegistry::shared() {
  static ClassRegistry* registry = new ClassRegistry();
  return *registry;
}

HostClass* ClassRegistry::add(std::unique_ptr<HostClass> cls) {
  HostClass* raw = cls.get();
  // A second class under the same name replaces and destroys the first, so no object or subclass
  // may still point to that one.
  classes_[cls->name] = std::move(cls);
  return raw;
}

HostClass* ClassRegistry::find(const std::string& name) const {
  HostClass* cls = findEvenIfUnavailable(name);
  return cls && cls->available ? cls : nullptr;
}

HostClass* ClassRegistry::findEvenIfUnavailable(const std::string& name) const {
  auto found = classes_.find(name);
  return found == classes_.end() ? nullptr : found->second.get();
}

REALobject newObject(HostClass* cls) {
  if (!cls) return nullptr;
  void* memory = std::calloc(1, allocationSize(cls));
  auto* o = static_cast<REALobject>(memory);
  o->magic = kObjectMagic;
  o->cls = cls;
  o->refCount = 1;
  o->side = new ObjectSide();
  {
    LiveObjects& objects = live();
    std::lock_guard<std::mutex> guard(objects.lock);
    objects.objects.insert(o);
    ++objects.byKind[cls->kind];
    o->serial = ++objects.serial;
  }
  // Runs after the guard is released: a hook that creates another object would otherwise block on
  // the same mutex.
  runCreators(cls, o);
  return o;
}

void lockObject(REALobject o) {
  if (checked(o)) ++o->refCount;
}

void unlockObject(REALobject o) {
  if (!checked(o)) return;
  if (--o->refCount > 0) return;
  // Destructors may lock and unlock the object while it goes; keep it from going twice.
  o->refCount = 1;
  // Subclass first, the reverse of creation; side data still exists for these hooks.
  for (HostClass* c = o->cls; c; c = c->superclass) {
    if (c->onDestroy) c->onDestroy(o);
  }
  ObjectSide* side = o->side;
  for (auto& cleanup : side->cleanups) cleanup();
  // Stored values can hold the last reference to other objects, so this must happen before the
  // mutex is taken.
  delete side;
  {
    LiveObjects& objects = live();
    std::lock_guard<std::mutex> guard(objects.lock);
    objects.objects.erase(o);
    --objects.byKind[o->cls->kind];
  }
  o->magic = 0;
  std::free(o);
}

int64_t objectRefCount(REALobject o) { return checked(o) ? o->refCount : 0; }

HostClass* classOf(REALobject o) { return checked(o) ? o->cls : nullptr; }

ObjectSide& sideOf(REALobject o) { return *checked(o)->side; }

// Compares the address only and never reads through it, so a pointer to freed memory can be asked
// about.
bool isLiveObject(const void* p) {
  LiveObjects& objects = live();
  std::lock_guard<std::mutex> guard(objects.lock);
  return objects.objects.count(p) != 0;
}

void* recordOf(REALobject o) { return reinterpret_cast<char*>(checked(o)) + o->cls->recordOffset; }

int64_t liveObjectCount() {
  LiveObjects& objects = live();
  std::lock_guard<std::mutex> guard(objects.lock);
  return static_cast<int64_t>(objects.objects.size());
}

int64_t liveObjectCount(HostClass::Kind kind) {
  LiveObjects& objects = live();
  std::lock_guard<std::mutex> guard(objects.lock);
  return objects.byKind[kind];
}

}  // namespace simhost
