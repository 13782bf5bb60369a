// The class definition's constructor: the defaults of a new object's record.
#include "hostapi/OverlayClassData.h"
#include "members/MainThread.h"
#include "members/OverlayMembers.h"

// The host has zero-filled the record; only Alpha and DrawState differ from zero. The defaults
// are set before the thread is checked, so a wrong thread still leaves a usable record.
void OverlayConstructor(REALobject instance) {
  OverlayClassData* data = OverlayData(instance);
  data->Alpha = 1.0;
  data->DrawState = kDrawStateNeverAsked;
  RequireMainThread();
}
