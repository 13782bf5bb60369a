// The hidden shared property "Debugging": the debug log's switch.
#include "hostapi/DebugLog.h"
#include "hostapi/Globals.h"
#include "members/OverlayMembers.h"

RBBoolean getDebugging(void) { return DebuggingEnabled; }

void setDebugging(RBBoolean value) {
  uint8_t old = DebuggingEnabled;
  DebuggingEnabled = value ? 1 : 0;
  if (value && old == 0) LogDebugLine("QLX debug logging enabled.");
}
