// Sending through the message glue every kind of result the bindings send, to an object, to nil
// and to the inherited method, and a method with more arguments than the registers hold. The
// apple-glue build runs the same tests over the real OS's entry points (platform/objc/apple),
// where a result type sent through the wrong entry, or a struct result of a send to nil that the
// glue does not zero, fails them.
#include <CoreGraphics/CoreGraphics.h>

#include <cstring>
#include <functional>
#include <new>
#include <utility>
#include <vector>

#include "platform/objc/NSObjectPrivate.h"
#include "tests/support/PlatformTest.h"

using runtime_class::Function;

namespace {

// Sixteen bytes that come back in memory all the same: copying it is not trivial.
struct Tally {
  long count, total;
  Tally() = default;
  Tally(long c, long t) : count(c), total(t) {}
  Tally(const Tally& other) : count(other.count), total(other.total) {}
  Tally& operator=(const Tally&) = default;
  bool operator==(const Tally& other) const { return count == other.count && total == other.total; }
};

}  // namespace

template <>
struct runtime_class::StructEncoding<Tally> {
  static std::string value() { return "{Tally=qq}"; }
};

namespace {

bool operator==(CGPoint a, CGPoint b) { return a.x == b.x && a.y == b.y; }
bool operator==(CGSize a, CGSize b) { return a.width == b.width && a.height == b.height; }
bool operator==(CGRect a, CGRect b) { return a.origin == b.origin && a.size == b.size; }

// What a method of GlueProbe (Who 0) or of its subclass GlueProbeChild (Who 1) answers, and the
// receiver the last one ran for.
id lastReceiver = nil;

template <int Who>
struct Answers {
  static id object(id self, SEL) { return lastReceiver = self; }
  static long count(id self, SEL) { return lastReceiver = self, 40 + Who; }
  static BOOL flag(id self, SEL) { return lastReceiver = self, Who == 0 ? YES : NO; }
  static double ratio(id self, SEL) { return lastReceiver = self, 0.75 + Who; }
  static CGPoint origin(id self, SEL) { return lastReceiver = self, CGPoint{-3.5, 7.25 + Who}; }
  static CGSize size(id self, SEL) { return lastReceiver = self, CGSize{640.5, 480.0 + Who}; }
  static CGRect frame(id self, SEL) { return lastReceiver = self, CGRect{{1.5, -2.5}, {320.0 + Who, 200.0}}; }
  static Tally tally(id self, SEL) { return lastReceiver = self, Tally{7, 100 + Who}; }
  static long double precise(id self, SEL) { return lastReceiver = self, 1.0L / 3 + Who; }
};

// Four integers and eight doubles fill the registers; the rest, and the two structs, go on the
// stack (with a struct result's address, one integer register fewer).
struct Arguments {
  long integers[5];
  double doubles[9];
  CGPoint point;
  CGRect rect;
  bool operator==(const Arguments& o) const {
    return std::memcmp(integers, o.integers, sizeof integers) == 0 &&
           std::memcmp(doubles, o.doubles, sizeof doubles) == 0 && point == o.point && rect == o.rect;
  }
};
Arguments received;

void keep(long i0, double d0, long i1, double d1, long i2, double d2, long i3, double d3, long i4, double d4, double d5,
          double d6, double d7, double d8, CGPoint point, CGRect rect) {
  received = {{i0, i1, i2, i3, i4}, {d0, d1, d2, d3, d4, d5, d6, d7, d8}, point, rect};
}
template <int Who>
long recordCount(id self, SEL, long i0, double d0, long i1, double d1, long i2, double d2, long i3, double d3, long i4,
                 double d4, double d5, double d6, double d7, double d8, CGPoint point, CGRect rect) {
  keep(i0, d0, i1, d1, i2, d2, i3, d3, i4, d4, d5, d6, d7, d8, point, rect);
  return Answers<Who>::count(self, nullptr);
}
template <int Who>
CGRect recordFrame(id self, SEL, long i0, double d0, long i1, double d1, long i2, double d2, long i3, double d3,
                   long i4, double d4, double d5, double d6, double d7, double d8, CGPoint point, CGRect rect) {
  keep(i0, d0, i1, d1, i2, d2, i3, d3, i4, d4, d5, d6, d7, d8, point, rect);
  return Answers<Who>::frame(self, nullptr);
}

const Arguments kSent = {{-1, 2, -3, 4, 1L << 40},
                         {0.5, -1.25, 2.5, 3.75, -4.5, 5.25, 6.5, 7.75, -8.5},
                         {9.5, -10.25},
                         {{11.5, 12.5}, {-13.5, 14.5}}};

template <class R>
R sendArguments(id self, SEL selector) {
  const Arguments& a = kSent;
  return objc::send<R>(self, selector, a.integers[0], a.doubles[0], a.integers[1], a.doubles[1], a.integers[2],
                       a.doubles[2], a.integers[3], a.doubles[3], a.integers[4], a.doubles[4], a.doubles[5],
                       a.doubles[6], a.doubles[7], a.doubles[8], a.point, a.rect);
}
template <class R>
R sendSuperArguments(Class superclass, id self, SEL selector) {
  const Arguments& a = kSent;
  return objc::sendSuper<R>(superclass, self, selector, a.integers[0], a.doubles[0], a.integers[1], a.doubles[1],
                            a.integers[2], a.doubles[2], a.integers[3], a.doubles[3], a.integers[4], a.doubles[4],
                            a.doubles[5], a.doubles[6], a.doubles[7], a.doubles[8], a.point, a.rect);
}

template <int Who>
std::vector<runtime_class::Method> probeMethods() {
  using A = Answers<Who>;
  return {Function<&A::object>("object"),
          Function<&A::count>("count"),
          Function<&A::flag>("flag"),
          Function<&A::ratio>("ratio"),
          Function<&A::origin>("origin"),
          Function<&A::size>("size"),
          Function<&A::frame>("frame"),
          Function<&A::tally>("tally"),
          Function<&A::precise>("precise"),
          Function<&recordCount<Who>>("recordCount:"),
          Function<&recordFrame<Who>>("recordFrame:")};
}
Class probeClass() {
  static const Class cls = runtime_class::MakeClass(NSObject::class_(), "GlueProbe", probeMethods<0>());
  return cls;
}
Class probeChildClass() {
  static const Class cls = runtime_class::MakeClass(probeClass(), "GlueProbeChild", probeMethods<1>());
  return cls;
}

// Every kind of result through send, next to what Who's method answers for self.
template <int Who, class Send>
void expectEveryResultOf(id self, Send send) {
  using A = Answers<Who>;
  SCOPED_TRACE(Who == 0 ? "GlueProbe's methods" : "GlueProbeChild's methods");
  EXPECT_EQ(send.template operator()<id>(OBJC_SEL("object")), self);
  EXPECT_EQ(send.template operator()<long>(OBJC_SEL("count")), A::count(self, nullptr));
  EXPECT_EQ(send.template operator()<BOOL>(OBJC_SEL("flag")), A::flag(self, nullptr));
  EXPECT_EQ(send.template operator()<double>(OBJC_SEL("ratio")), A::ratio(self, nullptr));
  EXPECT_TRUE(send.template operator()<CGPoint>(OBJC_SEL("origin")) == A::origin(self, nullptr));
  EXPECT_TRUE(send.template operator()<CGSize>(OBJC_SEL("size")) == A::size(self, nullptr));
  EXPECT_TRUE(send.template operator()<CGRect>(OBJC_SEL("frame")) == A::frame(self, nullptr));
  EXPECT_TRUE(send.template operator()<Tally>(OBJC_SEL("tally")) == A::tally(self, nullptr));
  EXPECT_EQ(send.template operator()<long double>(OBJC_SEL("precise")), A::precise(self, nullptr));
}

// The result of a send to nil, made in memory that held something else: an entry that leaves
// its result memory as it was answers what was there.
template <class R, class Send>
R overOldBytes(Send send) {
  alignas(R) unsigned char storage[sizeof(R)];
  std::memset(storage, 0x5a, sizeof storage);
  return *new (storage) R(send());
}

class MessageGlue : public PlatformTest {
 protected:
  id newProbe(Class cls) {
    id object = static_cast<NSObject*>(objc::sendClass<id>(cls, OBJC_SEL("alloc")))->init();
    made_.push_back(object);
    return object;
  }
  void TearDown() override {
    for (id object : made_) static_cast<NSObject*>(object)->release();
    PlatformTest::TearDown();
  }

 private:
  std::vector<id> made_;
};

TEST_F(MessageGlue, EveryKindOfResultComesBackFromTheMethod) {
  id probe = newProbe(probeClass());
  expectEveryResultOf<0>(probe, [&]<class R>(SEL selector) {
    lastReceiver = nil;
    R result = objc::send<R>(probe, selector);
    EXPECT_EQ(lastReceiver, probe) << sel_getName(selector);
    return result;
  });
}

// A message to nil answers zero of every kind, a struct that comes back in memory included,
// whatever that memory held.
TEST_F(MessageGlue, AMessageToNilAnswersZeroOfEveryKind) {
  id none = nil;
  EXPECT_EQ(objc::send<id>(none, OBJC_SEL("object")), nil);
  EXPECT_EQ(objc::send<long>(none, OBJC_SEL("count")), 0);
  EXPECT_EQ(objc::send<BOOL>(none, OBJC_SEL("flag")), NO);
  EXPECT_EQ(objc::send<double>(none, OBJC_SEL("ratio")), 0.0);
  EXPECT_TRUE(objc::send<CGPoint>(none, OBJC_SEL("origin")) == CGPointZero);
  EXPECT_TRUE(objc::send<CGSize>(none, OBJC_SEL("size")) == CGSizeZero);
  EXPECT_EQ(objc::send<long double>(none, OBJC_SEL("precise")), 0.0L);
  EXPECT_TRUE(overOldBytes<CGRect>([&] { return objc::send<CGRect>(none, OBJC_SEL("frame")); }) == CGRectZero);
  EXPECT_TRUE(overOldBytes<Tally>([&] { return objc::send<Tally>(none, OBJC_SEL("tally")); }) == Tally(0, 0));
  EXPECT_TRUE(overOldBytes<CGRect>([&] { return sendArguments<CGRect>(none, OBJC_SEL("recordFrame:")); }) ==
              CGRectZero);
}

// [super selector] from a GlueProbeChild reaches GlueProbe's method, for the same receiver,
// while a plain send reaches the child's override.
TEST_F(MessageGlue, ASuperSendReachesTheInheritedMethodForTheSameReceiver) {
  id child = newProbe(probeChildClass());
  auto toSuper = [&]<class R>(SEL selector) {
    lastReceiver = nil;
    R result = objc::sendSuper<R>(probeClass(), child, selector);
    EXPECT_EQ(lastReceiver, child) << sel_getName(selector);
    return result;
  };
  expectEveryResultOf<0>(child, toSuper);
  expectEveryResultOf<1>(child, [&]<class R>(SEL selector) { return objc::send<R>(child, selector); });
}

TEST_F(MessageGlue, ASuperSendToNilAnswersZero) {
  id none = nil;
  Class probe = probeClass();
  EXPECT_EQ(objc::sendSuper<long>(probe, none, OBJC_SEL("count")), 0);
  EXPECT_EQ(objc::sendSuper<double>(probe, none, OBJC_SEL("ratio")), 0.0);
  EXPECT_TRUE(objc::sendSuper<CGPoint>(probe, none, OBJC_SEL("origin")) == CGPointZero);
  EXPECT_TRUE(overOldBytes<CGRect>([&] { return objc::sendSuper<CGRect>(probe, none, OBJC_SEL("frame")); }) ==
              CGRectZero);
}

// Every argument arrives, in registers and on the stack, through each path: the plain send, the
// send of a struct result (its address takes the first register) and the super sends of both.
TEST_F(MessageGlue, EveryArgumentReachesTheMethod) {
  id child = newProbe(probeChildClass());
  Class probe = probeClass();
  const std::pair<const char*, std::function<bool()>> paths[] = {
      {"send",
       [&] { return sendArguments<long>(child, OBJC_SEL("recordCount:")) == Answers<1>::count(child, nullptr); }},
      {"send of a struct result",
       [&] { return sendArguments<CGRect>(child, OBJC_SEL("recordFrame:")) == Answers<1>::frame(child, nullptr); }},
      {"super send",
       [&] {
         return sendSuperArguments<long>(probe, child, OBJC_SEL("recordCount:")) == Answers<0>::count(child, nullptr);
       }},
      {"super send of a struct result", [&] {
         return sendSuperArguments<CGRect>(probe, child, OBJC_SEL("recordFrame:")) == Answers<0>::frame(child, nullptr);
       }}};
  for (const auto& [path, sendAndCheckTheResult] : paths) {
    received = {};
    EXPECT_TRUE(sendAndCheckTheResult()) << path << ": the result";
    EXPECT_TRUE(received == kSent) << path << ": the arguments";
  }
}

}  // namespace
