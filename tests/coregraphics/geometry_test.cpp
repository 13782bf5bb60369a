// Rectangle and transform arithmetic that the drawing code and AppKit rely on.
#include <gtest/gtest.h>

#include "platform/coregraphics/CoreGraphics.h"

namespace {

TEST(Geometry, RectanglesStandardiseIntersectAndUnite) {
  // A width of -4 from x = 10 covers 6 to 10 and a height of -6 from y = 10 covers 4 to 10. The
  // edge getters must give these values for the unstandardised rectangle too.
  const CGRect negative = CGRectMake(10, 10, -4, -6);
  EXPECT_TRUE(CGRectEqualToRect(CGRectStandardize(negative), CGRectMake(6, 4, 4, 6)));
  EXPECT_EQ(CGRectGetMaxX(negative), 10);
  EXPECT_EQ(CGRectGetMinY(negative), 4);
  EXPECT_TRUE(CGRectEqualToRect(CGRectIntersection(CGRectMake(0, 0, 10, 10), CGRectMake(5, -5, 10, 10)),
                                CGRectMake(5, 0, 5, 5)));
  // Rectangles that don't meet give the null rectangle, which a union then ignores.
  EXPECT_TRUE(CGRectIsNull(CGRectIntersection(CGRectMake(0, 0, 1, 1), CGRectMake(2, 2, 1, 1))));
  EXPECT_TRUE(CGRectIsEmpty(CGRectNull));
  EXPECT_TRUE(CGRectEqualToRect(CGRectUnion(CGRectNull, CGRectMake(1, 2, 3, 4)), CGRectMake(1, 2, 3, 4)));
  EXPECT_TRUE(CGRectEqualToRect(CGRectUnion(CGRectMake(0, 0, 1, 1), CGRectMake(2, 3, 1, 1)), CGRectMake(0, 0, 3, 4)));
  // Edges move outwards: x from 0.5..1.5 to 0..2, y from -0.5..0.5 to -1..1.
  EXPECT_TRUE(CGRectEqualToRect(CGRectIntegral(CGRectMake(0.5, -0.5, 1, 1)), CGRectMake(0, -1, 2, 2)));
  // The minimum edges belong to the rectangle, the maximum edges don't.
  EXPECT_TRUE(CGRectContainsPoint(CGRectMake(0, 0, 2, 2), CGPointMake(0, 1.5)));
  EXPECT_FALSE(CGRectContainsPoint(CGRectMake(0, 0, 2, 2), CGPointMake(2, 1)));
}

TEST(Geometry, TransformsConcatenateInOrderAndInvert) {
  // Scale first, then translate: (1, 1) -> (2, 3) -> (12, 3).
  const CGAffineTransform t =
      CGAffineTransformConcat(CGAffineTransformMakeScale(2, 3), CGAffineTransformMakeTranslation(10, 0));
  const CGPoint p = CGPointApplyAffineTransform(CGPointMake(1, 1), t);
  EXPECT_EQ(p.x, 12);
  EXPECT_EQ(p.y, 3);
  // Undoing runs backwards: (12, 3) -> (2, 3) -> (1, 1).
  const CGPoint back = CGPointApplyAffineTransform(p, CGAffineTransformInvert(t));
  EXPECT_DOUBLE_EQ(back.x, 1);
  EXPECT_DOUBLE_EQ(back.y, 1);
  // This matrix maps (x, y) to (-y, x), so the unit square lands on x -1..0, y 0..1.
  EXPECT_TRUE(
      CGRectEqualToRect(CGRectApplyAffineTransform(CGRectMake(0, 0, 1, 1), CGAffineTransformMake(0, 1, -1, 0, 0, 0)),
                        CGRectMake(-1, 0, 1, 1)));
}

}  // namespace
