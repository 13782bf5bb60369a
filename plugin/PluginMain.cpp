/*
 * Sets the process-wide host values once at load, then fills, adjusts and registers the plugin's
 * class definition. The version is read first because the class-definition version and the flag
 * adjustments depend on it, and the tables must be in their final form before the registering
 * call. With a null resolver the globals are still set, but nothing is registered.
 */
#include "plugin/PluginMain.h"

#include "hostapi/EntryPoints.h"
#include "hostapi/Globals.h"
#include "hostapi/OverlayClass.h"
#include "plugin/ClassTables.h"

namespace {

// Highest threshold first: the first one the host reaches decides.
struct VersionRow {
  double hostVersion;
  uint32_t controlVersion;
};
constexpr VersionRow kControlVersions[] = {
    {2013.04, 13},
    {2013.03, 12},
    {2013.0, 11},
    {2012.0, 10},
};
constexpr uint32_t kOldestControlVersion = 9;

void NormalizeTable(uint32_t* flags, intptr_t count, size_t stride, double version) {
  // A null table or a count of zero or less leaves everything untouched. The stride is the size of
  // a whole entry, so adding it to one entry's flags lands on the next entry's flags.
  if (!flags || count <= 0) return;
  for (intptr_t i = 0; i < count; ++i) {
    uint32_t* f = reinterpret_cast<uint32_t*>(reinterpret_cast<char*>(flags) + static_cast<size_t>(i) * stride);
    *f = NormalizeFlags(*f, version);
  }
}

template <class Entry>
void NormalizeEntries(Entry* table, intptr_t count, double version) {
  if (!table) return;
  NormalizeTable(&table->flags, count, sizeof(Entry), version);
}

}  // namespace

// Version 2013.035 gives 12, and 2011.0 passes every row and gives the oldest, 9.
uint32_t ControlVersionForHost(double version) {
  for (const VersionRow& row : kControlVersions) {
    if (version >= row.hostVersion) return row.controlVersion;
  }
  return kOldestControlVersion;
}

// A word of 0x308 becomes 0x4 before 2020.02 and stays as it is from then on. Running the result
// through again changes nothing.
uint32_t NormalizeFlags(uint32_t f, double version) {
  if (version < 2020.02 && (f & 0x708u) == 0x308u) {
    f &= ~0x708u;
    f |= 0x4u;
  }
  if (f & 0x40000u) {
    f &= ~0x40000u;
    if (version >= 2010.029) f |= 0x4u;
  }
  return f;
}

// A size of 40 becomes 48, and 48 stays 48.
uint64_t RoundedRecordSize(uint64_t size) { return (size + 15) / 16 * 16; }

extern "C" void REALPluginMain(REALResolver resolver) {
  gResolver = resolver;
  if (resolver) {
    if (auto getVersion = reinterpret_cast<REALGetRBVersionProc>(resolver("REALGetRBVersion"))) {
      rbversion = getVersion();
    }
  }
  CurrentREALControlVersion = ControlVersionForHost(rbversion);
  if (!gResolver) return;

  if (auto registerVersion = reinterpret_cast<RegisterPluginVersionProc>(gResolver("RegisterPluginVersion"))) {
    registerVersion(static_cast<int>(CurrentREALControlVersion));
  }

  FillOverlayClass();
  OverlayClass.flags = NormalizeFlags(OverlayClass.flags, rbversion);
  NormalizeEntries(OverlayClass.methods, OverlayClass.methodCount, rbversion);
  NormalizeEntries(OverlayClass.sharedMethods, OverlayClass.sharedMethodCount, rbversion);
  NormalizeEntries(OverlayClass.properties, OverlayClass.propertyCount, rbversion);
  NormalizeEntries(OverlayClass.sharedProperties, OverlayClass.sharedPropertyCount, rbversion);

  OverlayClass.dataSize = RoundedRecordSize(OverlayClass.dataSize);
  OverlayClass.version = CurrentREALControlVersion;
  REALRegisterClass(&OverlayClass);
}
