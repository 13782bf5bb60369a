// Placeholders for the content members of OverlayQLX whose behaviour is not built yet: each
// does nothing and answers its empty value. A member leaves this file when it is built.
#include "picture/ContentMembers.h"

REALobject getCurrentImage(REALobject, intptr_t) { return nullptr; }
void rbUpdateWindow(REALobject) {}
void rbUpdateWindow2(REALobject, REALobject) {}
void rbUpdateShow(REALobject) {}
