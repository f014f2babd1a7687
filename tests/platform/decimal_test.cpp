// Exact numbers at the field boundary: what a numeric field may hold, how a
// value is written into a field of a given width and decimals.
#include "platform/values/decimal.h"

#include <gtest/gtest.h>

namespace kav {
namespace {

// Checks numbers held as a whole mantissa and a count of decimals, so that {-123456, 2} stands for
// -1234.56. Text is parsed into that pair, the pair is formatted into a field, and doubles are
// turned into it. What cannot be held or does not fit comes back as an empty optional, not as a
// cut or wrapped number.
TEST(DecimalTest, NumericFieldTextIsReadExactlyOrRefused) {
  struct Case {
    const char* text;
    std::optional<Decimal> value;
  } cases[] = {
      {"   -1234.56", Decimal{-123456, 2}},
      {"12.5   ", Decimal{125, 1}},
      {"        ", Decimal{0, 0}},
      {"+7.", Decimal{7, 0}},
      {".05", Decimal{5, 2}},
      {"0012", Decimal{12, 0}},
      {"9223372036854775807", Decimal{INT64_MAX, 0}},
      {"***********", std::nullopt},
      {"12AB", std::nullopt},
      {"1.234,56", std::nullopt},
      {"1e6", std::nullopt},
      {"(5)", std::nullopt},
      {"1 000", std::nullopt},
      {"-", std::nullopt},
      {"1.2.3", std::nullopt},
      {"9223372036854775808", std::nullopt},
  };
  for (const Case& c : cases) {
    std::optional<Decimal> got = ParseDecimal(c.text);
    // Stops the test on a mismatch, so c.value is known to hold a number wherever got does.
    ASSERT_EQ(got.has_value(), c.value.has_value()) << c.text;
    if (got) {
      EXPECT_EQ(got->mantissa, c.value->mantissa) << c.text;
      EXPECT_EQ(got->scale, c.value->scale) << c.text;
    }
  }
}

// The width counts sign and point: -99999.99 takes 9 characters, so it fits a width of 9 and is
// refused at 8.
TEST(DecimalTest, ValuesAreWrittenRightAlignedAndRoundedHalfAwayFromZero) {
  struct Case {
    Decimal value;
    int width, decimals;
    std::optional<std::string> text;
  } cases[] = {
      {{-123456, 2}, 11, 2, "   -1234.56"},
      {{5, 2}, 6, 2, "  0.05"},
      {{-5, 3}, 6, 2, " -0.01"},  // -0.005 away from zero
      {{-4, 3}, 6, 2, "  0.00"},  // no negative zero
      {{2675, 3}, 5, 2, " 2.68"},
      {{7, 0}, 4, 2, "7.00"},
      {{99999999999, 2}, 11, 2, std::nullopt},  // "999999999.99" is 12 characters
      {{-9999999, 2}, 9, 2, "-99999.99"},
      {{-9999999, 2}, 8, 2, std::nullopt},
      {{42, 0}, 2, 0, "42"},
      {{420, 0}, 2, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatDecimal(c.value, c.width, c.decimals), c.text)
        << c.value.mantissa << "e-" << c.value.scale;
  }
}

TEST(DecimalTest, DoublesBecomeTheDecimalTheyAreWrittenAs) {
  // The double nearest 2.675 lies just below it, so rounding its binary value would give 2.67.
  // Going through the decimal 2675 with scale 3 gives 2.68.
  EXPECT_EQ(Decimal::FromDouble(2.675)->Rescaled(2)->mantissa, 268);
  EXPECT_EQ(Decimal::FromDouble(0.1)->mantissa, 1);
  EXPECT_EQ(Decimal::FromDouble(-1e-20)->Rescaled(2)->mantissa, 0);
  EXPECT_EQ(Decimal::FromDouble(1.5e10)->Rescaled(0)->mantissa, 15000000000);
  EXPECT_FALSE(Decimal::FromDouble(1e300));
  EXPECT_FALSE(Decimal::FromDouble(std::numeric_limits<double>::quiet_NaN()));
  // Comparison is by value, not by pair: 1.50 equals 1.5.
  EXPECT_EQ(CompareDecimal({150, 2}, {15, 1}), 0);
  EXPECT_LT(CompareDecimal({-1, 0}, {1, 18}), 0);
  EXPECT_FALSE(Add({INT64_MAX, 0}, {1, 0}));
}

}  // namespace
}  // namespace kav
