// Placeholders for members of OverlayQLX whose behaviour is not built yet: each does nothing
// and answers its empty value, so the class registers complete. A member leaves this file when
// it is built.
#include "overlay/OverlayMembers.h"

int64_t rbHIWindowGetCGWindowID(REALobject, intptr_t) { return 0; }
int64_t GetLeft(REALobject, intptr_t) { return 0; }
void SetLeft(REALobject, intptr_t, int64_t) {}
int64_t GetTop(REALobject, intptr_t) { return 0; }
void SetTop(REALobject, intptr_t, int64_t) {}
int64_t GetHeight(REALobject, intptr_t) { return 0; }
void SetHeight(REALobject, intptr_t, int64_t) {}
int64_t GetWidth(REALobject, intptr_t) { return 0; }
void SetWidth(REALobject, intptr_t, int64_t) {}
RBBoolean GetVisible(REALobject, intptr_t) { return 0; }
void SetVisible(REALobject, intptr_t, RBBoolean) {}
// After SetAlpha with 0.5 this still answers 0, the value of a fully transparent window, not the 1
// of an opaque one.
double GetAlpha(REALobject, intptr_t) { return 0; }
void SetAlpha(REALobject, intptr_t, double) {}
RBBoolean GetIgnoreMouseClicks(REALobject, intptr_t) { return 0; }
void SetIgnoreMouseClicks(REALobject, intptr_t, RBBoolean) {}
RBBoolean GetAutoCaptureMouse(REALobject, intptr_t) { return 0; }
void SetAutoCaptureMouse(REALobject, intptr_t, RBBoolean) {}
// Null means there is no wrapper, so the caller receives no reference to release.
REALobject rbGetWindow(REALobject, intptr_t) { return nullptr; }
REALobject rbGetView(REALobject, intptr_t) { return nullptr; }
RBBoolean GetMovableByWindowBackground(REALobject, intptr_t) { return 0; }
void SetMovableByWindowBackground(REALobject, intptr_t, RBBoolean) {}

RBBoolean hasShadow(REALobject) { return 0; }
void setHasShadow(REALobject, RBBoolean) {}
RBBoolean rbIsTopMost(REALobject) { return 0; }
void rbSetTopMost(REALobject, RBBoolean) {}
// Neither showing nor hiding raises WindowShown or WindowHidden here.
void rbShowWindow(REALobject, int64_t) {}
void rbHideWindow(REALobject) {}
void rbResize(REALobject, int64_t, int64_t) {}
void rbMove(REALobject, int64_t, int64_t) {}
void setFocus(REALobject) {}
REALstring GetTitle(REALobject) { return nullptr; }
void SetTitle(REALobject, REALstring) {}
void InvalidateShadow(REALobject) {}
