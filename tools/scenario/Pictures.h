// The program's pictures: made blank or read from a PNG file, painted with the scenario's
// shapes, and masked. A shape or a picture drawn on an overlay is painted in its Draw event.
#pragma once

#include "tools/scenario/Handlers.h"
#include "tools/scenario/Names.h"
#include "tools/scenario/Objects.h"
#include "tools/scenario/Plugin.h"
#include "tools/scenario/StepContext.h"

namespace scenario {

class Pictures {
 public:
  Pictures(const StepContext& context, Names& names, Plugin& plugin, Objects& objects, Handlers& handlers)
      : context_(context), names_(names), plugin_(plugin), objects_(objects), handlers_(handlers) {}

  void stepPicture(const Step& s);
  // fill, rect, circle, gradient: on a picture now, or on an overlay in its Draw event; draw: a
  // picture on an overlay in its Draw event.
  void stepPaint(const Step& s);
  void stepMask(const Step& s);

 private:
  Paint paintFromStep(const Step& s) const;

  const StepContext& context_;
  Names& names_;
  Plugin& plugin_;
  Objects& objects_;
  Handlers& handlers_;
};

}  // namespace scenario
