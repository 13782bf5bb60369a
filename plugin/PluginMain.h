// The plugin's entry point and the process-wide values it sets once at load.
#pragma once

#include <cstdint>

#include "sdk/REALplugin.h"

extern "C" __attribute__((visibility("default"))) void REALPluginMain(REALResolver resolver);

// The class-definition version for a host version.
uint32_t ControlVersionForHost(double version);
// One flag word brought into the form the host version expects.
uint32_t NormalizeFlags(uint32_t flags, double version);
// The instance-record size as registered: the next multiple of 16, or the size itself when it
// is one.
uint64_t RoundedRecordSize(uint64_t size);
