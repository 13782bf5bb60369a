/* The words of the sibling plugins' wrapper objects that the plugin writes and reads, counted in
   bytes from the start of the host object. The rest of each wrapper is its sibling class's.
   Shared by the plugin and the simulated host's sibling plugins. */
#ifndef QLX_SDK_QLXWRAPPERS_H
#define QLX_SDK_QLXWRAPPERS_H

#include "sdk/REALplugin.h"

enum {
  /* Every wrapper: the wrapped object, with one reference owned by the wrapper. */
  kQLXWrappedObjectOffset = kREALObjectFirstDataWord,
  /* CGImageQLX and CGContextQLX objects made by the plugin: the kind tag. */
  kQLXKindTagOffset = 64,
  /* NSGraphicsQLX, after its graphics context: the in-event flag (a Boolean), then what the
     sibling's own methods may acquire while the program draws (a host object, an object that
     holds the focus, a Core Graphics context), which the view lets go of after the event. */
  kQLXGraphicsInEventOffset = 56,
  kQLXGraphicsHostObjectOffset = 64,
  kQLXGraphicsFocusObjectOffset = 72,
  kQLXGraphicsCGContextOffset = 80
};

/* The kind tag of the Core Graphics wrappers: the four characters 'RBCF' read as one big-endian
   number. */
enum { kQLXCFKindTag = 0x52424346 };

#endif
