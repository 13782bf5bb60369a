// Placeholders for the keyboard, wheel and context-menu methods of OverlayNSView whose
// behaviour is not built yet: keys and wheel go to the inherited methods, and the view offers
// no context menu. A method leaves this file when it is built.
#include "events/OverlayNSView.h"

