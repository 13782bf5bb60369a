// The hidden shared property "Debugging" as the program uses it.
#include "tests/support/HostTest.h"

namespace {

using simhost::Value;

class Debugging : public HostTest {};

TEST_F(Debugging, IsOffAtLoadAndLogsNothing) {
  EXPECT_FALSE(host().getShared("OverlayQLX", "Debugging").boolean());
  Value overlay = host().newInstance("OverlayQLX");
  EXPECT_TRUE(log().empty());
}

TEST_F(Debugging, TurningItOnLogsOneLineAndNothingElseDoes) {
  setDebugging(true);
  EXPECT_TRUE(host().getShared("OverlayQLX", "Debugging").boolean());
  ASSERT_EQ(log(), std::vector<std::string>{"QLX Debug: QLX debug logging enabled."});
  setDebugging(true);
  setDebugging(false);
  EXPECT_FALSE(host().getShared("OverlayQLX", "Debugging").boolean());
  EXPECT_EQ(log().size(), 1u);
  setDebugging(true);
  EXPECT_EQ(log().size(), 2u) << "off then on again announces itself again";
}

// A host may pass any non-zero byte for true; the switch stores 1 and reads back true.
TEST_F(Debugging, AnyNonZeroByteTurnsItOnAsOne) {
  for (int8_t byte : {int8_t{2}, int8_t{-1}}) {
    SCOPED_TRACE(int(byte));
    host().setShared("OverlayQLX", "Debugging", Value::BoolByte(byte));
    EXPECT_EQ(host().getShared("OverlayQLX", "Debugging").booleanByte(), 1);
    setDebugging(false);
    EXPECT_EQ(host().getShared("OverlayQLX", "Debugging").booleanByte(), 0);
  }
}

}  // namespace
