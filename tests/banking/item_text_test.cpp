// Numbers with leading zeros and references as the banking screens and
// statements show them, a deposit's letters kept.
#include "banking/item_text.h"

#include <gtest/gtest.h>

namespace kav {
namespace {

TEST(ItemTextTest, ZeroFilledPadsWithLeadingZeros) {
  EXPECT_EQ(ZeroFilled(7, 2), "07");
  EXPECT_EQ(ZeroFilled(1001, 6), "001001");
  // The width is a least width: seven digits stay whole. In the next case the minus sign takes one
  // of the six places.
  EXPECT_EQ(ZeroFilled(1234567, 6), "1234567");
  EXPECT_EQ(ZeroFilled(-5, 6), "-00005");
}

TEST(ItemTextTest, AReferenceOfDigitsPrintsAsItsNumberAnyOtherAsStored) {
  struct Case {
    const char* stored;
    const char* printed;
  };
  for (const Case& c :
       {Case{"  1001", "001001"}, Case{"1001  ", "001001"}, Case{"777   ", "000777"},
        Case{"DE0137", "DE0137"}, Case{"0137DE", "0137DE"}, Case{"12 34 ", "12 34 "},
        Case{"      ", "      "}, Case{"AB", "AB    "}}) {
    // Blanks around the digits are dropped before padding, but a blank between them makes "12 34 "
    // text, kept as stored. Short text is filled to six columns.
    EXPECT_EQ(PrintedReference(c.stored), c.printed) << "'" << c.stored << "'";
  }
}

TEST(ItemTextTest, TheWordForChequesFillsSixColumns) {
  EXPECT_EQ(ChequeColumn("Check"), "Check ");
  EXPECT_EQ(ChequeColumn("Cheque"), "Cheque");
  EXPECT_EQ(RightAligned("Check", 7), "  Check");
  // Text too long for its width loses its end, here the s.
  EXPECT_EQ(RightAligned("Cheques", 6), "Cheque");
}

}  // namespace
}  // namespace kav
