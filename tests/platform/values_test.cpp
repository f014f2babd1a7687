// Values: prefix comparison, dates and their text, STR and VAL, pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "platform/values/compare.h"
#include "platform/values/date.h"
#include "platform/values/hash64.h"
#include "platform/values/money.h"
#include "platform/values/picture.h"
#include "platform/values/strval.h"

namespace kav {
namespace {

// ---------------------------------------------------------------- compare

TEST(PrefixEq, RightHandSideIsAPrefixOfTheLeft) {
  // The relation is one-sided: "ABC" against "AB" matches, while "AB" against "ABC" does not, so
  // swapping the arguments changes the answer. An empty right-hand side matches whatever stands on
  // the left, and an empty left-hand side matches only another empty text.
  struct Case {
    const char* a;
    const char* b;
    bool eq;
  } cases[] = {
      {"ABC", "AB", true},   {"AB", "ABC", false},       {"ABC", "", true},
      {"", "", true},        {"", "A", false},           {"ABC", "ABC", true},
      {"ABC", "ABD", false}, {"1000    ", "1000", true},  // a short search value finds the padded
                                                          // field
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PrefixEq(c.a, c.b), c.eq) << '"' << c.a << "\" = \"" << c.b << '"';
  }
}

TEST(CompareBytes, OrdersByUnsignedCodeAndShorterPrefixFirst) {
  // Only the sign of the result is relied on, so the function is free to return a difference or
  // just -1, 0 and 1.
  EXPECT_LT(CompareBytes("A", "B"), 0);
  EXPECT_EQ(CompareBytes("ABC", "ABC"), 0);
  EXPECT_LT(CompareBytes("AB", "ABC"), 0);
  EXPECT_GT(CompareBytes("ABC", "AB"), 0);
  EXPECT_LT(CompareBytes("", "A"), 0);
  // Code page 437 letters above 127 sort after "z", not before blank.
  EXPECT_GT(CompareBytes("\x81", "z"), 0);
  // The first bytes are equal, so 0xFF against the blank decides. Read as a signed char, 0xFF
  // would be -1 and sort before the blank's 32; read as unsigned it is 255 and sorts after.
  EXPECT_GT(CompareBytes("A\xff", "A "), 0);
}

TEST(TrimEq, IgnoresTrailingBlanksOnly) {
  EXPECT_TRUE(TrimEq("AB  ", "AB"));
  // A text of nothing but blanks equals the empty text, whichever side the padding is on.
  EXPECT_TRUE(TrimEq("", "   "));
  EXPECT_FALSE(TrimEq(" AB", "AB"));
  EXPECT_FALSE(TrimEq("ABC", "AB"));
}

// ---------------------------------------------------------------- dates

TEST(Date, EmptyDate) {
  // A default-constructed Date is the empty date. It is a value rather than an error, so each
  // accessor and operator below must give a defined answer for it.
  const Date empty;
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_EQ(empty.Year(), 0);
  EXPECT_EQ(empty.Month(), 0);
  EXPECT_EQ(empty.Day(), 0);
  EXPECT_EQ(empty.DayOfWeek(), 0);
  EXPECT_EQ(empty.Dtos(), "        ");
  // Emptiness survives arithmetic: adding 5 days does not turn the empty date into day 5 of year
  // 1.
  EXPECT_TRUE((empty + 5).IsEmpty());
  EXPECT_TRUE((empty - 5).IsEmpty());
  // A difference with an empty operand is 0, not the serial of the other date. A result of 0
  // therefore does not prove that two dates are equal.
  EXPECT_EQ(Date::FromYmd(1987, 1, 5) - empty, 0);
  // The empty date sorts before the first valid day, 1 January of year 1.
  EXPECT_LT(empty, Date::FromYmd(1, 1, 1));
  EXPECT_EQ(DTOC(empty, DateStyle::kDayMonth), "  /  /  ");
  EXPECT_EQ(Date::FromDtos("        "), empty);
}

TEST(Date, FromYmdAcceptsOnlyRealDays) {
  struct Case {
    int y, m, d;
    bool valid;
  } cases[] = {
      {1988, 2, 29, true},  {1987, 2, 29, false}, {2000, 2, 29, true},  {1900, 2, 29, false},
      {2024, 2, 29, true},  {1987, 4, 31, false}, {1987, 12, 31, true}, {1987, 13, 1, false},
      {1987, 0, 1, false},  {1987, 1, 0, false},  {0, 1, 1, false},     {9999, 12, 31, true},
      {10000, 1, 1, false}, {1, 1, 1, true},
  };
  // The rows pin the leap rule and both ends of the range. 1900 divides by 100 but not by 400 and
  // has no 29 February, while 2000 divides by 400 and has one. Years run from 1 to 9999, and an
  // impossible day gives the empty date instead of rolling into the next month.
  for (const Case& c : cases) {
    const Date d = Date::FromYmd(c.y, c.m, c.d);
    EXPECT_EQ(!d.IsEmpty(), c.valid) << c.y << "-" << c.m << "-" << c.d;
    if (c.valid) {
      EXPECT_EQ(d.Year(), c.y);
      EXPECT_EQ(d.Month(), c.m);
      EXPECT_EQ(d.Day(), c.d);
    }
  }
}

TEST(Date, ArithmeticAndDifferences) {
  const Date d = Date::FromYmd(1987, 1, 5);
  EXPECT_EQ(d + 6, Date::FromYmd(1987, 1, 11));
  // Five days back from 5 January is 31 December 1986, and eight more make 23 December, so both
  // month and year are borrowed from.
  EXPECT_EQ(d - 13, Date::FromYmd(1986, 12, 23));
  EXPECT_EQ(Date::FromYmd(1988, 2, 28) + 1, Date::FromYmd(1988, 2, 29));
  EXPECT_EQ(Date::FromYmd(1987, 2, 28) + 1, Date::FromYmd(1987, 3, 1));
  EXPECT_EQ(Date::FromYmd(1999, 12, 31) + 1, Date::FromYmd(2000, 1, 1));
  // The span from 1 January 1987 covers an ordinary year, 365 days. The next line starts in 1988
  // and includes its 29 February, hence 366.
  EXPECT_EQ(Date::FromYmd(1988, 1, 1) - Date::FromYmd(1987, 1, 1), 365);
  EXPECT_EQ(Date::FromYmd(1989, 1, 1) - Date::FromYmd(1988, 1, 1), 366);
  EXPECT_EQ(Date::FromYmd(1987, 1, 1) - Date::FromYmd(1988, 1, 1), -365);
  // 39 years of 365 days are 14235, and the ten leap days from 1988 to 2024 bring it to 14245.
  EXPECT_EQ(Date::FromYmd(2026, 3, 1) - Date::FromYmd(1987, 3, 1), 14245);
  // Leaving the calendar's range gives the empty date, not a wrapped day.
  EXPECT_TRUE((Date::FromYmd(1, 1, 1) - 1).IsEmpty());
  EXPECT_TRUE((Date::FromYmd(9999, 12, 31) + 1).IsEmpty());
  // A huge step must end as the empty date as well, so the sum has to be checked against the last
  // valid serial before it is turned back into a year, month and day.
  EXPECT_TRUE((Date::FromYmd(2000, 1, 1) + 2'000'000'000).IsEmpty());
}

TEST(Date, SerialDayOfWeekAndDtosRoundTrip) {
  // Serials count from 1 on the first valid day, which leaves 0 and the negative numbers to mean
  // the empty date.
  EXPECT_EQ(Date::FromYmd(1, 1, 1).Serial(), 1);
  EXPECT_TRUE(Date::FromSerial(0).IsEmpty());
  EXPECT_TRUE(Date::FromSerial(-4).IsEmpty());
  // Days of the week run from 1 for Sunday to 7 for Saturday; 0 is kept for the empty date.
  EXPECT_EQ(Date::FromYmd(1987, 1, 5).DayOfWeek(), 2);  // a Monday
  EXPECT_EQ(Date::FromYmd(2026, 3, 1).DayOfWeek(), 1);  // a Sunday
  EXPECT_EQ(Date::FromYmd(2026, 2, 28).DayOfWeek(), 7);
  EXPECT_EQ(Date::FromYmd(1987, 3, 5).Dtos(), "19870305");
  EXPECT_EQ(Date::FromDtos("19870305"), Date::FromYmd(1987, 3, 5));
  // Each text fails for its own reason: month 13, seven characters, dashes in a text of the right
  // length, 29 February in an ordinary year, nothing at all, and nine characters.
  for (const char* bad : {"20231345", "1987030", "1987-3-5", "19870229", "", "198703051"}) {
    EXPECT_TRUE(Date::FromDtos(bad).IsEmpty()) << bad;
  }
  // Every day of a span survives serial -> y/m/d -> serial.
  for (Date d = Date::FromYmd(1899, 12, 25); d < Date::FromYmd(2101, 1, 5); d = d + 1) {
    // The span takes in 1900 and 2100, which are not leap years, and 2000, which is. ASSERT stops
    // at the first bad day, since one slip in the conversion would otherwise report thousands of
    // days after it.
    ASSERT_EQ(Date::FromYmd(d.Year(), d.Month(), d.Day()), d) << d.Dtos();
  }
}

TEST(Date, DateIdxSortsByDate) {
  // Month and day are padded with blanks, not zeros, to two places each, and the year to four, so
  // a key is eight characters long. A blank sorts below the digits, which puts " 3" before "12" as
  // date order needs.
  EXPECT_EQ(DATEIDX(Date::FromYmd(1987, 3, 5)), "1987 3 5");
  EXPECT_EQ(DATEIDX(Date::FromYmd(1987, 12, 25)), "19871225");
  EXPECT_EQ(DATEIDX(Date::FromYmd(1988, 1, 1)), "1988 1 1");
  EXPECT_EQ(DATEIDX(Date::FromYmd(999, 10, 1)), " 99910 1");
  EXPECT_EQ(DATEIDX(Date()), "        ");
  // Byte order of the keys is date order, across month and year ends.
  Date prev = Date::FromYmd(1986, 12, 20);
  // prev trails d by one day, so the step must copy d into prev before moving d on. In the other
  // order both would hold the same day and the strict comparison would fail.
  for (Date d = prev + 1; d < Date::FromYmd(1988, 1, 10); prev = d, d = d + 1) {
    ASSERT_LT(CompareBytes(DATEIDX(prev), DATEIDX(d)), 0) << d.Dtos();
  }
  // The blank key of the empty date sorts below even "   1 1 1", so undated entries come first in
  // an index.
  EXPECT_LT(CompareBytes(DATEIDX(Date()), DATEIDX(Date::FromYmd(1, 1, 1))), 0);
}

TEST(Date, TwoDigitYearWindow) {
  // The window turns at 50: 0 to 49 belong to the 2000s and 50 to 99 to the 1900s.
  EXPECT_EQ(ExpandYear(87), 1987);
  EXPECT_EQ(ExpandYear(26), 2026);
  EXPECT_EQ(ExpandYear(0), 2000);
  EXPECT_EQ(ExpandYear(49), 2049);
  EXPECT_EQ(ExpandYear(50), 1950);
  EXPECT_EQ(ExpandYear(99), 1999);
}

TEST(Date, DtocBothStyles) {
  const Date d = Date::FromYmd(1987, 3, 5);
  // The style decides only which of day and month comes first. The century is dropped in both, so
  // the text alone does not tell 1987 from 2087.
  EXPECT_EQ(DTOC(d, DateStyle::kDayMonth), "05/03/87");
  EXPECT_EQ(DTOC(d, DateStyle::kMonthDay), "03/05/87");
  EXPECT_EQ(DTOC(Date::FromYmd(2026, 12, 31), DateStyle::kDayMonth), "31/12/26");
  EXPECT_EQ(DTOC(Date::FromYmd(2000, 1, 9), DateStyle::kMonthDay), "01/09/00");
}

TEST(Date, CtodBothStyles) {
  struct Case {
    const char* text;
    DateStyle style;
    Date want;  // empty when the text must be refused
  } cases[] = {
      {"05/03/87", DateStyle::kDayMonth, Date::FromYmd(1987, 3, 5)},
      {"05/03/87", DateStyle::kMonthDay, Date::FromYmd(1987, 5, 3)},
      {"29/02/88", DateStyle::kDayMonth, Date::FromYmd(1988, 2, 29)},
      {"02/29/88", DateStyle::kMonthDay, Date::FromYmd(1988, 2, 29)},
      {"15/01/26", DateStyle::kDayMonth, Date::FromYmd(2026, 1, 15)},
      {"29/02/00", DateStyle::kDayMonth, Date::FromYmd(2000, 2, 29)},
      {" 5/ 3/87", DateStyle::kDayMonth, Date::FromYmd(1987, 3, 5)},
      {"5 /03/87", DateStyle::kDayMonth, Date::FromYmd(1987, 3, 5)},
      {"05/03/87  ", DateStyle::kDayMonth, Date::FromYmd(1987, 3, 5)},
      {"29/02/87", DateStyle::kDayMonth, Date()},
      {"31/04/87", DateStyle::kDayMonth, Date()},
      {"12/13/87", DateStyle::kDayMonth, Date()},
      {"29/02/88", DateStyle::kMonthDay, Date()},
      {"  /  /  ", DateStyle::kDayMonth, Date()},
      {"00/01/87", DateStyle::kDayMonth, Date()},
      {"05-03-87", DateStyle::kDayMonth, Date()},
      {"5/3/87", DateStyle::kDayMonth, Date()},
      {"05/03/1987", DateStyle::kDayMonth, Date()},
      {"0A/03/87", DateStyle::kDayMonth, Date()},
      {"", DateStyle::kDayMonth, Date()},
  };
  for (const Case& c : cases) {
    // A refused text compares equal to Date(), so one check serves both outcomes. The eight
    // positions matter: " 5/ 3/87" keeps them and is read, "5/3/87" does not and is refused.
    // Trailing blanks are allowed, but further digits as in "05/03/1987" are not. "12/13/87" fails
    // by day and month because 13 would be the month.
    EXPECT_EQ(CTOD(c.text, c.style), c.want)
        << '"' << c.text << "\" style " << static_cast<int>(c.style);
  }
}

TEST(Date, DtocThenCtodRoundTripsInsideTheWindow) {
  for (DateStyle style : {DateStyle::kDayMonth, DateStyle::kMonthDay}) {
    // The bounds are exactly the years ExpandYear can give back. 1 January 2050 would print as
    // 01/01/50 and be read as 1950. Steps of 17 days keep the loop short while still landing on
    // varied days and months.
    for (Date d = Date::FromYmd(1950, 1, 1); d <= Date::FromYmd(2049, 12, 31); d = d + 17) {
      ASSERT_EQ(CTOD(DTOC(d, style), style), d) << d.Dtos();
    }
  }
}

// ---------------------------------------------------------------- STR, VAL

TEST(Str, RightAlignsRoundsAndOverflows) {
  struct Case {
    double n;
    int width, decimals;
    const char* want;
  } cases[] = {
      {12, 5, 0, "   12"},
      {12.5, 5, 0, "   13"},  // halves away from zero
      {-12.5, 5, 0, "  -13"},
      {2.675, 6, 2, "  2.68"},  // as written, though held as 2.67499...
      {-2.675, 6, 2, " -2.68"},
      {1.005, 5, 2, " 1.01"},
      {0.1 + 0.2, 5, 2, " 0.30"},
      {1234.5, 11, 2, "    1234.50"},
      {-0.004, 6, 2, "  0.00"},  // no negative zero
      {5, 3, 0, "  5"},
      {123, 3, 0, "123"},
      {1234, 3, 0, "***"},
      {-100, 3, 0, "***"},
      {99999999.995, 11, 2, "***********"},  // rounding carries past the width
      {7, 0, 0, ""},
      {1e300, 10, 0, "**********"},
      {3, 1, 2, "*"},  // decimals wider than the field
  };
  for (const Case& c : cases) {
    // The sign takes a place in the width, so -100 does not fit in 3. Rounding comes before the
    // width check: 99999999.995 becomes 100000000.00, which is 12 characters for a field of 11. A
    // figure that does not fit fills the field with asterisks instead of losing digits, and a
    // width of 0 gives an empty text.
    EXPECT_EQ(STR(c.n, c.width, c.decimals), c.want)
        << "STR(" << c.n << ", " << c.width << ", " << c.decimals << ")";
  }
  // Without further arguments the width is 10 and there are no decimals.
  EXPECT_EQ(STR(42.0), "        42");
  EXPECT_EQ(STR(0.0 / 0.0 * 0, 4, 0), "****");  // NaN
}

TEST(Str, MoneyIsExact) {
  struct Case {
    int64_t cents;
    int width, decimals;
    const char* want;
  } cases[] = {
      {123456, 11, 2, "    1234.56"},
      {-123456, 11, 2, "   -1234.56"},
      {5, 6, 2, "  0.05"},
      {-5, 6, 2, " -0.05"},
      {250, 4, 0, "   3"},
      {-250, 4, 0, "  -3"},
      {249, 4, 0, "   2"},
      {12345, 8, 3, " 123.450"},
      {123456, 6, 2, "******"},
      {INT64_MIN + 1, 30, 2, "         -92233720368547758.07"},
  };
  for (const Case& c : cases) {
    // Rounding works on whole cents with halves away from zero: 250 at no decimals gives 3, 249
    // gives 2 and -250 gives -3. A third decimal is a plain added zero. The INT64_MIN + 1 row has
    // more digits than a double can hold, so a detour through double would show in its last
    // places.
    EXPECT_EQ(STR(Money::FromCents(c.cents), c.width, c.decimals), c.want) << c.cents;
  }
}

TEST(Val, ReadsTheLeadingNumber) {
  struct Case {
    const char* text;
    double want;
  } cases[] = {
      {"12AB", 12}, {"", 0},          {"-3.5", -3.5}, {"  7", 7}, {"AB", 0},   {"3.", 3},
      {".5", 0.5},  {"-.25x", -0.25}, {"+4", 4},      {"-", 0},   {" - 3", 0}, {"1,234", 1},
      {"007", 7},   {"1.2.3", 1.2},   {"   ", 0},     {"1e5", 1},
  };
  // Reading skips leading blanks and stops at the first character that cannot continue the number,
  // so "1,234" gives 1 and "1e5" gives 1. A sign counts only when the number follows directly: " -
  // 3" gives 0. Text without a leading number is 0, not an error.
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(VAL(c.text), c.want) << '"' << c.text << '"';
  // Negative zero compares equal to 0, so only the sign bit can show that it was avoided.
  EXPECT_FALSE(std::signbit(VAL("-0")));
  EXPECT_GT(VAL(std::string(400, '9')), 1e300);  // huge, not garbage
  // The value is far below the smallest double and must come out as 0.
  EXPECT_EQ(VAL("0." + std::string(400, '0') + "1"), 0);
}

TEST(Val, MoneyIsExactAndRounds) {
  struct Case {
    const char* text;
    int64_t cents;
  } cases[] = {
      {"2.675", 268},   {"-2.675", -268}, {"1234.56", 123456}, {"  -0.004", 0},
      {"12AB", 1200},   {"", 0},          {"0.1", 10},         {"99999999.99", 9999999999},
      {"19.999", 2000},
  };
  // The text is rounded to whole cents, halves away from zero: "2.675" is 267.5 cents and gives
  // 268, while "19.999" carries into the next unit and gives 2000. 9999999999 cents is more than
  // 32 bits can hold.
  for (const Case& c : cases) EXPECT_EQ(VALMONEY(c.text).cents(), c.cents) << c.text;
  // Absurd magnitudes saturate instead of overflowing.
  EXPECT_GT(VALMONEY(std::string(40, '9')).cents(), 0);
  // Only the sign is checked, which a wrapped product could get wrong; the exact limit is left
  // open.
  EXPECT_LT(VALMONEY("-" + std::string(40, '9')).cents(), 0);
}

TEST(Money, FromDoubleRoundsAsWritten) {
  // The nearest double to 2.675 lies slightly below it, so rounding the stored value exactly would
  // give 267. Rounding goes by the decimal figure as written.
  EXPECT_EQ(Money::FromDouble(2.675).cents(), 268);
  EXPECT_EQ(Money::FromDouble(-2.675).cents(), -268);
  EXPECT_EQ(Money::FromDouble(0.1 + 0.2).cents(), 30);
  EXPECT_EQ(Money::FromDouble(1234.5).cents(), 123450);
  // NaN becomes zero cents here, whereas STR shows it as asterisks.
  EXPECT_EQ(Money::FromDouble(0.0 / 0.0 * 0).cents(), 0);
  EXPECT_EQ(ToString(Money::FromCents(-123456)), "-1234.56");
  EXPECT_EQ(ToString(Money::FromCents(5)), "0.05");
  EXPECT_EQ(ToString(Money()), "0.00");
  EXPECT_DOUBLE_EQ(Money::FromCents(-1050).ToDouble(), -10.5);
}

// ---------------------------------------------------------------- pictures

TEST(Picture, NumericPictures) {
  struct Case {
    double n;
    const char* picture;
    const char* want;
  } cases[] = {
      {42, "9999", "  42"},
      {0, "9999", "   0"},
      {-42, "9999", " -42"},
      {-999, "9999", "-999"},
      {-1000, "9999", "****"},
      {12345, "9999", "****"},
      {1234.567, "99999999.99", "    1234.57"},
      {0.5, "99999999.99", "       0.50"},
      {-0.5, "99999999.99", "      -0.50"},
      {12345678.9, "99999999.99", "12345678.90"},
      {123456789, "99999999.99", "***********"},
      {1234567.89, "99,999,999.99", " 1,234,567.89"},
      {-1234567.89, "99,999,999.99", "-1,234,567.89"},
      {999.5, "99,999,999.99", "       999.50"},
      {1000, "99,999,999.99", "     1,000.00"},
      {-1000, "99,999,999.99", "    -1,000.00"},
      {99999999.99, "99,999,999.99", "99,999,999.99"},
      {-12345678, "99,999,999.99", " -12345678.00"},  // too wide: without separators
      {7, "99/99", "  / 7"},                          // a fixed character stays in place
      {0.25, ".99", ".25"},
      {1.25, ".99", "***"},
      {12.5, "999", " 13"},
  };
  for (const Case& c : cases) {
    // A minus sign uses up a digit position, so -999 fits "9999" and -1000 does not. A separator
    // with no digit to its left is left blank, as in "     1,000.00". A picture starting with the
    // point has no room for a whole part: 0.25 gives ".25" and 1.25 overflows.
    EXPECT_EQ(TRANSFORM(c.n, c.picture), c.want) << c.n << " under \"" << c.picture << '"';
  }
}

// A figure too wide for its picture: without its thousands separators while
// that fits the picture's width, else asterisks.
TEST(Picture, FiguresTooWideForThePicture) {
  struct Case {
    int64_t cents;
    const char* picture;
    const char* want;
  } cases[] = {
      {-5000000000, "99,999,999.99", " -50000000.00"},
      {-5000000000, "99999999.99", "***********"},     // no separators to give up
      {9999999999, "99,999,999.99", "99,999,999.99"},  // fits: separators stay
      {-9999999999, "99,999,999.99", " -99999999.99"},
      {100000000000, "99,999,999.99", "1000000000.00"},
      {-100000000000, "99,999,999.99", "*************"},  // 14 characters
      {1234567, "9,999.99", "12345.67"},
      {-123456, "9,999", "-1235"},
      {-1234567, "9,999", "*****"},
      {-5000000000, "@Z 99,999,999.99", " -50000000.00"},
  };
  for (const Case& c : cases) {
    // Take -5000000000 cents: "-50,000,000.00" needs 14 characters and the picture has 13, but
    // "-50000000.00" needs 12 and is right-aligned. Rounding happens first, so -1234.56 under
    // "9,999" is -1235, which fits the five places only without its comma.
    EXPECT_EQ(TRANSFORM(Money::FromCents(c.cents), c.picture), c.want)
        << c.cents << " under \"" << c.picture << '"';
  }
  // The same for a double.
  EXPECT_EQ(TRANSFORM(-50000000.0, "99,999,999.99"), " -50000000.00");
}

TEST(Picture, MoneyUnderNumericPictures) {
  EXPECT_EQ(TRANSFORM(Money::FromCents(-123456), "99,999,999.99"), "    -1,234.56");
  EXPECT_EQ(TRANSFORM(Money::FromCents(123456), "9999999.99"), "   1234.56");
  // 1.50 has no decimal places to go to and rounds up to 2.
  EXPECT_EQ(TRANSFORM(Money::FromCents(150), "9999"), "   2");
  EXPECT_EQ(TRANSFORM(Money::FromCents(100000000000), "99999999.99"), "***********");
  // An empty picture gives the amount's plain text, with no padding.
  EXPECT_EQ(TRANSFORM(Money::FromCents(-5), ""), "-0.05");
}

TEST(Picture, CharacterPictures) {
  struct Case {
    const char* text;
    const char* picture;
    const char* want;
  } cases[] = {
      {"ab1c", "@!", "AB1C"},
      {"ab1c", "@! NNNN", "AB1C"},
      {"ab1c-10-01", "@! NNNN-99-99", "AB1C-10-01"},
      {"ab1cx10y01", "@! NNNN-99-99", "AB1C-10-01"},  // fixed characters show as themselves
      {"abc", "!!!!!!", "ABC   "},
      {"abcdefgh", "!!!!", "ABCD"},
      {"ab-12", "XXXXXX", "ab-12 "},
      {"x", "@! A", "X"},
      {"aé", "@!", "Aé"},  // only a to z change case
      {"abc", "", "abc"},
  };
  for (const Case& c : cases) {
    // With a template the result has the template's length: "abc" is padded to six and "abcdefgh"
    // is cut to four. With a bare "@!" or no picture the text keeps its own length. A fixed
    // character replaces the one in its position, so the x and y of "ab1cx10y01" are used up and
    // shown as dashes.
    EXPECT_EQ(TRANSFORM(std::string_view(c.text), c.picture), c.want)
        << '"' << c.text << "\" under \"" << c.picture << '"';
  }
}

// Bytes hashed in pieces hash as they do whole, whatever the pieces: an
// index file written a piece at a time carries the checksum its reader
// computes over the whole.
TEST(Hash64Stream, PiecesHashAsTheWhole) {
  std::string bytes;
  // Adding i / 7 keeps the bytes from simply repeating every 256, so a piece taken from the wrong
  // place is unlikely to look right.
  for (int i = 0; i < 1000; ++i) bytes += static_cast<char>(i * 37 + i / 7);
  // Each row gives the first three piece lengths, and whatever is left follows as a fourth. Zeros
  // make empty pieces, and 31, 32 and 33 fall just short of, on and just past 32 bytes.
  const size_t cuts[][3] = {{0, 0, 0},   {1, 2, 3},    {31, 1, 0},  {32, 32, 32},
                            {33, 7, 64}, {5, 100, 13}, {999, 0, 1}, {8, 8, 8}};
  for (size_t len : {size_t{0}, size_t{7}, size_t{31}, size_t{32}, size_t{65}, size_t{1000}}) {
    for (const auto& cut : cuts) {
      Hash64Stream h(42);
      size_t at = 0;
      for (size_t piece : cut) {
        const size_t n = std::min(piece, len - at);
        // A piece is cut to what remains, so short inputs use up the bytes early and the later
        // calls add nothing. Those empty calls must not change the hash.
        h.Add(bytes.data() + at, n);
        at += n;
      }
      h.Add(bytes.data() + at, len - at);
      // Both sides start from the same seed, 42; with different seeds the comparison would mean
      // nothing.
      EXPECT_EQ(h.Value(), Hash64(bytes.data(), len, 42)) << len << " " << cut[0];
    }
  }
}

}  // namespace
}  // namespace kav
