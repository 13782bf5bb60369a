// A view's subviews and tracking areas as vectors, for matchers and loops of the tests. The
// arrays that the view answers are autoreleased and retain what they hold; they go in a pool of
// their own here, so that reading the lists leaves every reference count as it was.
#pragma once

#include <vector>

#include "platform/appkit/NSTrackingArea.h"
#include "platform/appkit/NSView.h"
#include "platform/foundation/NSAutoreleasePool.h"

template <class T, class Answer>
std::vector<T*> elementsOf(Answer answer) {
  NSAutoreleasePool* pool = NSAutoreleasePool::alloc()->init();
  NSArray* array = answer();
  std::vector<T*> elements;
  for (NSUInteger i = 0; i < array->count(); ++i) elements.push_back(static_cast<T*>(array->objectAtIndex(i)));
  pool->drain();
  return elements;
}

inline std::vector<NSView*> subviewsOf(const NSView* view) {
  return elementsOf<NSView>([&] { return view->subviews(); });
}
inline std::vector<NSTrackingArea*> trackingAreasOf(const NSView* view) {
  return elementsOf<NSTrackingArea>([&] { return view->trackingAreas(); });
}
