// Making a class at run time with the runtime-class helper, as the plugin makes its window and
// view: the member functions of a binding answer with the types of their signatures, the fields
// sit in the class's own ivar, and a class the runtime refuses answers Nil.
#include <gtest/gtest.h>

#include "platform/appkit/AppKitTypes.h"
#include "platform/objc/NSObject.h"
#include "platform/objc/RuntimeClass.h"

namespace {

// A class made at run time the way the plugin makes its window and view: the member functions
// of its binding answer, with the fields in the class's own ivar.
struct ProbeFields {
  NSRect lastRect;
  int32_t lastCount;
};
constinit const runtime_class::IvarFields<ProbeFields> kProbeFields("RuntimeClassProbe", "probeFields");

class Probe : public NSObject {
 public:
  BOOL takeImp(NSRect rect, NSObject* sender, int32_t count) {
    kProbeFields.of(this) = ProbeFields{rect, count};
    return sender == this ? YES : NO;
  }
  double scaleImp(double factor) const { return kProbeFields.of(this).lastCount * factor; }
};

Class makeProbeClass(const char* name, const char* ivarName) {
  return runtime_class::MakeClass(
      NSObject::class_(), name,
      {runtime_class::Answer<&Probe::takeImp>("take:from:count:"), runtime_class::Answer<&Probe::scaleImp>("scale:")},
      {ivarName, sizeof(ProbeFields), alignof(ProbeFields)});
}

TEST(RuntimeClass, TheClassAnswersThroughItsBindingWithItsOwnIvarAndTypes) {
  static const Class cls = makeProbeClass("RuntimeClassProbe", "probeFields");
  ASSERT_NE(cls, Nil);
  EXPECT_EQ(class_getSuperclass(cls), NSObject::class_());
  Ivar ivar = class_getInstanceVariable(cls, "probeFields");
  ASSERT_NE(ivar, nullptr);
  EXPECT_GE(ivar_getOffset(ivar), static_cast<ptrdiff_t>(class_getInstanceSize(NSObject::class_())));
  EXPECT_STREQ(method_getTypeEncoding(class_getInstanceMethod(cls, sel_registerName("take:from:count:"))),
               "C@:{CGRect={CGPoint=dd}{CGSize=dd}}@i");
  EXPECT_STREQ(method_getTypeEncoding(class_getInstanceMethod(cls, sel_registerName("scale:"))), "d@:d");

  auto* probe = static_cast<NSObject*>(objc::sendClass<id>(cls, OBJC_SEL("alloc")));
  const NSRect rect = NSMakeRect(1, 2, 3, 4);
  EXPECT_EQ(objc::send<BOOL>(probe, OBJC_SEL("take:from:count:"), rect, probe, int32_t{7}), YES);
  EXPECT_TRUE(NSEqualRects(kProbeFields.of(probe).lastRect, rect));
  EXPECT_EQ(objc::send<double>(probe, OBJC_SEL("scale:"), 0.5), 3.5);
  probe->release();
}

// A class the runtime would not hold answers Nil and leaves its name free.
TEST(RuntimeClass, ARefusedClassAnswersNil) {
  static const Class first = makeProbeClass("RuntimeClassTaken", "probeFields");
  ASSERT_NE(first, Nil);
  EXPECT_EQ(makeProbeClass("RuntimeClassTaken", "probeFields"), Nil) << "the name is taken";
  EXPECT_EQ(makeProbeClass("RuntimeClassWithoutRoom", "isa"), Nil) << "NSObject has an ivar of that name";
  EXPECT_EQ(objc_getClass("RuntimeClassWithoutRoom"), Nil);
}

}  // namespace
