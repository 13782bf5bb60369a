#include "host/EntryPoints.h"

#include "host/PluginMain.h"

namespace {

// One cache per wrapper, filled on first use; a null answer leaves it empty, so the entry is
// asked for again at the next call.
template <class Proc>
class EntryPoint {
 public:
  explicit constexpr EntryPoint(const char* name) : name_(name) {}
  Proc get() {
    if (!cache_) cache_ = reinterpret_cast<Proc>(gResolver(name_));
    return cache_;
  }

 private:
  const char* name_;
  Proc cache_ = nullptr;
};

}  // namespace

void REALRegisterClass(REALclassDefinition* definition) {
  static EntryPoint<PluginRegisterClassProc> entry("PluginRegisterClass");
  if (auto f = entry.get()) f(definition);
}

REALobject REALnewInstance(const char* className) {
  static EntryPoint<PluginNewInstanceProc> entry("PluginNewInstance");
  auto f = entry.get();
  return f ? f(className) : nullptr;
}

REALclassRef REALGetClassRef(const char* className) {
  static EntryPoint<pluginObjectTypeProc> entry("pluginObjectType");
  auto f = entry.get();
  return f ? f(className) : nullptr;
}

bool REALObjectIsA(REALobject object, REALclassRef cls) {
  static EntryPoint<RuntimeObjectIsaProc> entry("RuntimeObjectIsa");
  auto f = entry.get();
  return f ? f(object, cls) != 0 : false;
}

void REALLockObject(REALobject object) {
  static EntryPoint<REALLockObjectProc> entry("REALLockObject");
  if (auto f = entry.get()) f(object);
}

void REALUnlockObject(REALobject object) {
  static EntryPoint<REALUnlockObjectProc> entry("REALUnlockObject");
  if (auto f = entry.get()) f(object);
}

void REALLockString(REALstring string) {
  static EntryPoint<REALLockStringProc> entry("REALLockString");
  if (auto f = entry.get()) f(string);
}

void REALUnlockString(REALstring string) {
  static EntryPoint<REALUnlockStringProc> entry("REALUnlockString");
  if (auto f = entry.get()) f(string);
}

void* REALGetEventInstance(REALobject object, const void* eventIdentity) {
  static EntryPoint<GetEventInstanceProc> entry("GetEventInstance");
  auto f = entry.get();
  return f ? f(object, eventIdentity) : nullptr;
}

void REALRaiseException(REALobject exception) {
  static EntryPoint<RuntimeRaiseExceptionProc> entry("RuntimeRaiseException");
  if (auto f = entry.get()) f(exception);
}

void REALSetPropValueString(REALobject object, const char* name, REALstring value) {
  static EntryPoint<REALSetPropValueStringProc> entry("REALSetPropValueString");
  if (auto f = entry.get()) f(object, name, value);
}

void REALSetPropValueInteger(REALobject object, const char* name, int64_t value) {
  static EntryPoint<REALSetPropValueIntegerProc> entry("REALSetPropValueInteger");
  if (auto f = entry.get()) f(object, name, value);
}

bool REALGetPropValueBoolean(REALobject object, const char* name, RBBoolean* out) {
  static EntryPoint<REALGetPropValueBoolProc> entry("REALGetPropValueBool");
  auto f = entry.get();
  return f ? f(object, name, out) != 0 : false;
}

bool REALGetPropValueInteger(REALobject object, const char* name, int64_t* out) {
  static EntryPoint<REALGetPropValueIntegerProc> entry("REALGetPropValueInteger");
  auto f = entry.get();
  return f ? f(object, name, out) != 0 : false;
}

void* REALLoadObjectMethod(REALobject object, const char* signature) {
  static EntryPoint<REALLoadObjectMethodProc> entry("REALLoadObjectMethod");
  auto f = entry.get();
  return f ? f(object, signature) : nullptr;
}

void* REALLoadFrameworkMethod(const char* signature) {
  static EntryPoint<REALLoadGlobalMethodProc> entry("REALLoadGlobalMethod");
  auto f = entry.get();
  return f ? f(nullptr, signature) : nullptr;
}

bool REALLockPictureDescription(REALpicture picture, PictureDescription* description, uint32_t kind) {
  static EntryPoint<REALLockPictureDescriptionProc> entry("REALLockPictureDescription");
  auto f = entry.get();
  return f ? f(picture, description, kind) != 0 : false;
}

void REALUnlockPictureDescription(REALpicture picture) {
  static EntryPoint<unlockPictureDescriptionProc> entry("unlockPictureDescription");
  if (auto f = entry.get()) f(picture);
}

void REALPictureClearCache(REALpicture picture) {
  static EntryPoint<REALPictureClearCacheProc> entry("REALPictureClearCache");
  if (auto f = entry.get()) f(picture);
}

REALobject REALGetPictureGraphics(REALpicture picture) {
  static EntryPoint<pluginPictureGraphicsGetterProc> entry("pluginPictureGraphicsGetter");
  auto f = entry.get();
  return f ? f(picture) : nullptr;
}

REALpicture REALNewPicture(int64_t width, int64_t height, int32_t depth) {
  static EntryPoint<newPictureProc> entry("newPicture");
  auto f = entry.get();
  return f ? f(width, height, depth) : nullptr;
}

REALpicture REALGetPictureMask(REALpicture picture, bool create) {
  static EntryPoint<REALGetPictureMaskProc> entry("REALGetPictureMask");
  auto f = entry.get();
  return f ? f(picture, create ? 1 : 0) : nullptr;
}

void* REALCopyPictureCGImage(REALpicture picture) {
  static EntryPoint<REALCopyPictureCGImageProc> entry("REALCopyPictureCGImage");
  auto f = entry.get();
  return f ? f(picture) : nullptr;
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
  auto f = entry.get();
  return f ? static_cast<CFStringRef>(f(string, 0)) : nullptr;
}

CFStringRef REALGetStringCFString(REALstring string) {
  static EntryPoint<REALGetStringCFStringProc> entry("REALGetStringCFString");
  auto f = entry.get();
  return f ? static_cast<CFStringRef>(f(string, 0)) : nullptr;
}

uint32_t REALGetStringEncoding(REALstring string) {
  static EntryPoint<REALGetStringEncodingProc> entry("REALGetStringEncoding");
  auto f = entry.get();
  return f ? f(string) : 0;
}

REALstring REALConvertString(REALstring string, uint32_t encoding) {
  static EntryPoint<REALConvertStringProc> entry("REALConvertString");
  auto f = entry.get();
  return f ? f(string, encoding) : nullptr;
}

void REALSetStringEncoding(REALstring string, uint32_t encoding) {
  static EntryPoint<REALSetStringEncodingProc> entry("REALSetStringEncoding");
  if (auto f = entry.get()) f(string, encoding);
}

REALstring originalREALBuildString(const char* bytes, int32_t count) {
  static EntryPoint<REALBuildStringProc> entry("REALBuildString");
  auto f = entry.get();
  return f ? f(bytes, count) : nullptr;
}

REALstring REALBuildStringWithEncoding(const char* bytes, int32_t count, uint32_t encoding) {
  static EntryPoint<REALBuildStringWithEncodingProc> entry("REALBuildStringWithEncoding");
  auto f = entry.get();
  return f ? f(bytes, count, encoding) : nullptr;
}
