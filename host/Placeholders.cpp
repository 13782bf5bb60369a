// Placeholders for the error, string and wrapper functions whose behaviour is not built yet:
// each does nothing and answers its empty value. A function leaves this file when it is built.
#include "host/Errors.h"
#include "host/Strings.h"
#include "host/Wrappers.h"

bool CocoaInited = false;
bool ExceptionsInitialized = false;

void RaiseException(const char*, const char*, uint32_t, int64_t) {}
void RaiseRuntimeException(const std::exception&) {}
void RaiseNSExceptionQLX(NSException*) {}
void CocoaInit() {}

rbData::rbData(REALstring) {}
rbData::~rbData() {}
NSString* NewNSString(REALstring) { return nullptr; }
REALstring CFString2RBString(CFStringRef) { return nullptr; }
REALstring REALBuildUnicodeString(const char*, int64_t, uint32_t) { return nullptr; }

void RegisterInstance(REALobject, const void*) {}
REALobject FindInstance(const void*) { return nullptr; }
void UnregisterInstance(const void*, REALobject) {}
REALobject NewNSObjectQLX(NSObject*, Class) { return nullptr; }
