// Wrappers around the host's named entries. Each wrapper resolves its entry through gResolver
// on first use and keeps the address for every later call; an entry the resolver does not know
// is asked for again next time, and meanwhile the wrapper answers null, 0 or false.
#pragma once

#include <cstdint>

#include "sdk/REALplugin.h"

class NSString;
typedef const NSString* CFStringRef;

void REALRegisterClass(REALclassDefinition* definition);
REALobject REALnewInstance(const char* className);
REALclassRef REALGetClassRef(const char* className);
bool REALObjectIsA(REALobject object, REALclassRef cls);
// The lock wrappers answer whether the host has the entry, that is whether a reference was taken
// that must be dropped later.
bool REALLockObject(REALobject object);
void REALUnlockObject(REALobject object);
bool REALLockString(REALstring string);
void REALUnlockString(REALstring string);
void* REALGetEventInstance(REALobject object, const void* eventIdentity);
void REALRaiseException(REALobject exception);
void REALSetPropValueString(REALobject object, const char* name, REALstring value);
void REALSetPropValueInteger(REALobject object, const char* name, int64_t value);
bool REALGetPropValueBoolean(REALobject object, const char* name, RBBoolean* out);
bool REALGetPropValueInteger(REALobject object, const char* name, int64_t* out);
void* REALLoadObjectMethod(REALobject object, const char* signature);
void* REALLoadFrameworkMethod(const char* signature);
bool REALLockPictureDescription(REALpicture picture, PictureDescription* description, uint32_t kind);
void REALUnlockPictureDescription(REALpicture picture);
void REALPictureClearCache(REALpicture picture);
REALobject REALGetPictureGraphics(REALpicture picture);
REALpicture REALNewPicture(int64_t width, int64_t height, int32_t depth);
REALpicture REALGetPictureMask(REALpicture picture, bool create);
void* REALCopyPictureCGImage(REALpicture picture);
// Whether the entry exists, and the picture's type when it does.
bool REALGetPictureType(REALpicture picture, int32_t* type);
// The string's bytes ("StringGetCString") and their count (the host's global LenB); null and 0
// where an entry is missing.
const char* REALGetStringContents(REALstring string, int64_t* length);
CFStringRef REALCopyStringCFString(REALstring string);
CFStringRef REALGetStringCFString(REALstring string);
uint32_t REALGetStringEncoding(REALstring string);
REALstring REALConvertString(REALstring string, uint32_t encoding);
void REALSetStringEncoding(REALstring string, uint32_t encoding);
REALstring originalREALBuildString(const char* bytes, int32_t count);
REALstring REALBuildStringWithEncoding(const char* bytes, int32_t count, uint32_t encoding);
