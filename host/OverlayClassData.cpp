/*
 * Adds the offset the host writes at registration, so registration must come first.
 */
#include "host/OverlayClassData.h"

#include "host/ClassTables.h"

OverlayClassData* OverlayData(REALobject instance) {
  return reinterpret_cast<OverlayClassData*>(reinterpret_cast<char*>(instance) + OverlayClass.dataOffset);
}
