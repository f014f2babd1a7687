/*
 * Pins down the text helpers on literal cases: trimming, padding, blank checks, and case folding
 * in its two kinds, one for ASCII letters alone and one that also knows the accented letters of
 * code page 437. The last test ties the display side to the typing side by running the same string
 * through TRANSFORM and through an EditMask.
 */
#include "platform/values/text.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/terminal/edit_mask.h"
#include "platform/values/picture.h"

namespace kav {
namespace {

struct TrimCase {
  std::string text;
  std::string right;
  std::string left;
  std::string both;
};

TEST(Text, TrimsBlanksOnlyFromTheSidesAsked) {
  // Only the space counts as a blank, so a tab or a NUL at an end stays and shields what lies
  // behind it. The strings with a NUL are built with an explicit length, since a plain literal
  // would stop there.
  const TrimCase cases[] = {
      {"", "", "", ""},
      {"   ", "", "", ""},
      {"AB", "AB", "AB", "AB"},
      {" A B ", " A B", "A B ", "A B"},
      {std::string("A\0 ", 3), std::string("A\0", 2), std::string("A\0 ", 3),
       std::string("A\0", 2)},
      {"\tA ", "\tA", "\tA ", "\tA"},
  };
  for (const TrimCase& c : cases) {
    EXPECT_EQ(TrimRight(c.text), c.right) << '"' << c.text << '"';
    EXPECT_EQ(TrimLeft(c.text), c.left) << '"' << c.text << '"';
    EXPECT_EQ(Trim(c.text), c.both) << '"' << c.text << '"';
  }
}

TEST(Text, PaddedCutsOrFillsToTheWidth) {
  EXPECT_EQ(Padded("", 3), "   ");
  EXPECT_EQ(Padded("AB", 4), "AB  ");
  EXPECT_EQ(Padded("ABCDE", 3), "ABC");
  EXPECT_EQ(Padded("ABC", 3), "ABC");
  EXPECT_EQ(Padded("ABC", 0), "");
}

TEST(Text, BlankIsEmptyOrSpacesOnly) {
  EXPECT_TRUE(IsBlank(""));
  EXPECT_TRUE(IsBlank("    "));
  EXPECT_FALSE(IsBlank("  x "));
  EXPECT_FALSE(IsBlank(std::string(1, '\0')));
}

TEST(Text, UpperAsciiLeavesTheUpperHalfAlone) {
  EXPECT_EQ(UpperAscii("abc_xyz09"), "ABC_XYZ09");
  EXPECT_EQ(UpperAscii("\x82t\x82"), "\x82T\x82");  // e acute stays small
}

TEST(Text, NamesCompareIgnoringTheCaseOfAsciiLettersOnly) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  };
  // The last two rows guard against folding too much: 82 and 90 hex are a small and capital pair
  // in the code page, and "[" and "{" differ by the same 20 hex as ASCII letter pairs.
  const Case cases[] = {{"ACCFILE", "accfile", true}, {"Acc_1", "aCC_1", true},
                        {"ACC", "ACCX", false},       {"", "", true},
                        {"\x82", "\x90", false},      {"[", "{", false}};
  for (const Case& c : cases) EXPECT_EQ(EqualsIgnoreCase(c.a, c.b), c.equal) << c.a << " " << c.b;
  EXPECT_TRUE(EndsWithIgnoringCase("temptrn.dbf", ".DBF"));
  EXPECT_TRUE(EndsWithIgnoringCase(".idx", ".IDX"));
  // A name shorter than the ending must give false.
  EXPECT_FALSE(EndsWithIgnoringCase("IDX", ".IDX"));
  EXPECT_FALSE(EndsWithIgnoringCase("A.NTX", ".IDX"));
}

TEST(Text, UpperCp437CapitalisesTheAccentedPairs) {
  struct Pair {
    char small;
    char capital;
  };
  const Pair pairs[] = {{'\x87', '\x80'}, {'\x81', '\x9A'}, {'\x82', '\x90'}, {'\x84', '\x8E'},
                        {'\x86', '\x8F'}, {'\x91', '\x92'}, {'\x94', '\x99'}, {'\xA4', '\xA5'},
                        {'a', 'A'},       {'z', 'Z'}};
  for (const Pair& p : pairs) {
    EXPECT_EQ(UpperCp437(p.small), p.capital)
        << static_cast<int>(static_cast<unsigned char>(p.small));
    // A capital passes through unchanged, so applying the function twice is harmless.
    EXPECT_EQ(UpperCp437(p.capital), p.capital);
  }
  // Small letters without a capital in the code page stay as they are.
  EXPECT_EQ(UpperCp437('\x85'), '\x85');  // a grave
  EXPECT_EQ(UpperCp437("caf\x82 \x85 1"), "CAF\x90 \x85 1");
}

// A picture's "!" makes the same capitals when a value is shown as when it is typed.
TEST(Text, TransformCapitalsMatchTheEditMask) {
  const std::string small = "caf\x82 \x94l";
  EXPECT_EQ(TRANSFORM(small, "@!"), "CAF\x90 \x99L");
  // Six places for seven characters: the final l is cut.
  EXPECT_EQ(TRANSFORM(small, "!!!!!!"), "CAF\x90 \x99");
  EditMask mask = EditMask::Parse("@!");
  // "@!" brings no places of its own, so the mask gets one X for each of the seven characters
  // before any is typed.
  mask.SetDefaultTemplate(static_cast<int>(small.size()), 'X');
  std::string typed;
  for (size_t i = 0; i < small.size(); ++i) typed += mask.Accept(static_cast<int>(i), small[i]);
  EXPECT_EQ(typed, TRANSFORM(small, "@!"));
}

}  // namespace
}  // namespace kav
