/*
 * Adds the host's byte offset to the object's address, meaningful only after registration.
 */
#include "hostapi/OverlayClassData.h"

#include "hostapi/OverlayClass.h"

OverlayClassData* OverlayData(REALobject instance) {
  return reinterpret_cast<OverlayClassData*>(reinterpret_cast<char*>(instance) + OverlayClass.dataOffset);
}
