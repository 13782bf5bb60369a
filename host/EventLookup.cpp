#include "host/EventLookup.h"

#include "host/EntryPoints.h"
#include "host/PluginMain.h"

void* FindEventHandler(REALobject target, OverlayEvent event) {
  intptr_t word = OverlayEvents[event].forSystemUse;
  const void* identity = reinterpret_cast<const void*>(word);
  // Version 9 hosts write a pointer to an event record whose second word is the identity.
  if (CurrentREALControlVersion == 9) {
    const auto* record = reinterpret_cast<const REALeventRecord*>(word);
    identity = record ? reinterpret_cast<const void*>(record->identity) : nullptr;
  }
  return REALGetEventInstance(target, identity);
}
