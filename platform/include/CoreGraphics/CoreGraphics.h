// Core Graphics at its real include path.
#pragma once

#include "platform/coregraphics/CoreGraphics.h"
