// Wrapper objects of the sibling plugins: the instances dictionary, NewNSObjectQLX's walk over
// the class chain, the wrappers of fixed classes and reading a wrapper back, with the siblings
// loaded in full, in part, later or not at all.
#include "hostapi/Wrappers.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "cocoa/OverlayNSWindow.h"
#include "hostapi/Errors.h"
#include "hostapi/Globals.h"
#include "platform/coregraphics/CoreGraphics.h"
#include "platform/objc/NSObjectPrivate.h"
#include "simhost/HostObject.h"
#include "simhost/siblings/Siblings.h"
#include "tests/strings/FrameFixture.h"

using runtime_class::Function;

namespace {

using simhost::SiblingPlugins;
using simhost::Value;

// A Cocoa object that answers `class` (and isKindOfClass:) with any class, so that a test can
// give it the class chain it needs (a real AppKit class name, or one of 200 characters).
std::map<id, Class>& specimenClasses() {
  static std::map<id, Class> classes;
  return classes;
}
Class specimenClass(id self, SEL) { return specimenClasses()[self]; }
// Replaced together with class, because NSObject's own test would start from the specimen's real
// class. The walk follows the superclasses up to nil: a specimen of OverlayNSWindow asked about
// NSWindow says YES at the second step.
BOOL specimenIsKindOf(id self, SEL, Class cls) {
  for (Class c = specimenClasses()[self]; c; c = class_getSuperclass(c)) {
    if (c == cls) return YES;
  }
  return NO;
}
void specimenDealloc(id self, SEL) {
  // Takes the entry away before the memory goes, so that a later object at the same address does
  // not find an old class. The super call comes last, as self is gone after it.
  specimenClasses().erase(self);
  objc::sendSuper<void>(NSObject::class_(), self, OBJC_SEL("dealloc"));
}

struct Specimen {
  static NSObject* make(Class cls) {
    // Made on the first call and kept, since a runtime class name can be registered once only.
    static const Class specimen =
        runtime_class::MakeClass(NSObject::class_(), "SpecimenQLXTest",
                                 {Function<&specimenClass>("class"), Function<&specimenIsKindOf>("isKindOfClass:"),
                                  Function<&specimenDealloc>("dealloc")});
    auto* object = static_cast<NSObject*>(objc::sendClass<id>(specimen, OBJC_SEL("alloc")))->init();
    // Entered after init, when the final object is known. The caller owns the object and has to
    // release it.
    specimenClasses()[object] = cls;
    return object;
  }
};

// OverlayNSWindow -> NSWindow -> NSResponder -> NSObject, as AppKit and the plugin name them.
Class windowClass() { return OverlayNSWindow::class_(); }

// A class of the given name under NSObject, made with the runtime API.
Class newClass(const std::string& name) { return runtime_class::MakeClass(NSObject::class_(), name.c_str(), {}); }

Class classNamed(const char* name) { return objc_getClass(name); }

// With dictionary = false the classes are loaded without the shared dictionary, the case in which
// no wrapper can be found again.
SiblingPlugins withClasses(std::vector<std::string> classes, bool dictionary = true) {
  SiblingPlugins s;
  s.classes = std::move(classes);
  s.instancesDictionary = dictionary;
  return s;
}

std::string hostClassOf(REALobject o) { return o ? simhost::classOf(o)->name : "(nil)"; }

class WithAllSiblings : public SiblingsLoadedFrameTest {
 protected:
  void SetUp() override {
    SiblingsLoadedFrameTest::SetUp();
    if (IsSkipped()) return;
    // CocoaInit picks up the shared dictionary, so it has to run after the siblings are loaded;
    // the tests of this class rely on instances being set.
    CocoaInit();
    ASSERT_NE(instances, nullptr);
  }
};

TEST_F(WithAllSiblings, TheSameObjectGetsTheSameWrapperWithOneMoreReference) {
  NSObject* window = Specimen::make(windowClass());
  // NewNSObjectQLX hands its caller a reference, and adoptObject takes it over without adding one.
  // That is why two calls give a count of exactly 2 below.
  Value first = Value::adoptObject(NewNSObjectQLX(window, nullptr));
  ASSERT_FALSE(first.isNil());
  EXPECT_EQ(hostClassOf(first.object()), "OverlayNSWindowQLX") << "the object's own class comes first";
  EXPECT_EQ(simhost::wrappedObject(first.object()), window);
  EXPECT_EQ(window->retainCount(), 2u) << "the wrapper owns one reference";
  EXPECT_EQ(FindInstance(window), first.object());

  // The registered OverlayNSWindowQLX also passes as the required NSWindowQLX, so the lookup
  // returns it instead of making another.
  Value second = Value::adoptObject(NewNSObjectQLX(window, classNamed("NSWindow")));
  EXPECT_EQ(second.object(), first.object());
  EXPECT_EQ(simhost::objectRefCount(first.object()), 2);
  // The wrapper gained a reference, not the Cocoa object: 1 from the test and 1 from the wrapper.
  EXPECT_EQ(window->retainCount(), 2u);

  first = Value();
  second = Value();
  EXPECT_EQ(FindInstance(window), nullptr) << "the freed wrapper left the dictionary";
  EXPECT_EQ(window->retainCount(), 1u) << "and released its object";
  window->release();
}

TEST_F(WithAllSiblings, AWrapperOfTheWrongClassIsReplaced) {
  NSObject* window = Specimen::make(windowClass());
  // Registered as a plain NSObjectQLX, as another plugin might have done.
  Value generic = host().newInstance("NSObjectQLX");
  simhost::siblingRegisterInstance(window, generic.object());
  startDebugLog();
  // The lookup finds the generic wrapper, but NSObjectQLX is not an NSWindowQLX, so it is refused
  // and the class walk makes a new one. The debug lines checked below show the refusal: the
  // required name is the class name plus QLX, and the class test gives 0.
  Value wrapper = Value::adoptObject(NewNSObjectQLX(window, classNamed("NSWindow")));
  EXPECT_NE(wrapper.object(), generic.object());
  EXPECT_EQ(hostClassOf(wrapper.object()), "OverlayNSWindowQLX");
  EXPECT_EQ(FindInstance(window), wrapper.object()) << "the new wrapper replaced the entry";
  const std::vector<std::string> lines = debugLines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "QLX Debug: RequiredClassName NSWindowQLX"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "QLX Debug: REALObjectIsA 0"), lines.end());
  wrapper = Value();
  window->release();
}

TEST_F(WithAllSiblings, ObjectsNotOfTheRequiredClassGetNoWrapper) {
  NSObject* plain = Specimen::make(NSObject::class_());
  const int64_t objectsBefore = simhost::liveObjectCount();
  EXPECT_EQ(NewNSObjectQLX(plain, windowClass()), nullptr);
  EXPECT_EQ(NewNSObjectQLX(nullptr, windowClass()), nullptr);
  EXPECT_EQ(NewNSObjectQLX(nullptr, nullptr), nullptr);
  EXPECT_EQ(simhost::liveObjectCount(), objectsBefore);
  plain->release();
}

TEST_F(WithAllSiblings, UnregisterLeavesAnotherWrappersEntry) {
  NSObject* object = NSObject::alloc()->init();
  Value mine = host().newInstance("NSObjectQLX");
  Value other = host().newInstance("NSObjectQLX");
  RegisterInstance(mine.object(), object);
  startDebugLog();
  // The entry is removed only if it holds the wrapper that is named. A wrapper that was replaced
  // can thus be freed without taking its successor out of the dictionary.
  UnregisterInstance(object, other.object());
  EXPECT_EQ(FindInstance(object), mine.object());
  UnregisterInstance(object, mine.object());
  EXPECT_EQ(FindInstance(object), nullptr);
  char line[64];
  std::snprintf(line, sizeof line, "QLX Debug: UnregisterInstance %p", static_cast<void*>(object));
  EXPECT_EQ(std::count(log().begin(), log().end(), std::string(line)), 2)
      << "the line is written whether or not an entry went";
  object->release();
}

// A fixed-class wrapper: the object with a reference of its kind, the tag for Core Graphics
// kinds, and the dictionary entry for the classes that are found again.
TEST_F(WithAllSiblings, FixedClassWrappersHoldTheirObjectTheWayTheirKindNeeds) {
  // A plain NSObject is enough here: the wrapper class is chosen by the caller, not read from the
  // object.
  NSObject* image = NSObject::alloc()->init();
  Value nsImage = Value::adoptObject(NewFixedWrapper(WrapperClass::kNSImage, image));
  ASSERT_FALSE(nsImage.isNil());
  EXPECT_EQ(hostClassOf(nsImage.object()), "NSImageQLX");
  EXPECT_EQ(image->retainCount(), 2u);
  EXPECT_EQ(simhost::wrapperKindTag(nsImage.object()), 0u);
  Value again = Value::adoptObject(NewFixedWrapper(WrapperClass::kNSImage, image));
  EXPECT_EQ(again.object(), nsImage.object()) << "NSImageQLX is found again";
  EXPECT_EQ(ReadFixedWrapper(nsImage.object(), WrapperClass::kNSImage), image);
  EXPECT_EQ(ReadFixedWrapper(nsImage.object(), WrapperClass::kCGImage), nullptr) << "not a CGImageQLX";

  CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
  // A row of 2 pixels at 4 bytes each takes the 8 bytes given.
  CGContextRef context = CGBitmapContextCreate(nullptr, 2, 2, 8, 8, space, kCGImageAlphaPremultipliedLast);
  CGColorSpaceRelease(space);
  ASSERT_NE(context, nullptr);
  CGImageRef cg = CGBitmapContextCreateImage(context);
  Value first = Value::adoptObject(NewFixedWrapper(WrapperClass::kCGImage, cg));
  Value second = Value::adoptObject(NewFixedWrapper(WrapperClass::kCGImage, cg));
  EXPECT_NE(first.object(), second.object()) << "CGImageQLX is never found again";
  EXPECT_EQ(simhost::wrapperKindTag(first.object()), kQLXCFKindTag);
  // 1 from the test and 1 from each of the two wrappers.
  EXPECT_EQ(CFGetRetainCount(cg), 3);
  EXPECT_EQ(ReadFixedWrapper(second.object(), WrapperClass::kCGImage), cg);
  Value contextWrapper = Value::adoptObject(NewFixedWrapper(WrapperClass::kCGContext, context));
  EXPECT_EQ(simhost::wrapperKindTag(contextWrapper.object()), kQLXCFKindTag);
  EXPECT_EQ(CFGetRetainCount(context), 2);

  // Each assignment drops a reference. nsImage and again share one wrapper, so both must go before
  // that wrapper is freed and releases the image.
  nsImage = again = first = second = contextWrapper = Value();
  EXPECT_EQ(image->retainCount(), 1u);
  EXPECT_EQ(CFGetRetainCount(cg), 1) << "the wrappers released with CGImageRelease";
  EXPECT_EQ(CFGetRetainCount(context), 1);
  image->release();
  CGImageRelease(cg);
  CGContextRelease(context);
}

TEST_F(WithAllSiblings, OnlyObjectsOfTheWrapperClassAreRead) {
  Value notAWrapper = host().newInstance("Object");
  EXPECT_EQ(ReadFixedWrapper(notAWrapper.object(), WrapperClass::kNSMenu), nullptr);
  EXPECT_EQ(ReadFixedWrapper(nullptr, WrapperClass::kNSMenu), nullptr);
  NSObject* menu = NSObject::alloc()->init();
  Value wrapper = host().newInstance("NSMenuQLX");
  // The wrapper releases what it holds when it is freed, so it is given a reference of its own;
  // handing over the test's would free the menu too early.
  SetWrappedObject(wrapper.object(), objc_retain(menu));
  EXPECT_EQ(ReadFixedWrapper(wrapper.object(), WrapperClass::kNSMenu), menu);
  EXPECT_EQ(ReadFixedWrapper(wrapper.object(), WrapperClass::kNSImage), nullptr);
  wrapper = Value();
  EXPECT_EQ(menu->retainCount(), 1u) << "NSMenuQLX released what it held";
  menu->release();
}

TEST_F(WithAllSiblings, WithoutTheClassTestTheWordIsNotRead) {
  // Without RuntimeObjectIsa the class of an object cannot be checked. Reading then answers null
  // even for the right class, since the same word in an object of another class need not be a
  // pointer.
  entries().leaveOut("RuntimeObjectIsa");
  NSObject* menu = NSObject::alloc()->init();
  Value wrapper = host().newInstance("NSMenuQLX");
  SetWrappedObject(wrapper.object(), objc_retain(menu));
  EXPECT_EQ(ReadFixedWrapper(wrapper.object(), WrapperClass::kNSMenu), nullptr);
  wrapper = Value();
  menu->release();
}

// Without the lock entry a found wrapper cannot be handed on with a reference of its own, so
// a new one is made instead of handing out the registered one unowned.
TEST_F(WithAllSiblings, WithoutTheLockEntryAFoundWrapperIsNotHandedOut) {
  entries().leaveOut("REALLockObject");
  NSObject* image = NSObject::alloc()->init();
  Value first = Value::adoptObject(NewFixedWrapper(WrapperClass::kNSImage, image));
  Value second = Value::adoptObject(NewFixedWrapper(WrapperClass::kNSImage, image));
  EXPECT_NE(first.object(), second.object());
  // The lookup left the first wrapper's count at 1, so the test's reference is the only one and
  // the second wrapper is independent.
  EXPECT_EQ(simhost::objectRefCount(first.object()), 1);
  first = second = Value();
  image->release();
}

// --- The class-name walk ------------------------------------------------------------------

class WalkTest : public FrameTest {};

TEST_F(WalkTest, StopsAtTheFirstClassTheHostKnows) {
  // Neither OverlayNSWindowQLX nor NSWindowQLX is loaded, so the walk passes two names before it
  // reaches NSResponderQLX; NSObjectQLX further up is known too but not tried.
  simhost::loadSiblings(withClasses({"NSResponderQLX", "NSObjectQLX"}));
  CocoaInit();
  startDebugLog();
  NSObject* window = Specimen::make(windowClass());
  Value wrapper = Value::adoptObject(NewNSObjectQLX(window, nullptr));
  EXPECT_EQ(hostClassOf(wrapper.object()), "NSResponderQLX");
  std::vector<std::string> tried;
  for (const std::string& line : debugLines()) {
    // "QLX Debug: try class " is 21 characters long, so substr(21) leaves the class name.
    if (line.rfind("QLX Debug: try class ", 0) == 0) tried.push_back(line.substr(21));
  }
  EXPECT_EQ(tried, (std::vector<std::string>{"OverlayNSWindowQLX", "NSWindowQLX", "NSResponderQLX"}));
  wrapper = Value();
  window->release();
}

TEST_F(WalkTest, TheRequiredClassWalkAlsoStartsAtTheObjectsOwnClass) {
  // Both window classes are loaded, so the result tells where the walk began.
  simhost::loadSiblings(withClasses({"NSWindowQLX", "OverlayNSWindowQLX", "NSObjectQLX"}));
  CocoaInit();
  startDebugLog();
  NSObject* window = Specimen::make(windowClass());
  Value wrapper = Value::adoptObject(NewNSObjectQLX(window, classNamed("NSWindow")));
  EXPECT_EQ(hostClassOf(wrapper.object()), "OverlayNSWindowQLX");
  std::vector<std::string> tried;
  for (const std::string& line : debugLines()) {
    // The prefix has to stand at the start, so the RequiredClassName line is not collected.
    if (line.rfind("QLX Debug: ClassName ", 0) == 0) tried.push_back(line.substr(21));
  }
  EXPECT_EQ(tried, std::vector<std::string>{"OverlayNSWindowQLX"}) << "not NSWindowQLX, the required class's";
  wrapper = Value();
  window->release();
}

TEST_F(WalkTest, LongClassNamesAreCutTo198Characters) {
  const std::string longName(200, 'L');
  Class longClass = newClass(longName);
  // 200 letters and the 3 of QLX make 203 characters; the first 198 are all L, so the suffix is
  // lost completely.
  const std::string cut = (longName + "QLX").substr(0, 198);
  simhost::addSiblingWrapperClass(cut, "NSObjectQLX");
  simhost::loadSiblings(withClasses({cut}));
  CocoaInit();
  NSObject* object = Specimen::make(longClass);
  Value wrapper = Value::adoptObject(NewNSObjectQLX(object, nullptr));
  EXPECT_EQ(hostClassOf(wrapper.object()), cut);
  wrapper = Value();

  // Without a class of the cut name the walk goes on to the superclass.
  const std::string otherName(196, 'M');
  // 196 letters and QLX make 199 characters, one more than fits, so the name tried ends in QL.
  NSObject* other = Specimen::make(newClass(otherName));
  simhost::loadSiblings(withClasses({"NSObjectQLX"}));
  wrapper = Value::adoptObject(NewNSObjectQLX(other, nullptr));
  EXPECT_EQ(hostClassOf(wrapper.object()), "NSObjectQLX");
  wrapper = Value();
  object->release();
  other->release();
}

TEST_F(WalkTest, NoKnownClassGivesNil) {
  NSObject* window = Specimen::make(windowClass());
  const int64_t objectsBefore = simhost::liveObjectCount();
  // Asked once without and once with a required class, as the two go through walks with different
  // debug lines.
  EXPECT_EQ(NewNSObjectQLX(window, nullptr), nullptr) << "no sibling loaded";
  EXPECT_EQ(NewNSObjectQLX(window, classNamed("NSWindow")), nullptr);
  EXPECT_EQ(simhost::liveObjectCount(), objectsBefore);
  EXPECT_EQ(window->retainCount(), 1u);
  window->release();
}

TEST_F(WalkTest, NoInstanceEntryGivesNil) {
  // Here NSObjectQLX is known, but no instance can be made of it. That is another way to fail than
  // an unknown class, and it has to end the same way, without a leaked reference.
  entries().leaveOut("PluginNewInstance");
  simhost::loadSiblings(withClasses({"NSObjectQLX"}));
  NSObject* window = Specimen::make(windowClass());
  EXPECT_EQ(NewNSObjectQLX(window, nullptr), nullptr);
  EXPECT_EQ(NewNSObjectQLX(window, classNamed("NSWindow")), nullptr);
  EXPECT_EQ(window->retainCount(), 1u);
  window->release();
}

// --- Without the dictionary ---------------------------------------------------------------

TEST_F(WalkTest, WithoutTheDictionaryEveryRequestMakesAFreshWrapper) {
  simhost::loadSiblings(withClasses({"NSImageQLX", "NSObjectQLX"}, false));
  // Started before CocoaInit, whose own line about the dictionary belongs to the count below.
  startDebugLog();
  CocoaInit();
  EXPECT_EQ(instances, nullptr);
  NSObject* image = NSObject::alloc()->init();
  Value first = Value::adoptObject(NewFixedWrapper(WrapperClass::kNSImage, image));
  Value second = Value::adoptObject(NewFixedWrapper(WrapperClass::kNSImage, image));
  ASSERT_FALSE(first.isNil());
  EXPECT_NE(first.object(), second.object());
  const std::vector<std::string> lines = debugLines();
  // One line per wrapper: without a dictionary neither request finds an entry, and both go on to
  // make an object.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "QLX Debug: InitInstances was not called!?"), 2);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "QLX Debug: GetInstancesDictionaryQLX is missing!"), 3)
      << "once by CocoaInit, once per registration";
  first = second = Value();
  image->release();
}

// A sibling loaded after CocoaInit is never prepared, but its dictionary is found by the next
// registration.
TEST_F(WalkTest, ASiblingLoadedLaterIsFoundByRegisterInstance) {
  startDebugLog();
  CocoaInit();
  EXPECT_EQ(instances, nullptr);
  simhost::loadSiblings(SiblingPlugins::everything());
  // The second call changes nothing: the siblings were loaded after the first one, and preparation
  // is not repeated.
  CocoaInit();
  EXPECT_EQ(simhost::prepareNSExceptionCalls(), 0);
  EXPECT_EQ(instances, nullptr);
  NSObject* event = NSObject::alloc()->init();
  // Registering the new wrapper fetches the dictionary that is there by now. The check below
  // compares pointers, so it is the siblings' own and not a copy.
  Value wrapper = Value::adoptObject(NewFixedWrapper(WrapperClass::kNSEvent, event));
  EXPECT_EQ(instances, simhost::siblingInstancesDictionary());
  EXPECT_EQ(FindInstance(event), wrapper.object());
  wrapper = Value();
  event->release();
}

}  // namespace
