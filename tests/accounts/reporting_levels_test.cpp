// The reporting-level screen through scripted keys: levels kept and browsed
// in entry order, the checks of the level field, and the in-use test on the
// budget chart.
#include "accounts/reporting_levels.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "chart_fixture.h"

namespace kav {
namespace {

using Level = std::pair<std::string, std::string>;

class ReportingLevelsTest : public ChartTest {
 protected:
  bool Run(std::string_view keys) { return ChartTest::Run(REPLEVEL, keys); }

  void PutLevel(const std::string& id, const std::string& description) {
    Table levels = Table::Open(s().dir, s().files.RPLFILE);
    levels.AppendBlank();
    levels.SetStr("RPLID", id);
    levels.SetStr("RPLDESCRIP", description);
  }
  // The visible levels in record order.
  std::vector<Level> Levels() {
    Table levels = Table::Open(s().dir, s().files.RPLFILE);
    std::vector<Level> out;
    for (levels.GoTop(); !levels.Eof(); levels.Skip(1)) {
      out.emplace_back(levels.Str("RPLID"), Trimmed(levels.Str("RPLDESCRIP")));
    }
    return out;
  }
  std::string Shown() { return fx_.At(10, 41, 1) + " " + fx_.At(11, 41, 30); }
};

TEST_F(ReportingLevelsTest, AddsLevelsAndBrowsesThemInEntryOrder) {
  // A lower-case letter is taken as the capital.
  ASSERT_TRUE(Run("Ab{Enter}Budget lines{Enter}Aa{Enter}Actuals{Enter}Q"));
  EXPECT_EQ(Levels(), (std::vector<Level>{{"B", "Budget lines"}, {"A", "Actuals"}}));

  const std::pair<const char*, const char*> cases[] = {
      {"N", "B Budget lines"},  // from an empty screen: the first entered
      {"P", "B Budget lines"},    {"NN", "A Actuals"},
      {"NNN", "A Actuals"},  // past the last: the last stays
      {"NNNNP", "A Actuals"},       // and Prev comes back to it
      {"NNNPP", "B Budget lines"},  {"NP", "B Budget lines"},  // before the first: the first again
  };
  for (const auto& [keys, shown] : cases) {
    EXPECT_FALSE(Run(keys));
    EXPECT_EQ(Shown(), shown) << keys;
  }
}

TEST_F(ReportingLevelsTest, TheLevelFieldRefusesWithItsMessage) {
  PutLevel("B", "Budget lines");
  const std::pair<const char*, const char*> cases[] = {
      {"A1{Enter}", "Invalid report level - range is A .. Z"},
      {"A {Enter}", "Invalid report level - range is A .. Z"},
      {"E-{Enter}", "Invalid report level - range is A .. Z"},
      {"Ab{Enter}", "Reporting level already defined"},
      {"CZ{Enter}", "Reporting level does not exist"},
      {"DZ{Enter}", "Reporting level does not exist"},
      {"EZ{Enter}", "Reporting level does not exist"},
  };
  for (const auto& [keys, message] : cases) {
    EXPECT_FALSE(Run(keys));
    EXPECT_EQ(fx_.Message(), message) << keys;
    EXPECT_EQ(s().screen.cursor_row(), 10) << keys;
  }
  ASSERT_TRUE(Run("CZ{Enter}{Esc}Q"));
  EXPECT_EQ(Levels(), (std::vector<Level>{{"B", "Budget lines"}}));
}

TEST_F(ReportingLevelsTest, EscFromARefusedAddLeavesTheDescriptionBlank) {
  PutLevel("B", "Budget lines");
  EXPECT_FALSE(Run("NAb{Enter}{Esc}"));
  EXPECT_EQ(Shown(), "B ");  // the level as it was, the description blank
  EXPECT_EQ(Levels(), (std::vector<Level>{{"B", "Budget lines"}}));
}

TEST_F(ReportingLevelsTest, ChangesADescription) {
  PutLevel("A", "Actuals");
  PutLevel("B", "Budget lines");
  ASSERT_TRUE(Run("CB{Enter}Budget{CtrlY}{Enter}Q"));
  EXPECT_EQ(Levels(), (std::vector<Level>{{"A", "Actuals"}, {"B", "Budget"}}));
  // Esc in the description writes nothing.
  ASSERT_TRUE(Run("CA{Enter}Other{Esc}Q"));
  EXPECT_EQ(Levels(), (std::vector<Level>{{"A", "Actuals"}, {"B", "Budget"}}));
}

TEST_F(ReportingLevelsTest, ALevelTheBudgetChartCarriesIsNotDeleted) {
  PutLevel("A", "Actuals");
  PutLevel("B", "Budget lines");
  Put(Budget(), "100000  ", "Sales", "B");
  Put(Ledger(), "200000  ", "Costs", "A");  // the ledger chart is not looked at

  EXPECT_FALSE(Run("DB{Enter}"));
  EXPECT_EQ(fx_.Message(), "Reporting level used - cannot delete");
  ASSERT_TRUE(Run("DA{Enter}Q"));
  EXPECT_EQ(Levels(), (std::vector<Level>{{"B", "Budget lines"}}));
}

TEST_F(ReportingLevelsTest, AfterADeletionBrowsingGoesOnFromWhereTheLevelWas) {
  for (const char* id : {"A", "B", "C", "D"}) PutLevel(id, std::string("Level ") + id);
  EXPECT_FALSE(Run("DB{Enter}N"));
  EXPECT_EQ(Shown(), "C Level C");
  EXPECT_FALSE(Run("DC{Enter}P"));
  EXPECT_EQ(Shown(), "A Level A");
  EXPECT_EQ(Levels(), (std::vector<Level>{{"A", "Level A"}, {"D", "Level D"}}));
}

}  // namespace
}  // namespace kav
