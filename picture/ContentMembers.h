// The functions bound to the members of OverlayQLX that put content into the window.
#pragma once

#include <cstdint>

#include "sdk/REALplugin.h"

REALobject getCurrentImage(REALobject instance, intptr_t param);
void rbUpdateWindow(REALobject instance);
void rbUpdateWindow2(REALobject instance, REALobject image);
void rbUpdateShow(REALobject instance);
