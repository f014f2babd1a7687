// The heading-code screen through scripted keys on a real ledger: headings
// and sub-headings kept on the budget chart and mirrored into the ledger
// chart, level propagation, browsing, the refusals and the in-use test.
#include "accounts/heading_codes.h"

#include <gtest/gtest.h>

#include <cstring>

#include "chart_fixture.h"
#include "ledger/layouts.h"
#include "platform/storage/dbf_table.h"

namespace kav {
namespace {

class HeadingCodesTest : public ChartTest {
 protected:
  bool Run(std::string_view keys) { return ChartTest::Run(HEADCODE, keys); }

  // Two headings, a sub-heading and accounts under each kind, in both charts.
  void SmallChart() {
    PutHeading("100000  ", "Sales", "A");
    PutHeading("100010  ", "Local sales", "A");
    PutHeading("200000  ", "Costs", "C");
    for (const std::string& table : {Ledger(), Budget()}) {
      Put(table, "10001001", "Shop", "A", "R", "10001001");
      Put(table, "10000001", "Direct", "A", "R", "10000001");
      Put(table, "20000001", "Rent", "C", "E", "20000001");
    }
  }
};

TEST_F(HeadingCodesTest, AddsAMainHeadingAndASubHeadingToBothCharts) {
  // Letters typed in lower case come out as capitals.
  ASSERT_TRUE(
      Run("Aabcd00{Enter}Sales{Enter}a{Enter}"
          "Aabcd10{Enter}Local sales{Enter}{Enter}Q"));
  EXPECT_EQ(Rows(Budget()),
            (std::vector<ChartRow>{{"ABCD00", "Sales", "A", "E", "ABCD00", 0},
                                   {"ABCD10", "Local sales", "A", "E", "ABCD10", 0}}));
  EXPECT_EQ(Rows(Ledger()), (std::vector<ChartRow>{{"ABCD00", "Sales", "A", "E", "", 0},
                                                   {"ABCD10", "Local sales", "A", "E", "", 0}}));
}

TEST_F(HeadingCodesTest, ASubHeadingNeedsItsMainHeadingAndTakesItsLevel) {
  EXPECT_FALSE(Run("A100010{Enter}"));
  EXPECT_EQ(fx_.Message(), "Missing Header account");
  EXPECT_EQ(s().screen.cursor_row(), 8);  // still in the code field

  // Once the main heading exists its level is offered at once.
  EXPECT_FALSE(
      Run("A100000{Enter}Sales{Enter}K{Enter}"
          "A100020{Enter}"));
  EXPECT_EQ(fx_.At(17, 16, 1), "K");
  ASSERT_TRUE(Run("A100020{Enter}Export{Enter}{Enter}Q"));
  EXPECT_EQ(Rows(Ledger()), (std::vector<ChartRow>{{"100000", "Sales", "K", "E", "", 0},
                                                   {"100020", "Export", "K", "E", "", 0}}));
}

TEST_F(HeadingCodesTest, ASubHeadingKeepsItsMainHeadingsLevelWithoutAMessage) {
  PutHeading("100000  ", "Sales", "A");
  EXPECT_FALSE(Run("A100010{Enter}Local{Enter}B{Enter}"));
  EXPECT_EQ(fx_.Message(), "");
  EXPECT_EQ(s().screen.cursor_row(), 17);  // the cursor stays in the level field
  EXPECT_EQ(s().screen.cursor_col(), 16);
  EXPECT_EQ(Rows(Budget()).size(), 1u);

  ASSERT_TRUE(Run("A100010{Enter}Local{Enter}B{Enter}A{Enter}Q"));
  EXPECT_EQ(Rows(Budget()).back(), (ChartRow{"100010", "Local", "A", "E", "100010", 0}));
  EXPECT_EQ(Rows(Ledger()).back(), (ChartRow{"100010", "Local", "A", "E", "", 0}));
}

TEST_F(HeadingCodesTest, ChangingAMainHeadingsLevelRewritesItsFamilyInBothCharts) {
  SmallChart();
  ASSERT_TRUE(Run("C100000{Enter}Revenue{Enter}B{Enter}Q"));
  for (const std::string& table : {Ledger(), Budget()}) {
    for (const ChartRow& row : Rows(table)) {
      const bool family = row.code.rfind("1000", 0) == 0;
      EXPECT_EQ(row.level, family ? "B" : "C") << table << " " << row;
      if (row.code == "100000") {
        EXPECT_EQ(row.description, "Revenue") << table;
      }
    }
  }
}

TEST_F(HeadingCodesTest, ChangingOnlyTheDescriptionLeavesTheFamilyAlone) {
  SmallChart();
  Put(Ledger(), "10001002", "Odd level", "Z", "R", "10001002");
  ASSERT_TRUE(Run("C100010{Enter}Home sales{CtrlY}{Enter}{Enter}Q"));
  const std::vector<ChartRow> rows = Rows(Ledger());
  EXPECT_EQ(rows[2], (ChartRow{"100010", "Home sales", "A", "E", "", 0}));
  EXPECT_EQ(rows[4], (ChartRow{"10001002", "Odd level", "Z", "R", "10001002", 0}));
}

TEST_F(HeadingCodesTest, NextAndPrevStepThroughHeadingsOnly) {
  SmallChart();
  struct Case {
    const char* keys;
    const char* code;
    const char* description;
    const char* count;
  };
  const Case cases[] = {
      {"N", "1000-00", "Sales", "3"},  // from an empty screen: the first heading
      {"P", "1000-00", "Sales", "3"},  // Prev from an empty screen does the same
      {"NN", "1000-10", "Local sales", "1"},
      {"NNN", "2000-00", "Costs", "1"},
      {"NNNN", "2000-00", "Costs", "1"},  // past the last: the last stays
      {"NNNNP", "1000-10", "Local sales", "1"},
      {"NP", "1000-00", "Sales", "3"},  // before the first: the first stays
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(Run(c.keys));
    EXPECT_EQ(fx_.At(8, 16, 7), c.code) << c.keys;
    EXPECT_EQ(fx_.At(11, 23, 25), c.description) << c.keys;
    EXPECT_EQ(fx_.At(14, 42, 4), std::string(4 - strlen(c.count), ' ') + c.count) << c.keys;
  }
}

TEST_F(HeadingCodesTest, RefusedCodesShowTheirMessageAndWriteNothing) {
  SmallChart();
  struct Case {
    const char* keys;
    const char* message;
  };
  const Case cases[] = {
      {"A000000{Enter}", "Illegal account number"},
      {"A10{Enter}", "Illegal account number"},  // blanks left in the code
      {"A100000{Enter}", "Header already exists"},
      {"A300010{Enter}", "Missing Header account"},
      {"E300000{Enter}", "Missing account"},
      {"C100020{Enter}", "Missing account"},
      {"D300000{Enter}", "Missing account"},
  };
  const std::vector<ChartRow> ledger = Rows(Ledger());
  const std::vector<ChartRow> budget = Rows(Budget());
  for (const Case& c : cases) {
    EXPECT_FALSE(Run(c.keys));
    EXPECT_EQ(fx_.Message(), c.message) << c.keys;
    EXPECT_EQ(s().screen.cursor_row(), 8) << c.keys;
  }
  ASSERT_TRUE(Run("A300010{Enter}{Esc}Q"));
  EXPECT_EQ(Rows(Ledger()), ledger);
  EXPECT_EQ(Rows(Budget()), budget);
}

TEST_F(HeadingCodesTest, AHeadingWithoutALevelCannotBeCarriedThroughEnquire) {
  PutHeading("300000  ", "No level", " ");
  EXPECT_FALSE(Run("E300000{Enter}"));
  EXPECT_EQ(fx_.Message(), "Must enter a reporting level");
  EXPECT_TRUE(Run("E300000{Enter}{Esc}Q"));
}

TEST_F(HeadingCodesTest, HeadingsInUseAreNotDeleted) {
  SmallChart();
  PutHeading("100020  ", "Export", "A");
  PutHeading("300000  ", "Tools", "A");
  PutHeading("300010  ", "Hand tools", "A");
  PutHeading("400000  ", "Plant", "A");
  Put(Ledger(), "40000001", "Crane", "A", "A", "40000001");  // in the ledger chart only
  const std::vector<ChartRow> ledger = Rows(Ledger());
  const std::vector<ChartRow> budget = Rows(Budget());

  // A main heading with only a sub-heading under it counts it.
  EXPECT_FALSE(Run("E300000{Enter}"));
  EXPECT_EQ(fx_.At(14, 42, 4), "   1");
  for (const char* keys :
       {"D300000{Enter}", "D100000{Enter}", "D100010{Enter}", "D400000{Enter}"}) {
    EXPECT_FALSE(Run(keys));
    EXPECT_EQ(fx_.Message(), "Header in use - cannot be deleted") << keys;
  }
  EXPECT_EQ(Rows(Ledger()), ledger);
  EXPECT_EQ(Rows(Budget()), budget);

  // Unused: gone from both charts at once, without a question.
  ASSERT_TRUE(Run("D100020{Enter}D300010{Enter}Q"));
  for (const std::string& table : {Ledger(), Budget()}) {
    for (const ChartRow& row : Rows(table)) {
      EXPECT_NE(row.code, "100020") << table;
      EXPECT_NE(row.code, "300010") << table;
    }
  }
  EXPECT_EQ(Rows(Ledger()).size(), ledger.size() - 2);
  EXPECT_EQ(Rows(Budget()).size(), budget.size() - 2);
}

TEST_F(HeadingCodesTest, AFailureHalfWayLeavesBothChartsAsTheyWere) {
  // A damaged ledger chart that lacks a field: writing the twin fails after
  // the heading chart has had its record.
  Layout fields = LayoutOf("ACCTMPLT").fields;
  std::erase_if(fields, [](const FieldDef& f) { return f.name == "ACCTYPE"; });
  {
    Table damaged = Table::Create(s().dir, Ledger(), fields);
    damaged.IndexOn("accnumber", Ledger());
  }
  EXPECT_FALSE(Run("A100000{Enter}Sales{Enter}A{Enter}"));
  EXPECT_NE(fx_.Message().find("ACCTYPE"), std::string::npos) << fx_.Message();
  EXPECT_TRUE(Rows(Budget()).empty());
  Table ledger = Table::Open(s().dir, Ledger(), {Ledger()});
  EXPECT_TRUE(ledger.Eof());
}

}  // namespace
}  // namespace kav
