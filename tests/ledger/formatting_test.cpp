// Packing, justifying and checking references and codes; RUND.
#include "ledger/formatting.h"

#include <gtest/gtest.h>

#include <string>

namespace kav {
namespace {

// Blanks inside the text go as well as those around it. The inputs are std::string with a given
// length where needed, because a C string would end at the NUL.
TEST(Formatting, StrpkRemovesBlanksAndControlCharacters) {
  struct Case {
    std::string in, want;
  } cases[] = {
      {"1 2 3", "123"},
      {" 12 3 ", "123"},
      {"", ""},
      {"   ", ""},
      {std::string("A\tB\nC\x01\x1f", 7), "ABC"},
      {std::string("A\0B", 3), "AB"},
      {"\x81\xe1!~", "\x81\xe1!~"},  // bytes above 127 are kept
  };
  for (const Case& c : cases) EXPECT_EQ(STRPK(c.in), c.want) << c.in;
}

// The text is packed first and then cut or padded to n: " 12 3" becomes "123" and three blanks. A
// width of zero or less gives an empty string.
TEST(Formatting, Ljust) {
  struct Case {
    const char* in;
    int n;
    const char* want;
  } cases[] = {
      {" 12 3", 6, "123   "},  {"ABCDEFGH", 6, "ABCDEF"},
      {"", 4, "    "},         {"A B C D", 4, "ABCD"},
      {"12", 0, ""},           {"12", -3, ""},
      {"ABCDEF", 6, "ABCDEF"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LJUST(c.in, c.n), c.want) << '"' << c.in << "\" " << c.n;
  }
}

// ALPHANUM allows capitals, digits and blanks; VALCHAR adds '/', '-' and '_'. Empty text passes
// both.
TEST(Formatting, PermittedCharacters) {
  struct Case {
    std::string in;
    bool alphanum, valchar;
  } cases[] = {
      {"AB12  ", true, true},
      {"ab12", false, false},
      {"", true, true},
      {"12/A-B_", false, true},
      {"12.5", false, false},
      {"ZZ 09", true, true},
      {"A+B", false, false},
      {"\x81", false, false},  // a code page 437 letter is not A to Z
      {std::string("A\0", 2), false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ALPHANUM(c.in), c.alphanum) << c.in;
    EXPECT_EQ(VALCHAR(c.in), c.valchar) << c.in;
  }
}

TEST(Formatting, RundOnNumbers) {
  struct Case {
    double x;
    int d;
    double want;
  } cases[] = {
      {-2.675, 2, -2.68},   {2.675, 2, 2.68}, {2.674, 2, 2.67},     {0.00499, 2, 0.01},
      {-0.00499, 2, -0.01}, {0.0, 2, 0.0},    {2.5, 0, 3.0},        {-2.5, 0, -3.0},
      {2.4999, 0, 3.0},     {2.4998, 0, 2.0}, {1234.5, -1, 1230.0}, {1e300, 2, 1e300},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(RUND(c.x, c.d), c.want) << "RUND(" << c.x << ", " << c.d << ")";
  }
  // The zero-total test: a sum of amounts that should cancel.
  EXPECT_EQ(RUND(0.1 + 0.2 - 0.3, 2), 0.0);
}

// Money is rounded in whole cents without that nudge, so 249 gives 200 while 250 gives 300. Two or
// more decimals change nothing.
TEST(Formatting, RundOnMoney) {
  struct Case {
    int64_t cents;
    int d;
    int64_t want;
  } cases[] = {
      {-268, 2, -268},
      {12345, 3, 12345},
      {250, 0, 300},
      {-250, 0, -300},
      {249, 0, 200},
      {15, 1, 20},
      {-14, 1, -10},
      {0, 0, 0},
      {123456, -1, 123000},
      {INT64_MIN, 0, -static_cast<int64_t>((static_cast<uint64_t>(INT64_MAX) / 100) * 100)},
  };
  for (const Case& c : cases) {
    // The smallest value must round without overflow. Its expected result is built from INT64_MAX,
    // since INT64_MIN cannot be negated in 64 bits.
    EXPECT_EQ(RUND(Money::FromCents(c.cents), c.d).cents(), c.want) << c.cents << " " << c.d;
  }
}

}  // namespace
}  // namespace kav
