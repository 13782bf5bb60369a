#include "hostapi/EventLookup.h"

#include <array>
#include <iterator>
#include <string_view>

#include "hostapi/EntryPoints.h"
#include "hostapi/Globals.h"

void* FindEventHandler(REALobject target, OverlayEvent event) {
  intptr_t identity = OverlayEvents[event].forSystemUse;
  // Version 9 hosts write a pointer to an event record whose second word is the identity.
  if (CurrentREALControlVersion == 9) {
    const auto* record = reinterpret_cast<const REALeventRecord*>(identity);
    identity = record ? record->identity : 0;
  }
  return REALGetEventInstance(target, identity);
}

namespace {

bool declaresResult(const char* text) {
  std::string_view declaration = text;
  size_t parametersEnd = declaration.rfind(')');
  if (parametersEnd != std::string_view::npos) declaration.remove_prefix(parametersEnd + 1);
  return declaration.find(" as ") != std::string_view::npos;
}

}  // namespace

bool EventHasResult(OverlayEvent event) {
  // The declarations never change: read once, not on every event.
  static const auto results = [] {
    std::array<bool, std::size(OverlayEvents)> r{};
    for (size_t i = 0; i < r.size(); ++i) r[i] = declaresResult(OverlayEvents[i].declaration);
    return r;
  }();
  return results[event];
}
