// The object runtime: reference counts, class objects and class methods added at run time.
#include <string>

#include "tests/support/PlatformTest.h"

namespace {

class Tracked : public NSObject {
 public:
  OBJC_CLASS_INTERFACE(Tracked)
  Tracked* init() { return this; }
  void dealloc() override {
    ++deallocs;
    NSObject::dealloc();
  }
  static int deallocs;

 private:
  Tracked() = default;
};
int Tracked::deallocs = 0;
OBJC_CLASS_IMPLEMENTATION(Tracked, NSObject)

class TrackedChild : public Tracked {
 public:
  static Class class_();
  Class objcClass() const override { return TrackedChild::class_(); }
};
Class TrackedChild::class_() {
  static Class cls = objc_allocateClassPair(Tracked::class_(), "TrackedChild");
  return cls;
}

class ObjectRuntime : public PlatformTest {};

TEST_F(ObjectRuntime, CountsReferencesAndDeallocatesAtZero) {
  Tracked::deallocs = 0;
  Tracked* object = Tracked::alloc()->init();
  EXPECT_EQ(object->retainCount(), 1u);
  object->retain();
  EXPECT_EQ(object->retainCount(), 2u);
  object->release();
  EXPECT_EQ(Tracked::deallocs, 0);
  object->release();
  EXPECT_EQ(Tracked::deallocs, 1);
}

TEST_F(ObjectRuntime, AutoreleasedObjectsGoWhenTheirPoolDrains) {
  Tracked::deallocs = 0;
  NSAutoreleasePool* outer = NSAutoreleasePool::alloc()->init();
  Tracked::alloc()->init()->autorelease();
  NSAutoreleasePool* inner = NSAutoreleasePool::alloc()->init();
  Tracked::alloc()->init()->autorelease();
  inner->drain();
  EXPECT_EQ(Tracked::deallocs, 1) << "the inner pool holds only its own object";
  Tracked::alloc()->init()->autorelease();
  NSAutoreleasePool::alloc()->init();  // left open: draining the outer pool drains it too
  Tracked::alloc()->init()->autorelease();
  outer->drain();
  EXPECT_EQ(Tracked::deallocs, 4);
}

TEST_F(ObjectRuntime, ClassesKnowTheirNameAndSuperclass) {
  Class child = TrackedChild::class_();
  EXPECT_STREQ(class_getName(child), "TrackedChild");
  EXPECT_EQ(class_getSuperclass(child), Tracked::class_());
  EXPECT_EQ(class_getSuperclass(Tracked::class_()), NSObject::class_());
  EXPECT_EQ(class_getSuperclass(NSObject::class_()), Nil);
  EXPECT_EQ(objc_getClass("TrackedChild"), child);
  EXPECT_EQ(objc_getClass("NoSuchClass"), Nil);
  EXPECT_EQ(objc_getClass(nullptr), Nil);
}

TEST_F(ObjectRuntime, IsKindOfClassFollowsTheChain) {
  Tracked* object = Tracked::alloc()->init();
  EXPECT_TRUE(object->isKindOfClass(Tracked::class_()));
  EXPECT_TRUE(object->isKindOfClass(NSObject::class_()));
  EXPECT_FALSE(object->isKindOfClass(TrackedChild::class_()));
  EXPECT_FALSE(object->isKindOfClass(NSString::class_()));
  EXPECT_STREQ(object_getClassName(object), "Tracked");
  EXPECT_STREQ(object_getClassName(nullptr), "nil");
  object->release();
}

TEST_F(ObjectRuntime, ClassMethodsAddedAtRunTimeAreInheritedAndSent) {
  Class base = Tracked::class_();
  const char* selector = "answerQLX:";
  EXPECT_FALSE(class_respondsToSelector(TrackedChild::class_(), selector));
  ASSERT_TRUE(class_addMethod(base, selector, [](Class self, SEL, void* argument) -> void* {
    return reinterpret_cast<void*>(reinterpret_cast<intptr_t>(argument) + (self == TrackedChild::class_() ? 100 : 0));
  }));
  EXPECT_TRUE(class_respondsToSelector(TrackedChild::class_(), selector));
  EXPECT_FALSE(class_respondsToSelector(NSObject::class_(), selector));
  EXPECT_EQ(objc_msgSendClass(TrackedChild::class_(), selector, reinterpret_cast<void*>(5)),
            reinterpret_cast<void*>(105));
  EXPECT_FALSE(class_addMethod(Nil, selector, nullptr));
  class_removeMethod(base, selector);
  EXPECT_FALSE(class_respondsToSelector(TrackedChild::class_(), selector));
}

TEST_F(ObjectRuntime, AnUnknownClassMethodRaisesInvalidArgument) {
  try {
    objc_msgSendClass(Tracked::class_(), "noSuchSelectorQLX", nullptr);
    FAIL() << "no exception";
  } catch (NSException* e) {
    EXPECT_EQ(e->name()->utf8(), "NSInvalidArgumentException");
    EXPECT_NE(e->reason()->utf8().find("noSuchSelectorQLX"), std::string::npos);
  }
}

}  // namespace
