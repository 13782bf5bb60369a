// Wrappers around the host's named entries. Each wrapper resolves its entry through the
// resolver on first use and keeps the address for every later call; an entry the resolver does
// not know is asked for again next time, and meanwhile the wrapper answers null, 0 or false.
// The wrappers are inline with their caches, so that a cached call is a load, a test and the
// call itself; the look-up of an entry not yet cached is out of line.
#pragma once

#include <CoreFoundation/CoreFoundation.h>

#include <cstdint>
#include <type_traits>

#include "sdk/REALplugin.h"

// Asks the resolver for the entry and keeps its address in *cache (null when it is unknown).
[[gnu::cold]] void* ResolveEntry(const char* name, void** cache);

// One cache per wrapper, filled on first use; a null answer leaves it empty, so the entry is
// asked for again at the next call.
template <class Proc>
class EntryPoint {
 public:
  explicit constexpr EntryPoint(const char* name) : name_(name) {}
  Proc get() {
    void* entry = cache_;
    if (!entry) [[unlikely]]
      entry = ResolveEntry(name_, &cache_);
    return reinterpret_cast<Proc>(entry);
  }
  // Calls the entry, or answers the empty value of its result type (null, 0, false) when the
  // host does not have it.
  template <class... Args>
  auto call(Args... args) {
    using Result = std::invoke_result_t<Proc, Args...>;
    if (Proc f = get()) return f(args...);
    if constexpr (!std::is_void_v<Result>) return Result{};
  }

 private:
  const char* name_;
  void* cache_ = nullptr;
};

inline void REALRegisterClass(REALclassDefinition* definition) {
  static EntryPoint<PluginRegisterClassProc> entry("PluginRegisterClass");
  entry.call(definition);
}

inline REALobject REALnewInstance(const char* className) {
  static EntryPoint<PluginNewInstanceProc> entry("PluginNewInstance");
  return entry.call(className);
}

inline REALclassRef REALGetClassRef(const char* className) {
  static EntryPoint<pluginObjectTypeProc> entry("pluginObjectType");
  return entry.call(className);
}

inline bool REALObjectIsA(REALobject object, REALclassRef cls) {
  static EntryPoint<RuntimeObjectIsaProc> entry("RuntimeObjectIsa");
  return entry.call(object, cls) != 0;
}

// The lock wrappers answer whether the host has the entry, that is whether a reference was taken
// that must be dropped later.
inline bool REALLockObject(REALobject object) {
  static EntryPoint<REALLockObjectProc> entry("REALLockObject");
  REALLockObjectProc f = entry.get();
  if (f) f(object);
  return f != nullptr;
}

inline void REALUnlockObject(REALobject object) {
  static EntryPoint<REALUnlockObjectProc> entry("REALUnlockObject");
  entry.call(object);
}

inline bool REALLockString(REALstring string) {
  static EntryPoint<REALLockStringProc> entry("REALLockString");
  REALLockStringProc f = entry.get();
  if (f) f(string);
  return f != nullptr;
}

inline void REALUnlockString(REALstring string) {
  static EntryPoint<REALUnlockStringProc> entry("REALUnlockString");
  entry.call(string);
}

inline void* REALGetEventInstance(REALobject object, intptr_t eventIdentity) {
  static EntryPoint<GetEventInstanceProc> entry("GetEventInstance");
  return entry.call(object, eventIdentity);
}

inline void REALRaiseException(REALobject exception) {
  static EntryPoint<RuntimeRaiseExceptionProc> entry("RuntimeRaiseException");
  entry.call(exception);
}

inline void REALSetPropValueString(REALobject object, const char* name, REALstring value) {
  static EntryPoint<REALSetPropValueStringProc> entry("REALSetPropValueString");
  entry.call(object, name, value);
}

inline void REALSetPropValueInteger(REALobject object, const char* name, int64_t value) {
  static EntryPoint<REALSetPropValueIntegerProc> entry("REALSetPropValueInteger");
  entry.call(object, name, value);
}

inline bool REALGetPropValueBoolean(REALobject object, const char* name, RBBoolean* out) {
  static EntryPoint<REALGetPropValueBoolProc> entry("REALGetPropValueBool");
  return entry.call(object, name, out) != 0;
}

inline bool REALGetPropValueInteger(REALobject object, const char* name, int64_t* out) {
  static EntryPoint<REALGetPropValueIntegerProc> entry("REALGetPropValueInteger");
  return entry.call(object, name, out) != 0;
}

inline void* REALLoadObjectMethod(REALobject object, const char* signature) {
  static EntryPoint<REALLoadObjectMethodProc> entry("REALLoadObjectMethod");
  return entry.call(object, signature);
}

inline void* REALLoadFrameworkMethod(const char* signature) {
  static EntryPoint<REALLoadGlobalMethodProc> entry("REALLoadGlobalMethod");
  return entry.call(nullptr, signature);
}

inline bool REALLockPictureDescription(REALpicture picture, PictureDescription* description, uint32_t kind) {
  static EntryPoint<REALLockPictureDescriptionProc> entry("REALLockPictureDescription");
  return entry.call(picture, description, kind) != 0;
}

inline void REALUnlockPictureDescription(REALpicture picture) {
  static EntryPoint<unlockPictureDescriptionProc> entry("unlockPictureDescription");
  entry.call(picture);
}

inline void REALPictureClearCache(REALpicture picture) {
  static EntryPoint<REALPictureClearCacheProc> entry("REALPictureClearCache");
  entry.call(picture);
}

inline REALobject REALGetPictureGraphics(REALpicture picture) {
  static EntryPoint<pluginPictureGraphicsGetterProc> entry("pluginPictureGraphicsGetter");
  return entry.call(picture);
}

inline REALpicture REALNewPicture(int64_t width, int64_t height, int64_t depth) {
  static EntryPoint<newPictureProc> entry("newPicture");
  return entry.call(width, height, depth);
}

inline REALpicture REALGetPictureMask(REALpicture picture, bool create) {
  static EntryPoint<REALGetPictureMaskProc> entry("REALGetPictureMask");
  return entry.call(picture, create ? 1 : 0);
}

inline void* REALCopyPictureCGImage(REALpicture picture) {
  static EntryPoint<REALCopyPictureCGImageProc> entry("REALCopyPictureCGImage");
  return entry.call(picture);
}

// Whether the entry exists, and the picture's type when it does.
inline bool REALGetPictureType(REALpicture picture, int64_t* type) {
  static EntryPoint<PluginPictureGetTypeProc> entry("PluginPictureGetType");
  auto f = entry.get();
  if (!f) return false;
  *type = f(picture);
  return true;
}

// The string's bytes ("StringGetCString") and their count (the host's global LenB); null and 0
// where an entry is missing.
inline const char* REALGetStringContents(REALstring string, int64_t* length) {
  static EntryPoint<StringGetCStringProc> bytes("StringGetCString");
  static LenBProc lenB = nullptr;
  auto data = bytes.get();
  if (!lenB) lenB = reinterpret_cast<LenBProc>(REALLoadFrameworkMethod("LenB( s as string ) as integer"));
  *length = lenB ? lenB(string) : 0;
  return data ? data(string) : nullptr;
}

inline CFStringRef REALCopyStringCFString(REALstring string) {
  static EntryPoint<REALGetStringCFStringProc> entry("REALGetStringCFString");
  return static_cast<CFStringRef>(entry.call(string, 0));
}

inline CFStringRef REALGetStringCFString(REALstring string) {
  static EntryPoint<REALGetStringCFStringProc> entry("REALGetStringCFString");
  return static_cast<CFStringRef>(entry.call(string, 0));
}

inline uint32_t REALGetStringEncoding(REALstring string) {
  static EntryPoint<REALGetStringEncodingProc> entry("REALGetStringEncoding");
  return entry.call(string);
}

inline REALstring REALConvertString(REALstring string, uint32_t encoding) {
  static EntryPoint<REALConvertStringProc> entry("REALConvertString");
  return entry.call(string, encoding);
}

inline void REALSetStringEncoding(REALstring string, uint32_t encoding) {
  static EntryPoint<REALSetStringEncodingProc> entry("REALSetStringEncoding");
  entry.call(string, encoding);
}

inline REALstring originalREALBuildString(const char* bytes, int32_t count) {
  static EntryPoint<REALBuildStringProc> entry("REALBuildString");
  return entry.call(bytes, count);
}

inline REALstring REALBuildStringWithEncoding(const char* bytes, int32_t count, uint32_t encoding) {
  static EntryPoint<REALBuildStringWithEncodingProc> entry("REALBuildStringWithEncoding");
  return entry.call(bytes, count, encoding);
}
