// Painting of OverlayNSView. The program may paint itself through its Draw handler, which gets
// the current graphics context in two wrappers of the sibling plugins; otherwise the view clears
// to transparent and paints the image it holds, scaled to its bounds.
#include <AppKit/AppKit.h>
#include <Foundation/Foundation.h>

#include <cstring>

#include "cocoa/KeepAlive.h"
#include "cocoa/OverlayNSView.h"
#include "hostapi/CocoaGuard.h"
#include "hostapi/DebugLog.h"
#include "hostapi/EntryPoints.h"
#include "hostapi/EventLookup.h"
#include "hostapi/FreeLater.h"
#include "hostapi/OverlayClass.h"
#include "hostapi/OverlayClassData.h"
#include "hostapi/Wrappers.h"
#include "sdk/QLXWrappers.h"

namespace {

template <class T>
T ReadField(REALobject wrapper, size_t position) {
  T value;
  std::memcpy(&value, reinterpret_cast<const char*>(wrapper) + position, sizeof value);
  return value;
}

template <class T>
void WriteField(REALobject wrapper, size_t position, T value) {
  std::memcpy(reinterpret_cast<char*>(wrapper) + position, &value, sizeof value);
}

// The NSGraphicsQLX of the event: inside the event, holding the context (nil allowed).
REALobject NewGraphicsWrapper(NSGraphicsContext* context) {
  REALobject wrapper = NewFixedWrapper(WrapperClass::kNSGraphics, context);
  if (wrapper) WriteField<RBBoolean>(wrapper, kQLXGraphicsInEventOffset, 1);
  return wrapper;
}

// The Cocoa exception that body raised, or nil.
template <class Body>
NSException* RaisedBy(Body&& body) {
  return CatchCocoa(
      [&]() -> NSException* {
        body();
        return nil;
      },
      [](NSException* e) { return e; });
}

// A context that only the wrapper still holds must not stay current once it is gone.
void LeaveContextIfLast(NSGraphicsContext* context) {
  const NSUInteger count = context->retainCount();
  QLX_DEBUG("retainCount", static_cast<unsigned long>(count));
  if (count == 1 && NSGraphicsContext::currentContext() == context) {
    QLX_DEBUG("setCurrentContext nil");
    NSGraphicsContext::setCurrentContext(nil);
  }
}

// After the event the wrapper holds nothing, whether or not the program keeps it. A field the
// sibling's methods filled may hold an object that raises (a focus object that does not answer
// unlockFocus): each owned object is released and its field cleared all the same, and the
// first Cocoa exception is answered once everything is let go of (nil when none was raised).
NSException* EmptyGraphicsWrapper(REALobject wrapper) {
  NSException* raised = nil;
  auto keepFirst = [&](NSException* e) { raised = raised ? raised : e; };
  WriteField<RBBoolean>(wrapper, kQLXGraphicsInEventOffset, 0);
  if (auto* context = static_cast<NSGraphicsContext*>(WrappedObject(wrapper))) {
    keepFirst(RaisedBy([&] { LeaveContextIfLast(context); }));
    UnregisterInstance(context, wrapper);
    context->release();
    SetWrappedObject(wrapper, nullptr);
  }
  if (auto* focus = ReadField<NSImage*>(wrapper, kQLXGraphicsFocusObjectOffset)) {
    keepFirst(RaisedBy([&] { focus->unlockFocus(); }));
    focus->release();
    WriteField<NSImage*>(wrapper, kQLXGraphicsFocusObjectOffset, nil);
  }
  if (auto* cg = ReadField<CGContextRef>(wrapper, kQLXGraphicsCGContextOffset)) {
    CGContextRelease(cg);
    WriteField<CGContextRef>(wrapper, kQLXGraphicsCGContextOffset, nullptr);
  }
  if (auto* object = ReadField<REALobject>(wrapper, kQLXGraphicsHostObjectOffset)) {
    REALUnlockObject(object);
    WriteField<REALobject>(wrapper, kQLXGraphicsHostObjectOffset, nullptr);
  }
  return raised;
}

// Empties the event's NSGraphicsQLX on every way out of the event, an exception that passes
// through included: a wrapper the program kept must not claim the event, or hold its context,
// once the event is over. A Cocoa exception raised while emptying cannot leave a destructor
// (during unwinding it would be a second exception): it is logged here, and failed tells the
// view to paint its image instead.
class EmptyAfterEvent {
 public:
  EmptyAfterEvent(REALobject* wrapper, bool* failed) : wrapper_(wrapper), failed_(failed) {}
  EmptyAfterEvent(const EmptyAfterEvent&) = delete;
  EmptyAfterEvent& operator=(const EmptyAfterEvent&) = delete;
  ~EmptyAfterEvent() {
    if (!*wrapper_) return;
    if (NSException* e = EmptyGraphicsWrapper(*wrapper_)) {
      NSLog((NSString*)CFSTR("%@"), e);
      *failed_ = true;
    }
  }

 private:
  REALobject* wrapper_;
  bool* failed_;
};

}  // namespace

void OverlayNSView::drawRectImp(NSRect dirtyRect) {
  QLX_DEBUG("-[OverlayNSView drawRect:]");
  if (NSGraphicsContext* context = NSGraphicsContext::currentContext()) context->saveGraphicsState();
  drawInternal(dirtyRect);
  // Asked again: the program may have changed the current context.
  if (NSGraphicsContext* context = NSGraphicsContext::currentContext()) context->restoreGraphicsState();
}

void OverlayNSView::drawInternalImp(NSRect dirtyRect) {
  // The program's Draw handler may close the overlay; the view paints on all the same.
  KeepAlive keep(this);
  if (ivars().target && OverlayData(ivars().target)->DrawState != kDrawStateNoHandler && raiseDrawEvent()) return;
  paintImage(dirtyRect);
}

bool OverlayNSView::raiseDrawEvent() {
  bool emptyingFailed = false;
  const bool raised = CatchCocoa(
      [&]() -> bool {
        // Declared in this order so that the NSGraphicsQLX is dropped before the CGContextQLX,
        // which keeps its context reference until the host frees it.
        REALobject cgWrapper = nullptr;
        rbFreeLater dropCGWrapper(&cgWrapper);
        REALobject graphicsWrapper = nullptr;
        rbFreeLater dropGraphicsWrapper(&graphicsWrapper);
        // Runs before the guards above drop the wrappers.
        EmptyAfterEvent emptyGraphicsWrapper(&graphicsWrapper, &emptyingFailed);

        QLX_DEBUG("Call draw event...");
        void* handler = FindEventHandler(ivars().target, kEventDraw);
        QLX_DEBUG("Event Draw", handler);
        OverlayClassData* data = OverlayData(ivars().target);
        if (!handler) {
          // Final: the event is not looked up again for this object.
          data->DrawState = kDrawStateNoHandler;
          return false;
        }
        NSGraphicsContext* context = NSGraphicsContext::currentContext();
        if (CGContextRef cg = context ? context->CGContext() : nullptr) {
          cgWrapper = NewFixedWrapper(WrapperClass::kCGContext, cg);
        }
        QLX_DEBUG("NewNSGraphicsQLX");
        graphicsWrapper = NewGraphicsWrapper(context);
        data->DrawState = kDrawStateHandlerCalled;
        // From here on only what this function holds is touched: the handler may close the
        // overlay.
        CallEventHandler<void, REALobject, REALobject>(handler, ivars().target, cgWrapper, graphicsWrapper);
        return true;
      },
      [&](NSException* e) {
        // The guards have emptied and dropped both wrappers by now.
        NSLog((NSString*)CFSTR("%@"), e);
        return false;
      });
  return raised && !emptyingFailed;
}

void OverlayNSView::paintImage(NSRect dirtyRect) {
  NSColor::clearColor()->set();
  NSRectFill(dirtyRect);
  if (ivars().currentNSImage) {
    QLX_DEBUG("Draw NSImage...");
    NSSize size = ivars().currentNSImage->size();
    ivars().currentNSImage->drawInRect(bounds(), NSRect{NSZeroPoint, size}, NSCompositingOperationCopy, 1.0);
  }
  if (ivars().currentCGImage) {
    NSGraphicsContext* context = NSGraphicsContext::currentContext();
    if (auto* port = static_cast<CGContextRef>(context ? context->graphicsPort() : nullptr)) {
      QLX_DEBUG("Draw CGImage...");
      NSRect area = bounds();
      CGContextDrawImage(port, CGRectMake(0, 0, area.size.width, area.size.height), ivars().currentCGImage);
    }
  }
}
