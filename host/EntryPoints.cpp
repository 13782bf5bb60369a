/*
 * Stores gResolver's answer in the caller's cache, even when it is null.
 */
#include "host/EntryPoints.h"

#include "host/Globals.h"

void* ResolveEntry(const char* name, void** cache) {
  *cache = gResolver(name);
  return *cache;
}
