// Taking an overlay's window down.
#pragma once

#include "hostapi/OverlayClassData.h"

// Detaches the window in WindowHandle and its view from the host object, orders the window out,
// releases the record's reference and clears WindowHandle. Nothing happens without a window.
void ReleaseOverlayWindow(OverlayClassData& data);
