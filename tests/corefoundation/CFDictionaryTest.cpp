/*
 * Checks the mutable dictionary when it is created without callbacks: keys are compared by
 * address, and neither keys nor values are retained. The first test follows one dictionary through
 * adding, replacing, removing and storing NULL, each step building on the one before. The second
 * uses reference counts to show that ownership stays with the caller. The last shows that passing
 * callbacks raises an exception.
 */
#include <gtest/gtest.h>

#include "platform/corefoundation/CoreFoundation.h"
#include "platform/foundation/NSException.h"
#include "tests/support/PlatformTest.h"

namespace {

using CFDictionaryTest = PlatformTest;

TEST_F(CFDictionaryTest, SetReplaceRemoveAndCount) {
  CFMutableDictionaryRef dictionary = CFDictionaryCreateMutable(kCFAllocatorDefault, 0, nullptr, nullptr);
  // Only the addresses of these variables matter; they serve as four distinct pointers, and their
  // zeros are never read.
  int a = 0, b = 0, x = 0, y = 0;
  EXPECT_EQ(CFDictionaryGetCount(dictionary), 0);
  EXPECT_EQ(CFDictionaryGetValue(dictionary, &a), nullptr);

  CFDictionarySetValue(dictionary, &a, &x);
  CFDictionarySetValue(dictionary, &b, &y);
  EXPECT_EQ(CFDictionaryGetCount(dictionary), 2);
  EXPECT_EQ(CFDictionaryGetValue(dictionary, &a), &x);
  EXPECT_EQ(CFDictionaryGetValue(dictionary, &b), &y);

  CFDictionarySetValue(dictionary, &a, &y);  // replaces, does not add
  EXPECT_EQ(CFDictionaryGetCount(dictionary), 2);
  EXPECT_EQ(CFDictionaryGetValue(dictionary, &a), &y);

  CFDictionaryRemoveValue(dictionary, &a);
  CFDictionaryRemoveValue(dictionary, &a);  // absent: nothing happens
  EXPECT_EQ(CFDictionaryGetCount(dictionary), 1);
  EXPECT_FALSE(CFDictionaryContainsKey(dictionary, &a));
  EXPECT_EQ(CFDictionaryGetValue(dictionary, &b), &y);

  CFDictionarySetValue(dictionary, &a, nullptr);  // a NULL value is an entry, told apart by ContainsKey
  EXPECT_TRUE(CFDictionaryContainsKey(dictionary, &a));
  EXPECT_EQ(CFDictionaryGetValue(dictionary, &a), nullptr);
  CFRelease(dictionary);
}

TEST_F(CFDictionaryTest, KeysAreAddressesAndNothingIsRetained) {
  CFMutableDictionaryRef dictionary = CFDictionaryCreateMutable(kCFAllocatorDefault, 4, nullptr, nullptr);
  NSString* key1 = NSString::stringWithUTF8String("same");
  NSString* key2 = NSString::stringWithUTF8String("same");
  NSObject* value = NSObject::alloc()->init();
  CFDictionarySetValue(dictionary, key1, value);
  EXPECT_EQ(CFDictionaryGetValue(dictionary, key2), nullptr) << "equal text is not the same key";
  EXPECT_EQ(key1->retainCount(), 1u);
  EXPECT_EQ(value->retainCount(), 1u);
  // The count goes from 1 to 2 here, so the first release below only undoes this and the second
  // frees the dictionary.
  CFRetain(dictionary);
  EXPECT_EQ(CFGetRetainCount(dictionary), 2);
  CFRelease(dictionary);
  CFRelease(dictionary);  // freeing the dictionary releases neither keys nor values
  EXPECT_EQ(value->retainCount(), 1u);
  value->release();
}

TEST_F(CFDictionaryTest, CallbacksAreRefusedRatherThanIgnored) {
  // The struct is empty, but its address is not null, and that alone is enough to be refused.
  const CFDictionaryKeyCallBacks keys{};
  try {
    CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &keys, nullptr);
    FAIL() << "no exception";
  } catch (NSException* e) {
    EXPECT_STREQ(e->name()->UTF8String(), "NSInvalidArgumentException");
  }
}

}  // namespace
