// The real OS runtime's entry points as the shim gives them (platform/objc/apple), called
// directly for what a send through the glue cannot show: what a send to nil leaves in each result
// register and in a struct result's memory, al of a variadic call, and a super send, which does
// not test its receiver.
#include <CoreGraphics/CoreGraphics.h>
#include <objc/message.h>

#include <cstring>
#include <functional>
#include <utility>

#include "platform/objc/NSObjectPrivate.h"
#include "tests/support/PlatformTest.h"

using runtime_class::ClassFunction;
using runtime_class::Function;

// A method that answers rax as it found it on entry.
extern "C" long qlx_answerEntryRax(id, SEL, ...);
asm(R"(
        .text
        .globl qlx_answerEntryRax
        .hidden qlx_answerEntryRax
        .type qlx_answerEntryRax, @function
qlx_answerEntryRax:
        ret
        .size qlx_answerEntryRax, . - qlx_answerEntryRax
)");

namespace {

id receiverSeen = nil;
long recordReceiver(id self, SEL) {
  receiverSeen = self;
  return 5;
}

// Every register a send passes arguments in: four integers after self and _cmd (three after a
// struct result's address) and eight doubles.
struct RegisterArguments {
  long integers[4];
  double doubles[8];
  bool operator==(const RegisterArguments&) const = default;
};
constexpr RegisterArguments kSent = {{11, -12, 13, -14}, {0.5, 1.5, -2.5, 3.5, -4.5, 5.5, -6.5, 7.5}};
RegisterArguments arrived;
constexpr CGRect kFrame = {{1, 2}, {3, 4}};

long takeRegisters(id, SEL, long i0, long i1, long i2, long i3, double d0, double d1, double d2, double d3, double d4,
                   double d5, double d6, double d7) {
  arrived = {{i0, i1, i2, i3}, {d0, d1, d2, d3, d4, d5, d6, d7}};
  return 1;
}
CGRect takeRegistersForFrame(id, SEL, long i1, long i2, long i3, double d0, double d1, double d2, double d3, double d4,
                             double d5, double d6, double d7) {
  arrived = {{kSent.integers[0], i1, i2, i3}, {d0, d1, d2, d3, d4, d5, d6, d7}};
  return kFrame;
}

// Fills every register a function may change without saving it, arguments and results included.
void stirScratchRegisters() {
  asm volatile(
      "movabs $0x5a5a5a5a5a5a5a5a, %%rax\n\t"
      "mov %%rax, %%rdi\n\tmov %%rax, %%rsi\n\tmov %%rax, %%rdx\n\tmov %%rax, %%rcx\n\t"
      "mov %%rax, %%r8\n\tmov %%rax, %%r9\n\tmov %%rax, %%r10\n\tmov %%rax, %%r11\n\t"
      "movq %%rax, %%xmm0\n\tpunpcklqdq %%xmm0, %%xmm0\n\t"
      "movaps %%xmm0, %%xmm1\n\tmovaps %%xmm0, %%xmm2\n\tmovaps %%xmm0, %%xmm3\n\tmovaps %%xmm0, %%xmm4\n\t"
      "movaps %%xmm0, %%xmm5\n\tmovaps %%xmm0, %%xmm6\n\tmovaps %%xmm0, %%xmm7\n\tmovaps %%xmm0, %%xmm8\n\t"
      "movaps %%xmm0, %%xmm9\n\tmovaps %%xmm0, %%xmm10\n\tmovaps %%xmm0, %%xmm11\n\tmovaps %%xmm0, %%xmm12\n\t"
      "movaps %%xmm0, %%xmm13\n\tmovaps %%xmm0, %%xmm14\n\tmovaps %%xmm0, %%xmm15"
      :
      :
      : "rax", "rdi", "rsi", "rdx", "rcx", "r8", "r9", "r10", "r11", "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5",
        "xmm6", "xmm7", "xmm8", "xmm9", "xmm10", "xmm11", "xmm12", "xmm13", "xmm14", "xmm15");
}

// The methods that take every register, added on the first send of their selector, during the
// lookup, by a resolver that leaves no scratch register as it found it.
const runtime_class::Method kResolved[] = {
    Function<&takeRegisters>("takeRegisters"), Function<&takeRegistersForFrame>("takeRegistersForFrame"),
    Function<&takeRegisters>("superTakeRegisters"), Function<&takeRegistersForFrame>("superTakeRegistersForFrame")};
BOOL resolveInstanceMethod(id cls, SEL, SEL selector) {
  for (const runtime_class::Method& method : kResolved) {
    if (std::strcmp(sel_getName(selector), method.selector) != 0) continue;
    class_addMethod(reinterpret_cast<Class>(cls), selector, method.implementation, method.types);
    stirScratchRegisters();
    return YES;
  }
  return NO;
}

Class probeClass() {
  static const Class cls = runtime_class::MakeClass(
      NSObject::class_(), "EntryPointProbe",
      {runtime_class::Method{"answerEntryRax", objc::imp(&qlx_answerEntryRax), "q@:"},
       Function<&recordReceiver>("recordReceiver"), ClassFunction<&resolveInstanceMethod>("resolveInstanceMethod:")});
  return cls;
}

template <class F>
F entry(void (*function)()) {
  return reinterpret_cast<F>(function);
}

class EntryPoints : public PlatformTest {};

// Before each send, rdx holds an integer argument, xmm0 and xmm1 two doubles, and al the count of
// vector registers of the variadic call: a register the entry does not clear answers them.
TEST_F(EntryPoints, ASendToNilClearsEveryResultRegister) {
  struct Integers {
    long rax, rdx;
  };
  struct Doubles {
    double xmm0, xmm1;
  };
  SEL selector = OBJC_SEL("count");
  Integers integers = entry<Integers (*)(id, SEL, long, ...)>(&objc_msgSend)(nil, selector, 7L, 1.5, 2.5);
  EXPECT_EQ(integers.rax, 0);
  EXPECT_EQ(integers.rdx, 0);
  Doubles doubles = entry<Doubles (*)(id, SEL, long, ...)>(&objc_msgSend)(nil, selector, 7L, 1.5, 2.5);
  EXPECT_EQ(doubles.xmm0, 0.0);
  EXPECT_EQ(doubles.xmm1, 0.0);
  // _fpret answers on the x87 stack, where the caller pops what it pushed.
  EXPECT_EQ(entry<long double (*)(id, SEL)>(&objc_msgSend_fpret)(nil, selector), 0.0L);
}

// The result's address comes first, before the receiver.
TEST_F(EntryPoints, AStructSendToNilLeavesTheResultMemoryAsItWas) {
  CGRect kept = {{1.5, 2.5}, {3.5, 4.5}};
  auto send = entry<CGRect* (*)(CGRect*, id, SEL)>(&objc_msgSend_stret);
  EXPECT_EQ(send(&kept, nil, OBJC_SEL("frame")), &kept) << "the result's address comes back in rax";
  EXPECT_EQ(kept.origin.x, 1.5);
  EXPECT_EQ(kept.origin.y, 2.5);
  EXPECT_EQ(kept.size.width, 3.5);
  EXPECT_EQ(kept.size.height, 4.5);
}

TEST_F(EntryPoints, AVariadicMethodGetsTheVectorRegisterCountItsCallerSet) {
  NSObject* probe = static_cast<NSObject*>(objc::sendClass<id>(probeClass(), OBJC_SEL("alloc")))->init();
  SEL selector = OBJC_SEL("answerEntryRax");
  auto send = entry<long (*)(id, SEL, ...)>(&objc_msgSend);
  EXPECT_EQ(send(probe, selector, 1.0, 2.0, 3.0) & 0xff, 3);
  EXPECT_EQ(send(probe, selector, 1.0) & 0xff, 1);
  objc_super super{probe, probeClass()};
  EXPECT_EQ(entry<long (*)(objc_super*, SEL, ...)>(&objc_msgSendSuper)(&super, selector, 1.0, 2.0) & 0xff, 2);
  probe->release();
}

// Each entry point, on the first send of a selector whose method is resolved during the lookup.
TEST_F(EntryPoints, EveryArgumentRegisterSurvivesALookupThatChangesThemAll) {
  NSObject* probe = static_cast<NSObject*>(objc::sendClass<id>(probeClass(), OBJC_SEL("alloc")))->init();
  objc_super super{probe, probeClass()};
  const long* i = kSent.integers;
  const double* d = kSent.doubles;
  using Plain =
      long (*)(id, SEL, long, long, long, long, double, double, double, double, double, double, double, double);
  using Stret = CGRect (*)(id, SEL, long, long, long, double, double, double, double, double, double, double, double);
  using Super = long (*)(objc_super*, SEL, long, long, long, long, double, double, double, double, double, double,
                         double, double);
  using SuperStret =
      CGRect (*)(objc_super*, SEL, long, long, long, double, double, double, double, double, double, double, double);
  auto isFrame = [](CGRect r) { return std::memcmp(&r, &kFrame, sizeof r) == 0; };
  const std::pair<const char*, std::function<bool()>> sends[] = {
      {"objc_msgSend",
       [&] {
         return entry<Plain>(&objc_msgSend)(probe, sel_registerName("takeRegisters"), i[0], i[1], i[2], i[3], d[0],
                                            d[1], d[2], d[3], d[4], d[5], d[6], d[7]) == 1;
       }},
      {"objc_msgSend_stret",
       [&] {
         return isFrame(entry<Stret>(&objc_msgSend_stret)(probe, sel_registerName("takeRegistersForFrame"), i[1], i[2],
                                                          i[3], d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7]));
       }},
      {"objc_msgSendSuper",
       [&] {
         return entry<Super>(&objc_msgSendSuper)(&super, sel_registerName("superTakeRegisters"), i[0], i[1], i[2], i[3],
                                                 d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7]) == 1;
       }},
      {"objc_msgSendSuper_stret", [&] {
         return isFrame(
             entry<SuperStret>(&objc_msgSendSuper_stret)(&super, sel_registerName("superTakeRegistersForFrame"), i[1],
                                                         i[2], i[3], d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7]));
       }}};
  for (const auto& [path, sendAndCheckTheResult] : sends) {
    arrived = {};
    EXPECT_TRUE(sendAndCheckTheResult()) << path << ": the result";
    EXPECT_TRUE(arrived == kSent) << path << ": the arguments";
  }
  probe->release();
}

// As on the real OS, the super entry runs the method for a nil receiver, so the glue is the one
// that answers zero for it.
TEST_F(EntryPoints, ASuperSendToNilRunsTheMethodWithSelfNil) {
  objc_super super{nil, probeClass()};
  receiverSeen = reinterpret_cast<id>(probeClass());
  EXPECT_EQ(entry<long (*)(objc_super*, SEL)>(&objc_msgSendSuper)(&super, OBJC_SEL("recordReceiver")), 5);
  EXPECT_EQ(receiverSeen, nil);
}

}  // namespace
