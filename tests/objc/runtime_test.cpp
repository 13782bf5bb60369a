// The object runtime: reference counts, class objects and class methods added at run time.
#include <string>

#include "platform/objc/NSObjectPrivate.h"
#include "platform/testing/Counters.h"
#include "tests/support/PlatformTest.h"

using runtime_class::Function;

namespace {

int deallocs = 0;

void trackedDealloc(id self, SEL) {
  ++deallocs;
  objc::sendSuper<void>(NSObject::class_(), self, OBJC_SEL("dealloc"));
}

// Tracked -> NSObject and TrackedChild -> Tracked, made with the runtime API; Tracked counts its
// deallocations and ends with the inherited dealloc.
Class trackedClass() {
  static const Class cls =
      runtime_class::MakeClass(NSObject::class_(), "Tracked", {Function<&trackedDealloc>("dealloc")});
  return cls;
}
Class trackedChildClass() {
  static const Class cls = runtime_class::MakeClass(trackedClass(), "TrackedChild", {});
  return cls;
}
NSObject* newTracked(Class cls = trackedClass()) {
  return static_cast<NSObject*>(objc::sendClass<id>(cls, OBJC_SEL("alloc")))->init();
}

class ObjectRuntime : public PlatformTest {};

TEST_F(ObjectRuntime, CountsReferencesAndDeallocatesAtZero) {
  deallocs = 0;
  NSObject* object = newTracked();
  EXPECT_EQ(object->retainCount(), 1u);
  object->retain();
  EXPECT_EQ(object->retainCount(), 2u);
  object->release();
  EXPECT_EQ(deallocs, 0);
  object->release();
  EXPECT_EQ(deallocs, 1);
}

TEST_F(ObjectRuntime, AutoreleasedObjectsGoWhenTheirPoolDrains) {
  deallocs = 0;
  NSAutoreleasePool* outer = NSAutoreleasePool::alloc()->init();
  newTracked()->autorelease();
  NSAutoreleasePool* inner = NSAutoreleasePool::alloc()->init();
  newTracked()->autorelease();
  inner->drain();
  EXPECT_EQ(deallocs, 1) << "the inner pool holds only its own object";
  newTracked()->autorelease();
  NSAutoreleasePool::alloc()->init();  // left open: draining the outer pool drains it too
  newTracked()->autorelease();
  outer->drain();
  EXPECT_EQ(deallocs, 4);
}

TEST_F(ObjectRuntime, ClassesKnowTheirNameAndSuperclass) {
  Class child = trackedChildClass();
  EXPECT_STREQ(class_getName(child), "TrackedChild");
  EXPECT_EQ(class_getSuperclass(child), trackedClass());
  EXPECT_EQ(class_getSuperclass(trackedClass()), NSObject::class_());
  EXPECT_EQ(class_getSuperclass(NSObject::class_()), Nil);
  EXPECT_EQ(objc_getClass("TrackedChild"), child);
  EXPECT_EQ(objc_getClass("NoSuchClass"), Nil);
  EXPECT_EQ(objc_getClass(nullptr), Nil);
}

TEST_F(ObjectRuntime, IsKindOfClassFollowsTheChain) {
  NSObject* object = newTracked();
  EXPECT_TRUE(object->isKindOfClass(trackedClass()));
  EXPECT_TRUE(object->isKindOfClass(NSObject::class_()));
  EXPECT_FALSE(object->isKindOfClass(trackedChildClass()));
  EXPECT_FALSE(object->isKindOfClass(NSString::class_()));
  EXPECT_STREQ(object_getClassName(object), "Tracked");
  object->release();
}

// A class method added to a class after it was registered is found and inherited, through
// respondsToSelector: and a send.
TEST_F(ObjectRuntime, ClassMethodsAddedAtRunTimeAreInheritedAndSent) {
  Class base = trackedClass();
  SEL selector = sel_registerName("answerQLX:");
  auto responds = [&](Class cls) { return objc::sendClass<BOOL>(cls, OBJC_SEL("respondsToSelector:"), selector); };
  EXPECT_FALSE(responds(trackedChildClass()));
  using Answer = intptr_t (*)(id, SEL, intptr_t);
  Answer answer = [](id self, SEL, intptr_t argument) -> intptr_t {
    return argument + (reinterpret_cast<Class>(self) == trackedChildClass() ? 100 : 0);
  };
  ASSERT_TRUE(class_addMethod(object_getClass(reinterpret_cast<id>(base)), selector, objc::imp(answer), "q@:q"));
  EXPECT_TRUE(responds(trackedChildClass()));
  EXPECT_FALSE(responds(NSObject::class_()));
  EXPECT_EQ(objc::sendClass<intptr_t>(trackedChildClass(), selector, intptr_t{5}), 105);
  EXPECT_FALSE(class_addMethod(Nil, selector, objc::imp(answer), "q@:q"));
}

TEST_F(ObjectRuntime, AnUnknownClassMethodRaisesInvalidArgument) {
  try {
    objc::sendClass<id>(trackedClass(), sel_registerName("noSuchSelectorQLX"));
    FAIL() << "no exception";
  } catch (NSException* e) {
    EXPECT_EQ(e->name()->utf8(), "NSInvalidArgumentException");
    EXPECT_NE(e->reason()->utf8().find("noSuchSelectorQLX"), std::string::npos);
  }
}

// The frameworks' classes exist once the frameworks are loaded, before anything uses them, with
// the superclasses AppKit gives them.
TEST_F(ObjectRuntime, TheFrameworksClassesAreRegisteredAtLoad) {
  const std::pair<const char*, const char*> classes[] = {
      {"NSString", "NSObject"},       {"NSException", "NSObject"}, {"NSResponder", "NSObject"},
      {"NSWindow", "NSResponder"},    {"NSView", "NSResponder"},   {"NSBitmapImageRep", "NSImageRep"},
      {"NSTrackingArea", "NSObject"}, {"CGImage", "NSObject"},     {"NSCFDictionary", "NSObject"}};
  for (auto [name, superclass] : classes) {
    Class cls = objc_getClass(name);
    ASSERT_NE(cls, Nil) << name;
    EXPECT_STREQ(class_getName(class_getSuperclass(cls)), superclass) << name;
  }
}

// Each framework method is registered with the type encoding of the C++ function that answers
// it, as the compiler's @encode spells the real method's: enumerations as their integer, the
// geometry under its Core Graphics names, a C string as one, a va_list as a pointer, class
// methods on the metaclass.
TEST_F(ObjectRuntime, TheFrameworksMethodsCarryTheTypesOfTheirSignatures) {
  struct Case {
    const char* cls;
    const char* selector;
    bool classMethod;
    const char* types;
  };
  const Case cases[] = {
      {"NSObject", "retainCount", false, "Q@:"},
      {"NSObject", "alloc", true, "@@:"},
      {"NSObject", "isKindOfClass:", false, "C@:#"},
      {"NSString", "characterAtIndex:", false, "S@:Q"},
      {"NSString", "initWithFormat:arguments:", false, "@@:@^v"},
      {"NSString", "stringWithUTF8String:", true, "@@:*"},
      {"NSView", "frame", false, "{CGRect={CGPoint=dd}{CGSize=dd}}@:"},
      {"NSView", "setFrameOrigin:", false, "v@:{CGPoint=dd}"},
      {"NSEvent", "type", false, "Q@:"},
      {"NSColor", "colorWithSRGBRed:green:blue:alpha:", true, "@@:dddd"},
  };
  for (const Case& c : cases) {
    Class cls = objc_getClass(c.cls);
    ASSERT_NE(cls, Nil) << c.cls;
    SEL selector = sel_registerName(c.selector);
    Method method = c.classMethod ? class_getClassMethod(cls, selector) : class_getInstanceMethod(cls, selector);
    ASSERT_NE(method, nullptr) << (c.classMethod ? "+" : "-") << c.cls << " " << c.selector;
    EXPECT_STREQ(method_getTypeEncoding(method), c.types) << c.cls << " " << c.selector;
  }
}

// dealloc runs from the object's own class down to NSObject, which frees it.
TEST_F(ObjectRuntime, DeallocRunsDownTheWholeChain) {
  deallocs = 0;
  NSUInteger live = platform_testing::liveObjectCount();
  NSObject* child = newTracked(trackedChildClass());
  EXPECT_EQ(platform_testing::liveObjectCount(), live + 1);
  child->release();
  EXPECT_EQ(deallocs, 1) << "TrackedChild inherits Tracked's dealloc, which sends the inherited one";
  EXPECT_EQ(platform_testing::liveObjectCount(), live) << "NSObject's dealloc freed it";
}

}  // namespace

namespace {

struct Numbers {
  int values[4] = {1, 2, 3, 4};
};
struct Label {
  char text[8] = "child";
};
constinit const IvarState<Numbers> kParentState("StatefulParent");
constinit const IvarState<Label> kChildState("StatefulChild");

Class statefulChildClass() {
  static const Class parent = kParentState.makeClass(NSObject::class_(), {});
  static const Class child = kChildState.makeClass(parent, {});
  return child;
}

// A class and its subclass each keep their state in a slot of their own, the subclass's behind
// the superclass's and inside the instance.
TEST_F(ObjectRuntime, EachClassOfAChainKeepsItsOwnState) {
  Class child = statefulChildClass();
  Class parent = class_getSuperclass(child);
  ASSERT_NE(child, Nil);
  EXPECT_GE(class_getInstanceSize(child), class_getInstanceSize(parent) + IvarState<Label>::size());
  NSObject* object = newTracked(child);
  kParentState.build(object);
  kChildState.build(object);
  kChildState.of(object).text[0] = 'C';
  EXPECT_EQ(kParentState.of(object).values[3], 4);
  EXPECT_EQ(kParentState.of(object).values[0], 1);
  EXPECT_STREQ(kChildState.of(object).text, "Child");
  kChildState.destroy(object);
  kParentState.destroy(object);
  object->release();
}

}  // namespace
