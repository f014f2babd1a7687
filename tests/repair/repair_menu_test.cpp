// The repair menu: its four entries, each letter running its function with
// the screen id extended by the letter, and Q back with the screen id as it was.
#include <gtest/gtest.h>

#include "repair/repair_fixture.h"

namespace kav {
namespace {

using RepairMenuTest = RepairFixture;

TEST_F(RepairMenuTest, ShowsItsEntriesAndRunsTheRebuildFromLetterD) {
  {
    Table chart = Open(s().files.ACCFILE, true);
    ASSERT_TRUE(chart.Seek("10001001"));
    chart.SetMoney("ACCBAL", M("5.00"));  // no line puts it there
  }
  s().SCNID = "LH";
  Keys("DQ");
  ASSERT_TRUE(RunScreen([&] { KAVREPAI(s()); }));
  EXPECT_NE(Row(3).find("REPAIR MAIN MENU"), std::string::npos);
  const std::string marker = "  ═»» ";  // PROMPT as the screen shows it
  EXPECT_EQ(At(8, 26, 40), "A" + marker + "Reindex all databases");
  EXPECT_EQ(At(10, 26, 40), "B" + marker + "Check transactions file");
  EXPECT_EQ(At(12, 26, 40), "C" + marker + "Fix transactions file");
  EXPECT_EQ(At(14, 26, 40), "D" + marker + "Rebuild account balances");
  EXPECT_NE(Row(21).find("QUIT to return to REPAIR MASTER SELECTION menu"), std::string::npos);
  EXPECT_EQ(Balance("10001001"), Money());
  EXPECT_EQ(s().SCNID, "LH");
}

}  // namespace
}  // namespace kav
