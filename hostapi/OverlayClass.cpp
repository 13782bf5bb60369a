/*
 * Expands the event list into table rows that carry only a declaration; their other fields start
 * at zero.
 */
#include "hostapi/OverlayClass.h"

namespace {

REALevent Event(const char* declaration) {
  REALevent row{};
  row.declaration = declaration;
  return row;
}

}  // namespace

REALclassDefinition OverlayClass{};

REALevent OverlayEvents[kOverlayEventCount] = {
#define QLX_EVENT_ROW(name, declaration) Event(declaration),
    QLX_OVERLAY_EVENTS(QLX_EVENT_ROW)
#undef QLX_EVENT_ROW
};
