// The functions bound to the members of OverlayQLX, which the host calls: the object, its window
// and the window's content.
#pragma once

#include <cstdint>

#include "sdk/REALplugin.h"

// Opens no window: WindowHandle stays null until one of the two rbCreateWindow functions runs.
void OverlayConstructor(REALobject instance);
// Raises "WindowClosed" while the window still exists, then drops the window and the record's
// references. Each field is nulled once its reference is dropped, so a second run releases nothing
// twice.
void OverlayDestructor(REALobject instance);

// Top counts down from the reference screen's upper edge. The old window is released before the
// new one is made, so a failure leaves WindowHandle null beside the new rectangle and raises
// UnsupportedOperationException.
void rbCreateWindow1(REALobject instance, int64_t left, int64_t top, int64_t width, int64_t height,
                     int64_t MacAttributes, int64_t WinExStyle, int64_t WinStyle);
void rbCreateWindow2(REALobject instance, int64_t left, int64_t top, int64_t width, int64_t height,
                     RBBoolean WindowsNoActivate, RBBoolean WindowsTopMost);

// The host calls these through their binding, so the param word belongs to the signature even
// where a body has no use for it; the functions from hasShadow to InvalidateShadow take none.
int64_t rbHIWindowGetCGWindowID(REALobject instance, intptr_t param);
int64_t GetLeft(REALobject instance, intptr_t param);
void SetLeft(REALobject instance, intptr_t param, int64_t value);
int64_t GetTop(REALobject instance, intptr_t param);
void SetTop(REALobject instance, intptr_t param, int64_t value);
int64_t GetHeight(REALobject instance, intptr_t param);
void SetHeight(REALobject instance, intptr_t param, int64_t value);
int64_t GetWidth(REALobject instance, intptr_t param);
void SetWidth(REALobject instance, intptr_t param, int64_t value);
RBBoolean GetVisible(REALobject instance, intptr_t param);
void SetVisible(REALobject instance, intptr_t param, RBBoolean value);
double GetAlpha(REALobject instance, intptr_t param);
void SetAlpha(REALobject instance, intptr_t param, double value);
RBBoolean GetIgnoreMouseClicks(REALobject instance, intptr_t param);
void SetIgnoreMouseClicks(REALobject instance, intptr_t param, RBBoolean value);
RBBoolean GetAutoCaptureMouse(REALobject instance, intptr_t param);
void SetAutoCaptureMouse(REALobject instance, intptr_t param, RBBoolean value);
REALobject rbGetWindow(REALobject instance, intptr_t param);
REALobject rbGetView(REALobject instance, intptr_t param);
RBBoolean GetMovableByWindowBackground(REALobject instance, intptr_t param);
void SetMovableByWindowBackground(REALobject instance, intptr_t param, RBBoolean value);

RBBoolean hasShadow(REALobject instance);
void setHasShadow(REALobject instance, RBBoolean value);
RBBoolean rbIsTopMost(REALobject instance);
void rbSetTopMost(REALobject instance, RBBoolean value);
void rbShowWindow(REALobject instance, int64_t WindowsShowMode);
void rbHideWindow(REALobject instance);
void rbResize(REALobject instance, int64_t width, int64_t height);
void rbMove(REALobject instance, int64_t left, int64_t top);
void setFocus(REALobject instance);
REALstring GetTitle(REALobject instance);
void SetTitle(REALobject instance, REALstring value);
void InvalidateShadow(REALobject instance);

// The window's content (WindowContent.cpp).
REALobject getCurrentImage(REALobject instance, intptr_t param);
void rbUpdateWindow(REALobject instance);
void rbUpdateWindow2(REALobject instance, REALobject image);
void rbUpdateShow(REALobject instance);

// The hidden shared property "Debugging" (Debugging.cpp).
RBBoolean getDebugging(void);
// Any nonzero value is stored as 1. The enabling line is logged only on the step from 0, so
// setting true twice logs it once.
void setDebugging(RBBoolean value);
