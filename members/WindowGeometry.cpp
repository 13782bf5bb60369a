// Position and size: "Left", "Top", "Width", "Height", "Resize" and "Move". The four fields of
// the record are a cache of the window's content rectangle: every getter refreshes all four from
// the window, every setter pushes all four to it without reading it first.
#include "cocoa/OverlayNSWindow.h"
#include "hostapi/DebugLog.h"
#include "hostapi/Errors.h"
#include "members/MainThread.h"
#include "members/OverlayMembers.h"
#include "members/ReferenceScreen.h"

namespace {

// Refreshes Left, Top, Width and Height from the window; all zero without one. After a Cocoa
// exception the fields keep their values.
void GetSize(OverlayClassData& data) {
  QLX_DEBUG("GetSize");
  TranslateCocoaExceptions([&] {
    NSRect content = NSZeroRect;
    if (OverlayNSWindow* window = data.WindowHandle) content = window->contentRectForFrameRect(window->frame());
    double screenHeight = ReferenceScreenHeight();
    StoreCocoaContentRect(data, content, screenHeight);
  });
}

// Applies Left, Top, Width and Height to the window.
void SetWindowSize(REALobject instance) {
  OverlayClassData& data = *OverlayData(instance);
  TranslateCocoaExceptions([&] {
    NSRect content = HostToCocoaContentRect(data, ReferenceScreenHeight());
    if (OverlayNSWindow* window = data.WindowHandle) window->setFrame(window->frameRectForContentRect(content), YES);
  });
}

int64_t ReadGeometry(REALobject instance, int64_t OverlayClassData::*field) {
  OverlayClassData& data = *OverlayData(instance);
  GetSize(data);
  return data.*field;
}

void WriteGeometry(REALobject instance, int64_t OverlayClassData::*field, int64_t value) {
  OverlayData(instance)->*field = value;
  SetWindowSize(instance);
}

// Resize and Move: two fields stored, then all four applied; nothing off the main thread.
void StoreTwoAndApply(REALobject instance, int64_t OverlayClassData::*first, int64_t firstValue,
                      int64_t OverlayClassData::*second, int64_t secondValue) {
  if (!RequireMainThread()) return;
  OverlayClassData& data = *OverlayData(instance);
  data.*first = firstValue;
  data.*second = secondValue;
  SetWindowSize(instance);
}

}  // namespace

int64_t GetLeft(REALobject instance, intptr_t) { return ReadGeometry(instance, &OverlayClassData::Left); }
int64_t GetTop(REALobject instance, intptr_t) { return ReadGeometry(instance, &OverlayClassData::Top); }
int64_t GetHeight(REALobject instance, intptr_t) { return ReadGeometry(instance, &OverlayClassData::Height); }
int64_t GetWidth(REALobject instance, intptr_t) { return ReadGeometry(instance, &OverlayClassData::Width); }

void SetLeft(REALobject instance, intptr_t, int64_t value) { WriteGeometry(instance, &OverlayClassData::Left, value); }
void SetTop(REALobject instance, intptr_t, int64_t value) { WriteGeometry(instance, &OverlayClassData::Top, value); }
void SetHeight(REALobject instance, intptr_t, int64_t value) {
  WriteGeometry(instance, &OverlayClassData::Height, value);
}
void SetWidth(REALobject instance, intptr_t, int64_t value) {
  WriteGeometry(instance, &OverlayClassData::Width, value);
}

void rbResize(REALobject instance, int64_t width, int64_t height) {
  StoreTwoAndApply(instance, &OverlayClassData::Width, width, &OverlayClassData::Height, height);
}

void rbMove(REALobject instance, int64_t left, int64_t top) {
  StoreTwoAndApply(instance, &OverlayClassData::Left, left, &OverlayClassData::Top, top);
}
