// Compiles the message glue's branch for the real OS against a declaration of that runtime's
// public functions, with every kind of result the bindings send: nothing, an object, a flag, an
// integer, a double, a long double, a small struct and one that comes back in memory.
#include "platform/objc/message.h"

namespace {

struct Point {
  double x, y;
};
struct Rect {
  Point origin, size;
};

}  // namespace

void qlx_sendEveryResultType(id object, Class superclass) {
  SEL selector = OBJC_SEL("frame");
  objc::send<void>(object, selector);
  objc::send<id>(object, selector, 1, 2.0);
  objc::send<BOOL>(object, selector, object);
  objc::send<long>(object, selector);
  objc::send<double>(object, selector);
  objc::send<long double>(object, selector);
  objc::send<Point>(object, selector);
  objc::send<Rect>(object, selector, Rect{});
  objc::sendSuper<void>(superclass, object, selector);
  objc::sendSuper<Rect>(superclass, object, selector);
  objc::sendClass<id>(superclass, OBJC_SEL("alloc"));
}
