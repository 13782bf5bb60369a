// Wrapper objects of the sibling plugins and the instances dictionary they share.
#pragma once

#include "platform/objc/NSObject.h"
#include "sdk/REALplugin.h"

void RegisterInstance(REALobject wrapper, const void* object);
// The registered wrapper or null; no reference is taken.
REALobject FindInstance(const void* object);
void UnregisterInstance(const void* object, REALobject wrapper);
// A wrapper of the class derived from the object's class chain, holding one reference for the
// caller, or null.
REALobject NewNSObjectQLX(NSObject* object, Class requiredClass);
