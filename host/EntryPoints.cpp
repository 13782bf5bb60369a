#include "host/EntryPoints.h"

#include <type_traits>

#include "host/Globals.h"

namespace {

// One cache per wrapper, filled on first use; a null answer leaves it empty, so the entry is
// asked for again at the next call.
template <class Proc>
class EntryPoint {
 public:
  explicit constexpr EntryPoint(const char* name) : name_(name) {}
  Proc get() {
    if (cache_) [[likely]]
      return cache_;
    return resolve();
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
  // Out of line, so that a call through the cache needs no frame of its own.
  [[gnu::noinline, gnu::cold]] Proc resolve() {
    cache_ = reinterpret_cast<Proc>(gResolver(name_));
    return cache_;
  }

  const char* name_;
  Proc cache_ = nullptr;
};

}  // namespace

void REALRegisterClass(REALclassDefinition* definition) {
  static EntryPoint<PluginRegisterClassProc> entry("PluginRegisterClass");
  entry.call(definition);
}

REALobject REALnewInstance(const char* className) {
  static EntryPoint<PluginNewInstanceProc> entry("PluginNewInstance");
  return entry.call(className);
}

REALclassRef REALGetClassRef(const char* className) {
  static EntryPoint<pluginObjectTypeProc> entry("pluginObjectType");
  return entry.call(className);
}

bool REALObjectIsA(REALobject object, REALclassRef cls) {
  static EntryPoint<RuntimeObjectIsaProc> entry("RuntimeObjectIsa");
  return entry.call(object, cls) != 0;
}

bool REALLockObject(REALobject object) {
  static EntryPoint<REALLockObjectProc> entry("REALLockObject");
  REALLockObjectProc f = entry.get();
  if (f) f(object);
  return f != nullptr;
}

void REALUnlockObject(REALobject object) {
  static EntryPoint<REALUnlockObjectProc> entry("REALUnlockObject");
  entry.call(object);
}

bool REALLockString(REALstring string) {
  static EntryPoint<REALLockStringProc> entry("REALLockString");
  REALLockStringProc f = entry.get();
  if (f) f(string);
  return f != nullptr;
}

void REALUnlockString(REALstring string) {
  static EntryPoint<REALUnlockStringProc> entry("REALUnlockString");
  entry.call(string);
}

void* REALGetEventInstance(REALobject object, const void* eventIdentity) {
  static EntryPoint<GetEventInstanceProc> entry("GetEventInstance");
  return entry.call(object, eventIdentity);
}

void REALRaiseException(REALobject exception) {
  static EntryPoint<RuntimeRaiseExceptionProc> entry("RuntimeRaiseException");
  entry.call(exception);
}

void REALSetPropValueString(REALobject object, const char* name, REALstring value) {
  static EntryPoint<REALSetPropValueStringProc> entry("REALSetPropValueString");
  entry.call(object, name, value);
}

void REALSetPropValueInteger(REALobject object, const char* name, int64_t value) {
  static EntryPoint<REALSetPropValueIntegerProc> entry("REALSetPropValueInteger");
  entry.call(object, name, value);
}

bool REALGetPropValueBoolean(REALobject object, const char* name, RBBoolean* out) {
  static EntryPoint<REALGetPropValueBoolProc> entry("REALGetPropValueBool");
  return entry.call(object, name, out) != 0;
}

bool REALGetPropValueInteger(REALobject object, const char* name, int64_t* out) {
  static EntryPoint<REALGetPropValueIntegerProc> entry("REALGetPropValueInteger");
  return entry.call(object, name, out) != 0;
}

void* REALLoadObjectMethod(REALobject object, const char* signature) {
  static EntryPoint<REALLoadObjectMethodProc> entry("REALLoadObjectMethod");
  return entry.call(object, signature);
}

void* REALLoadFrameworkMethod(const char* signature) {
  static EntryPoint<REALLoadGlobalMethodProc> entry("REALLoadGlobalMethod");
  return entry.call(nullptr, signature);
}

bool REALLockPictureDescription(REALpicture picture, PictureDescription* description, uint32_t kind) {
  static EntryPoint<REALLockPictureDescriptionProc> entry("REALLockPictureDescription");
  return entry.call(picture, description, kind) != 0;
}

void REALUnlockPictureDescription(REALpicture picture) {
  static EntryPoint<unlockPictureDescriptionProc> entry("unlockPictureDescription");
  entry.call(picture);
}

void REALPictureClearCache(REALpicture picture) {
  static EntryPoint<REALPictureClearCacheProc> entry("REALPictureClearCache");
  entry.call(picture);
}

REALobject REALGetPictureGraphics(REALpicture picture) {
  static EntryPoint<pluginPictureGraphicsGetterProc> entry("pluginPictureGraphicsGetter");
  return entry.call(picture);
}

REALpicture REALNewPicture(int64_t width, int64_t height, int32_t depth) {
  static EntryPoint<newPictureProc> entry("newPicture");
  return entry.call(width, height, depth);
}

REALpicture REALGetPictureMask(REALpicture picture, bool create) {
  static EntryPoint<REALGetPictureMaskProc> entry("REALGetPictureMask");
  return entry.call(picture, create ? 1 : 0);
}

void* REALCopyPictureCGImage(REALpicture picture) {
  static EntryPoint<REALCopyPictureCGImageProc> entry("REALCopyPictureCGImage");
  return entry.call(picture);
}

bool REALGetPictureType(REALpicture picture, int32_t* type) {
  static EntryPoint<PluginPictureGetTypeProc> entry("PluginPictureGetType");
  auto f = entry.get();
  if (!f) return false;
  *type = f(picture);
  return true;
}

const char* REALGetStringContents(REALstring string, int64_t* length) {
  static EntryPoint<StringGetCStringProc> bytes("StringGetCString");
  static LenBProc lenB = nullptr;
  auto data = bytes.get();
  if (!lenB) lenB = reinterpret_cast<LenBProc>(REALLoadFrameworkMethod("LenB( s as string ) as integer"));
  *length = lenB ? lenB(string) : 0;
  return data ? data(string) : nullptr;
}

CFStringRef REALCopyStringCFString(REALstring string) {
  static EntryPoint<REALGetStringCFStringProc> entry("REALGetStringCFString");
  return static_cast<CFStringRef>(entry.call(string, 0));
}

CFStringRef REALGetStringCFString(REALstring string) {
  static EntryPoint<REALGetStringCFStringProc> entry("REALGetStringCFString");
  return static_cast<CFStringRef>(entry.call(string, 0));
}

uint32_t REALGetStringEncoding(REALstring string) {
  static EntryPoint<REALGetStringEncodingProc> entry("REALGetStringEncoding");
  return entry.call(string);
}

REALstring REALConvertString(REALstring string, uint32_t encoding) {
  static EntryPoint<REALConvertStringProc> entry("REALConvertString");
  return entry.call(string, encoding);
}

void REALSetStringEncoding(REALstring string, uint32_t encoding) {
  static EntryPoint<REALSetStringEncodingProc> entry("REALSetStringEncoding");
  entry.call(string, encoding);
}

REALstring originalREALBuildString(const char* bytes, int32_t count) {
  static EntryPoint<REALBuildStringProc> entry("REALBuildString");
  return entry.call(bytes, count);
}

REALstring REALBuildStringWithEncoding(const char* bytes, int32_t count, uint32_t encoding) {
  static EntryPoint<REALBuildStringWithEncodingProc> entry("REALBuildStringWithEncoding");
  return entry.call(bytes, count, encoding);
}
