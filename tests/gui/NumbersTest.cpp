// Rounding and the decimal separator at the GUI edge.
#include "GuiTestSupport.h"
#include "gui/NumberText.h"
#include "gui/Rounding.h"

using namespace gui;

TEST(Numbers, RoundingGoesHalfToEven) {
  // Ties go to the even neighbour, so 1.5 and 2.5 both give 2, while 2.51 is no tie and gives 3.
  const struct { double in, out; } whole[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {13.5, 14}, {-2.5, -2}, {2.51, 3}};
  for (const auto& c : whole) EXPECT_EQ(roundHalfEven(c.in), c.out) << c.in;
  EXPECT_DOUBLE_EQ(roundHalfEven(6.25, 1), 6.2);
  // 6.35 has no exact binary value, yet it must still count as a tie and go to the even digit,
  // 6.4.
  EXPECT_DOUBLE_EQ(roundHalfEven(6.35, 1), 6.4);
  EXPECT_DOUBLE_EQ(roundHalfEven(31.0 / 3, 1), 10.3);
  EXPECT_DOUBLE_EQ(roundHalfEven(255 * 100.0 / 257, 1), 99.2);
  EXPECT_EQ(fix(-2.7), -2);
  EXPECT_EQ(floorInt(-2.2), -3);
  EXPECT_EQ(intDiv(7.5, 2), 4);  // 8 \ 2
  // The quotient -3.5 is cut toward zero, not floored to -4.
  EXPECT_EQ(intDiv(-7, 2), -3);
  EXPECT_EQ(intDiv(5, 0.4), 0);  // a zero divisor gives 0, not an error
}

TEST(Numbers, NumbersShowWithTheLocaleSeparatorAndNoTrailingZeros) {
  EXPECT_EQ(numberToText(1.5, ","), "1,5");
  EXPECT_EQ(numberToText(2.0, ","), "2");
  EXPECT_EQ(numberToText(-0.25, "."), "-0.25");
  EXPECT_EQ(numberToText(1234567.0, ","), "1234567");
  EXPECT_EQ(numberToText(0.00001, ","), "0,00001");
  // Widened to double, the float is about 0.1000000015. Single precision keeps those extra digits
  // out of the text.
  EXPECT_EQ(numberToText(static_cast<float>(0.1), ",", Precision::Single), "0,1");
  EXPECT_EQ(numberToText(0.1 + 0.2, ","), "0,3");
  EXPECT_EQ(numberToText(-0.0, ","), "0");
}

TEST(Numbers, UserInputTakesOneSeparatorAndNoGroups) {
  EXPECT_EQ(parseUserNumber("-12,5", ","), -12.5);
  EXPECT_EQ(parseUserNumber("+3", ","), 3);
  // Refused input gives an empty result. Here the point is neither a group mark nor a second
  // decimal separator.
  EXPECT_FALSE(parseUserNumber("1.234,5", ","));
  EXPECT_FALSE(parseUserNumber("12.5", ","));
  EXPECT_FALSE(parseUserNumber("1e3", "."));
  EXPECT_FALSE(parseUserNumber("", ","));
  EXPECT_FALSE(parseUserNumber("-", ","));
  EXPECT_FALSE(parseUserNumber("1,2,3", ","));
  EXPECT_EQ(parseListNumber("0.75"), 0.75);
  EXPECT_EQ(parseListNumber("0,75"), 0.75);
}
