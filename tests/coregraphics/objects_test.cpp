// Colour spaces, data providers, contexts and images are runtime objects of their own classes:
// Core Foundation's retain, release, autorelease and count work on them and move the count
// their retainCount answers; their own retain and release take NULL.
#include <gtest/gtest.h>

#include "platform/foundation/NSAutoreleasePool.h"
#include "platform/testing/Counters.h"
#include "tests/coregraphics/CGTestSupport.h"
#include "tests/support/PlatformTest.h"

namespace {

using CoreGraphicsObjects = PlatformTest;

struct Kind {
  const char* className;
  CFTypeRef (*make)();
  CFTypeRef (*retain)(CFTypeRef);
  void (*release)(CFTypeRef);
  // The object and what it alone holds (a context its colour space, an image its colour space
  // and provider).
  NSUInteger freedWithIt;
};

CGColorSpaceRef colorSpace(CFTypeRef o) { return static_cast<CGColorSpaceRef>(const_cast<void*>(o)); }
CGDataProviderRef provider(CFTypeRef o) { return static_cast<CGDataProviderRef>(const_cast<void*>(o)); }
CGContextRef context(CFTypeRef o) { return static_cast<CGContextRef>(const_cast<void*>(o)); }
CGImageRef image(CFTypeRef o) { return static_cast<CGImageRef>(const_cast<void*>(o)); }

const Kind kKinds[] = {
    {"CGColorSpace", [] { return CFTypeRef(CGColorSpaceCreateDeviceRGB()); },
     [](CFTypeRef o) { return CFTypeRef(CGColorSpaceRetain(colorSpace(o))); },
     [](CFTypeRef o) { CGColorSpaceRelease(colorSpace(o)); }, 1},
    {"CGDataProvider", [] { return CFTypeRef(CGDataProviderCreateWithCopyOfData("abcd", 4)); },
     [](CFTypeRef o) { return CFTypeRef(CGDataProviderRetain(provider(o))); },
     [](CFTypeRef o) { CGDataProviderRelease(provider(o)); }, 1},
    {"CGContext", [] { return CFTypeRef(makeContext(2, 2, kCGImageAlphaPremultipliedLast).release()); },
     [](CFTypeRef o) { return CFTypeRef(CGContextRetain(context(o))); },
     [](CFTypeRef o) { CGContextRelease(context(o)); }, 2},
    {"CGImage",
     [] {
       Context c = makeContext(2, 2, kCGImageAlphaPremultipliedLast);
       return CFTypeRef(CGBitmapContextCreateImage(c.get()));
     },
     [](CFTypeRef o) { return CFTypeRef(CGImageRetain(image(o))); }, [](CFTypeRef o) { CGImageRelease(image(o)); }, 3},
};

TEST_F(CoreGraphicsObjects, AreRuntimeObjectsCountedByCoreFoundation) {
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.className);
    CFTypeRef object = kind.make();
    ASSERT_NE(object, nullptr);
    EXPECT_STREQ(object_getClassName(bridged(object)), kind.className);
    EXPECT_TRUE(bridged(object)->isKindOfClass(NSObject::class_()));

    EXPECT_EQ(kind.retain(object), object);
    EXPECT_EQ(CFGetRetainCount(object), 2);
    EXPECT_EQ(bridged(object)->retainCount(), 2u);
    CFRetain(object);
    kind.release(object);
    CFRelease(object);
    EXPECT_EQ(CFGetRetainCount(object), 1);

    EXPECT_EQ(kind.retain(nullptr), nullptr);
    kind.release(nullptr);

    // The pool's reference is the last one: draining it frees the object.
    const NSUInteger live = platform_testing::liveObjectCount();
    NSAutoreleasePool* pool = NSAutoreleasePool::alloc()->init();
    EXPECT_EQ(CFAutorelease(object), object);
    EXPECT_EQ(CFGetRetainCount(object), 1) << "autorelease defers the release";
    pool->release();
    EXPECT_EQ(platform_testing::liveObjectCount(), live - kind.freedWithIt);
  }
}

}  // namespace
