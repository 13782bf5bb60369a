/* The host runtime's plugin interface as this project declares it: the handles, the class
   definition and its tables, the picture description, and the C types of the named entries
   that the resolver hands out. Shared by the plugin and the simulated host. */
#ifndef QLX_SDK_REALPLUGIN_H
#define QLX_SDK_REALPLUGIN_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct REALobjectStruct REALobjectStruct;
typedef struct REALstringStruct REALstringStruct;
typedef struct REALpictureStruct REALpictureStruct;
typedef REALobjectStruct* REALobject;
typedef REALstringStruct* REALstring;
typedef REALpictureStruct* REALpicture;
typedef void* REALclassRef;
typedef int8_t RBBoolean;

typedef void* (*REALResolver)(const char* entryName);

/* Every table entry is made of 64-bit words; a 32-bit flags field is followed by 32 zero bits. */
typedef struct REALattribute {
  const char* name;
  const char* value;
} REALattribute;

typedef struct REALproperty {
  void* reserved0;
  const char* name;
  const char* type;
  uint32_t flags;
  uint32_t flagsPadding;
  void* getter; /* (void*)-1: the host reads the bound field itself */
  void* setter; /* (void*)-1: the host writes the bound field itself; null: read-only */
  intptr_t param;
  void* reserved1;
  void* reserved2;
  void* reserved3;
  intptr_t attributeCount;
  REALattribute* attributes;
} REALproperty;

typedef struct REALmethodDefinition {
  void* function;
  void* setterFunction;
  const char* declaration;
  uint32_t flags;
  uint32_t flagsPadding;
  void* reserved1;
  void* reserved2;
} REALmethodDefinition;

typedef struct REALevent {
  const char* declaration;
  intptr_t forSystemUse; /* written by the host at registration: the event's identity */
  void* reserved1;
  void* reserved2;
} REALevent;

/* For class-definition version 9 the host writes a pointer to this record into the event
   entry's second word; the identity is the record's second word. */
typedef struct REALeventRecord {
  const char* declaration;
  intptr_t identity;
} REALeventRecord;

typedef struct REALconstant {
  const char* declaration;
  void* reserved1;
  void* reserved2;
  void* reserved3;
  void* reserved4;
} REALconstant;

/* The class definition: 30 words. */
typedef struct REALclassDefinition {
  uint32_t version;
  uint32_t versionPadding;
  const char* name;
  const char* superName;
  uint64_t dataSize;
  uint64_t dataOffset; /* written by the host: where the instance record lies in each object */
  void* constructor;
  void* destructor;
  REALproperty* properties;
  intptr_t propertyCount;
  REALmethodDefinition* methods;
  intptr_t methodCount;
  REALevent* events;
  intptr_t eventCount;
  void* reserved14;
  void* reserved15;
  void* reserved16;
  void* reserved17;
  void* reserved18;
  REALconstant* constants;
  intptr_t constantCount;
  uint32_t flags;
  uint32_t flagsPadding;
  REALproperty* sharedProperties;
  intptr_t sharedPropertyCount;
  REALmethodDefinition* sharedMethods;
  intptr_t sharedMethodCount;
  void* reserved26;
  void* reserved27;
  void* reserved28;
  void* reserved29;
  void* reserved30;
} REALclassDefinition;

/* Where a host picture's native form is handed out. */
typedef struct PictureDescription {
  uint32_t pictureType;
  void* handle;
  int32_t width;
  int32_t height;
  int32_t depth;
} PictureDescription;

enum { pictureCGBitmapContext = 8, pictureGDImagePtr = 10 };

/* Host text encodings, numbered as Core Foundation numbers them. UTF-16 is in the machine's byte
   order (Core Foundation's Unicode encoding); strings of the unknown encoding are 8-bit text. */
enum {
  kREALTextEncodingMacRoman = 0,
  kREALTextEncodingUTF16 = 0x100,
  kREALTextEncodingISOLatin1 = 0x201,
  kREALTextEncodingWindowsLatin1 = 0x500,
  kREALTextEncodingASCII = 0x600,
  kREALTextEncodingUTF8 = 0x08000100,
  kREALTextEncodingUTF32 = 0x0C000100,
  kREALTextEncodingUnknown = 0xFFFF
};

/* The host version from which strings are built with their encoding and offered as ready Cocoa
   strings, and from which the host measures window positions against the first screen rather
   than the main one. */
static const double kREALVersion2012 = 2012.0;

/* The named entries, by their C types. The host's integers (RBInteger) are 64 bits on every
   processor the plugin is built for: an argument or answer declared narrower would leave the
   upper half of its register to whatever was there before, on arm64 above all. */
typedef void (*REALPluginMainProc)(REALResolver resolver);
typedef double (*REALGetRBVersionProc)(void);
typedef void (*RegisterPluginVersionProc)(int version);
typedef void (*PluginRegisterClassProc)(REALclassDefinition* definition);
typedef REALobject (*PluginNewInstanceProc)(const char* className);
typedef REALclassRef (*pluginObjectTypeProc)(const char* className);
typedef RBBoolean (*RuntimeObjectIsaProc)(REALobject object, REALclassRef cls);
typedef void (*REALLockObjectProc)(REALobject object);
typedef void (*REALUnlockObjectProc)(REALobject object);
typedef void (*REALLockStringProc)(REALstring string);
typedef void (*REALUnlockStringProc)(REALstring string);
typedef void* (*GetEventInstanceProc)(REALobject object, intptr_t eventIdentity);
typedef void (*RuntimeRaiseExceptionProc)(REALobject exception);
typedef RBBoolean (*REALSetPropValueStringProc)(REALobject object, const char* name, REALstring value);
typedef RBBoolean (*REALSetPropValueIntegerProc)(REALobject object, const char* name, int64_t value);
typedef RBBoolean (*REALGetPropValueBoolProc)(REALobject object, const char* name, RBBoolean* out);
typedef RBBoolean (*REALGetPropValueIntegerProc)(REALobject object, const char* name, int64_t* out);
typedef void* (*REALLoadObjectMethodProc)(REALobject object, const char* signature);
typedef void* (*REALLoadGlobalMethodProc)(const char* module, const char* signature);
typedef RBBoolean (*REALLockPictureDescriptionProc)(REALpicture picture, PictureDescription* description,
                                                    uint32_t kind);
typedef void (*unlockPictureDescriptionProc)(REALpicture picture);
typedef void (*REALPictureClearCacheProc)(REALpicture picture);
typedef REALobject (*pluginPictureGraphicsGetterProc)(REALpicture picture);
typedef REALpicture (*newPictureProc)(int64_t width, int64_t height, int64_t depth);
typedef REALpicture (*REALGetPictureMaskProc)(REALpicture picture, RBBoolean create);
typedef void* (*REALCopyPictureCGImageProc)(REALpicture picture); /* a CGImageRef */
typedef int64_t (*PluginPictureGetTypeProc)(REALpicture picture);
typedef const char* (*StringGetCStringProc)(REALstring string);
typedef const void* (*REALGetStringCFStringProc)(REALstring string, RBBoolean flag); /* a CFStringRef, +1 */
typedef uint32_t (*REALGetStringEncodingProc)(REALstring string);
typedef REALstring (*REALConvertStringProc)(REALstring string, uint32_t encoding);
typedef void (*REALSetStringEncodingProc)(REALstring string, uint32_t encoding);
typedef REALstring (*REALBuildStringProc)(const char* bytes, int32_t count);
typedef REALstring (*REALBuildStringWithEncodingProc)(const char* bytes, int32_t count, uint32_t encoding);
typedef int64_t (*LenBProc)(REALstring string);

/* The first data word of every host object. */
enum { kREALObjectFirstDataWord = 48 };

#ifdef __cplusplus
}
#endif

#endif
