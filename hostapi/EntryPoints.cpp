/*
 * Looks up host entries by name; gResolver must be set beforehand.
 */
#include "hostapi/EntryPoints.h"

#include "hostapi/Globals.h"

void* ResolveEntry(const char* name, void** cache) {
  *cache = gResolver(name);
  return *cache;
}
