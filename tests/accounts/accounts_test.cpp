// The account screen through scripted keys on a real ledger: accounts made
// under existing headings, their budget accounts, browsing past headings,
// the refusals, and deletion only of accounts no transaction line uses.
#include "accounts/accounts.h"

#include <gtest/gtest.h>

#include "accounts/heading_codes.h"
#include "accounts/reporting_levels.h"
#include "chart_fixture.h"
#include "support/screen_change.h"
#include "support/write_sweep.h"

namespace kav {
namespace {

class AccountsTest : public ChartTest {
 protected:
  // Hides the two-argument Run of ChartTest, so a test here that needs another screen must call
  // ChartTest::Run by its full name.
  bool Run(std::string_view keys) { return ChartTest::Run(ACCMOD, keys); }

  // Headings 1000 (with sub-heading 10, whose level differs) and 2000, in
  // both charts; no accounts yet.
  void Headings() {
    // Codes are padded to 8 characters. A blank sorts before a digit, so in code order a heading
    // comes ahead of its accounts: "100000  ", then "10000001", then "100010  ".
    PutHeading("100000  ", "Sales", "A");
    PutHeading("100010  ", "Local sales", "Z");
    PutHeading("200000  ", "Costs", "C");
  }
  // The heading, sub-heading and account rows as shown.
  std::string Shown() {
    // Gives for example "1000-10-01 Shop sales". The expectations in these tests rely on At
    // dropping trailing blanks and keeping leading ones.
    return fx_.At(7, 13, 4) + "-" + fx_.At(8, 15, 2) + "-" + fx_.At(9, 15, 2) + " " +
           fx_.At(9, 18, 25);
  }
};

TEST_F(AccountsTest, ANewAccountTakesItsMainHeadingsLevelAndEntersTheBudgetChart) {
  Headings();
  // The bare Enter after the type accepts the budget account offered, which is the account's own
  // code. The level stored is A from heading 1000, not Z from sub-heading 10.
  ASSERT_TRUE(Run("A1000{Enter}10{Enter}01{Enter}Shop sales{Enter}r{Enter}{Enter}Q"));
  EXPECT_EQ(Find(Ledger(), "10001001"),
            (ChartRow{"10001001", "Shop sales", "A", "R", "10001001", 0}));
  // Its own budget account, which the budget chart lacked, is added there too.
  EXPECT_EQ(Find(Budget(), "10001001"),
            (ChartRow{"10001001", "Shop sales", "A", "R", "10001001", 0}));
  // Three headings plus the one mirrored account.
  EXPECT_EQ(Rows(Budget()).size(), 4u);
}

TEST_F(AccountsTest, ABudgetAccountOfAnotherCodeMustExistInTheBudgetChart) {
  Headings();
  Put(Budget(), "20000001", "Rent budget", "C", "E", "20000001");
  const std::vector<ChartRow> budget = Rows(Budget());

  // Run is false because the keys run out while the form still waits in the budget account field,
  // row 10, after the refusal.
  EXPECT_FALSE(Run("A1000{Enter}10{Enter}03{Enter}Hire{Enter}{Enter}30000001{Enter}"));
  EXPECT_EQ(fx_.Message(), "Budget account not defined");
  EXPECT_EQ(s().screen.cursor_row(), 10);
  // CtrlY empties the offered code, so a blank budget account is entered; it gets a different
  // message from an unknown one.
  EXPECT_FALSE(Run("A1000{Enter}10{Enter}03{Enter}Hire{Enter}{Enter}{CtrlY}{Enter}"));
  EXPECT_EQ(fx_.Message(), "Illegal budget account");
  // Esc gives up the refused form and Q then quits, leaving the three headings as the whole ledger
  // chart.
  ASSERT_TRUE(Run("A1000{Enter}10{Enter}03{Enter}Hire{Enter}{Enter}30000001{Enter}{Esc}Q"));
  EXPECT_EQ(Rows(Ledger()).size(), 3u);

  // 20000001 is in the budget chart, so it is accepted. The type is passed with a bare Enter and
  // is stored as E.
  ASSERT_TRUE(Run("A1000{Enter}10{Enter}02{Enter}Rent share{Enter}{Enter}20000001{Enter}Q"));
  EXPECT_EQ(Find(Ledger(), "10001002"),
            (ChartRow{"10001002", "Rent share", "A", "E", "20000001", 0}));
  EXPECT_EQ(Rows(Budget()), budget);  // nothing mirrored for another code
}

TEST_F(AccountsTest, TheTypeIsOneOfAEOLR) {
  Headings();
  EXPECT_FALSE(Run("A2000{Enter}00{Enter}01{Enter}Rent{Enter}x{Enter}"));
  EXPECT_EQ(fx_.Message(), "");
  EXPECT_EQ(s().screen.cursor_row(), 8);  // refused without a word
  EXPECT_EQ(s().screen.cursor_col(), 74);

  // One script adds accounts 20000001 to 20000005, one for each type. The first also tries x,
  // which proves that a refused type can be typed over without starting the form again.
  std::string keys;
  const std::string types = "aeolr";
  for (size_t i = 0; i < types.size(); ++i) {
    keys += "A2000{Enter}00{Enter}0" + std::to_string(i + 1) + "{Enter}Item{Enter}";
    keys += (i == 0 ? "x{Enter}" : "");
    keys += std::string(1, types[i]) + "{Enter}{Enter}";
  }
  ASSERT_TRUE(Run(keys + "Q"));
  std::string stored;
  for (const ChartRow& row : Rows(Ledger())) {
    // The length test leaves out heading 200000, whose trimmed code has 6 characters and whose own
    // type E would otherwise slip into the result. Rows come in code order, so the types join up
    // in the order they were entered.
    if (row.code.rfind("200000", 0) == 0 && row.code.size() == 8) stored += row.type;
  }
  EXPECT_EQ(stored, "AEOLR");
}

TEST_F(AccountsTest, RefusedCodesShowTheirMessage) {
  Headings();
  Put(Ledger(), "10001001", "Shop sales", "A", "R", "10001001");
  // The keys stop right after the refused field. For example, 1000 with 20 passes the main heading
  // and fails on the absent 100020, while 1000, 10 and 01 fails on the account put in above.
  const std::pair<const char*, const char*> cases[] = {
      {"A3000{Enter}", "Missing Header"},
      {"A1000{Enter}20{Enter}", "Missing Subheader"},
      {"A1000{Enter}10{Enter}00{Enter}", "Invalid account number"},
      {"A1000{Enter}10{Enter}1{Enter}", "Invalid account number"},
      {"A1000{Enter}10{Enter}01{Enter}", "Account already exists"},
      {"E1000{Enter}10{Enter}09{Enter}", "Missing account"},
      {"D1000{Enter}00{Enter}09{Enter}", "Missing account"},
  };
  const std::vector<ChartRow> ledger = Rows(Ledger());
  for (const auto& [keys, message] : cases) {
    EXPECT_FALSE(Run(keys));
    EXPECT_EQ(fx_.Message(), message) << keys;
  }
  EXPECT_EQ(Rows(Ledger()), ledger);
}

TEST_F(AccountsTest, NextAndPrevStepThroughAccountsOnly) {
  Headings();
  Put(Ledger(), "10000001", "Direct sales", "A", "R", "10000001");
  Put(Ledger(), "10001001", "Shop sales", "A", "R", "10001001", 123456);
  Put(Ledger(), "10001002", "Mail order", "A", "R", "10001002");
  // A case starts the screen afresh, so its keys count steps from an empty form. NNNN takes three
  // steps to 10001002 and stays there on the fourth, which is why NNNNP lands on 10001001.
  const std::pair<const char*, const char*> cases[] = {
      {"N", "1000-00-01 Direct sales"},  // from an empty screen, past the headings
      {"P", "1000-00-01 Direct sales"},
      {"NN", "1000-10-01 Shop sales"},
      {"NNN", "1000-10-02 Mail order"},
      {"NNNN", "1000-10-02 Mail order"},  // past the last (heading 2000 is skipped)
      {"NNNNP", "1000-10-01 Shop sales"},
      {"NP", "1000-00-01 Direct sales"},
  };
  for (const auto& [keys, shown] : cases) {
    EXPECT_FALSE(Run(keys));
    EXPECT_EQ(Shown(), shown) << keys;
  }
  // Sub-heading 00: the main heading's description on both rows.
  EXPECT_FALSE(Run("N"));
  EXPECT_EQ(fx_.At(7, 18, 25), "Sales");
  EXPECT_EQ(fx_.At(8, 18, 25), "Sales");
  EXPECT_EQ(fx_.At(8, 74, 1), "R");
  EXPECT_EQ(fx_.At(10, 67, 10), "1000-00-01");
  EXPECT_EQ(fx_.At(13, 67, 11), "       0.00");
  // The second account lies under sub-heading 10, so row 8 now has a description of its own, and
  // the balance of 123456 cents appears as 1234.56.
  EXPECT_FALSE(Run("NN"));
  EXPECT_EQ(fx_.At(7, 18, 25), "Sales");
  EXPECT_EQ(fx_.At(8, 18, 25), "Local sales");
  EXPECT_EQ(fx_.At(13, 67, 11), "    1234.56");
}

TEST_F(AccountsTest, ChangeWritesDescriptionTypeAndBudgetAccountButNotTheLevel) {
  Headings();
  // Level Q matches neither heading 1000 (A) nor sub-heading 10 (Z), so a level taken again from
  // either one would show up.
  Put(Ledger(), "10001001", "Shop sales", "Q", "R", "10001001");
  Put(Budget(), "10001001", "Shop sales", "Q", "R", "10001001");
  // Typing replaces the old text in place, so without CtrlY "Counter" over "Shop sales" would
  // leave "Counterles".
  ASSERT_TRUE(Run("C1000{Enter}10{Enter}01{Enter}Counter{CtrlY}{Enter}a{Enter}{Enter}Q"));
  EXPECT_EQ(Find(Ledger(), "10001001"), (ChartRow{"10001001", "Counter", "Q", "A", "10001001", 0}));
  // Unlike adding, a change is not carried over to the budget chart, even for an account that is
  // its own budget account.
  EXPECT_EQ(Find(Budget(), "10001001"),
            (ChartRow{"10001001", "Shop sales", "Q", "R", "10001001", 0}));
}

TEST_F(AccountsTest, OnlyAnAccountNoLineUsesIsDeleted) {
  Headings();
  // The balance of 500.00 is there to show that only transaction lines block a deletion, not money
  // on the account.
  Put(Ledger(), "10000001", "Direct sales", "A", "R", "10000001", 50000);
  Put(Ledger(), "10001001", "Shop sales", "A", "R", "10001001");
  Put(Ledger(), "10001002", "Mail order", "A", "R", "10001002");
  PutLine(s().files.TRNFILE, "10001001", 1000);   // a closed or posted batch
  PutLine(s().files.ATNFILE, "10001002", -1000);  // an open batch
  // Just the three headings are in this chart, so the deletion below has no budget record to take
  // with it.
  const std::vector<ChartRow> budget = Rows(Budget());

  for (const char* keys : {"D1000{Enter}10{Enter}01{Enter}", "D1000{Enter}10{Enter}02{Enter}"}) {
    EXPECT_FALSE(Run(keys));
    EXPECT_EQ(fx_.Message(), "Account used - cannot be deleted") << keys;
  }
  // No line refers to it: deleted at once, whatever its balance.
  ASSERT_TRUE(Run("D1000{Enter}00{Enter}01{Enter}Q"));
  std::vector<std::string> codes;
  for (const ChartRow& row : Rows(Ledger())) codes.push_back(row.code);
  EXPECT_EQ(codes,
            (std::vector<std::string>{"100000", "100010", "10001001", "10001002", "200000"}));
  EXPECT_EQ(Rows(Budget()), budget);
}

TEST_F(AccountsTest, DeletingAnAccountTakesTheBudgetRecordItsAddingMadeAndFreesItsHeading) {
  PutHeading("300000  ", "Plant", "C");
  ASSERT_TRUE(Run("A3000{Enter}00{Enter}01{Enter}Crane{Enter}a{Enter}{Enter}Q"));
  // Confirms that adding made the budget record; without this check, its absence after the
  // deletion would prove nothing.
  ASSERT_EQ(Find(Budget(), "30000001").code, "30000001");

  ASSERT_TRUE(Run("D3000{Enter}00{Enter}01{Enter}Q"));
  EXPECT_EQ(Find(Ledger(), "30000001"), ChartRow{});
  EXPECT_EQ(Find(Budget(), "30000001"), ChartRow{});
  // Nothing is left under the heading in either chart, so it can go too.
  ASSERT_TRUE(ChartTest::Run(HEADCODE, "D300000{Enter}Q"));
  EXPECT_EQ(fx_.Message(), "");
  EXPECT_TRUE(Rows(Ledger()).empty());
  EXPECT_TRUE(Rows(Budget()).empty());
}

TEST_F(AccountsTest, AFailureAtAnyWriteOfADeletionLeavesBothChartsAsTheyWere) {
  PutHeading("300000  ", "Plant", "C");
  // This record has no amount and names itself as its budget account, just as adding would have
  // made it, so the deletion has to change both charts.
  Put(Budget(), "30000001", "Crane", "C", "A", "30000001");
  Put(Ledger(), "30000001", "Crane", "C", "A", "30000001");
  testing::WriteSweep sweep;
  sweep.root = fx_.dir();
  testing::ExpectAllOrNothing(sweep, [&] {
    return testing::RunScreenChange(fx_,
                                    {"DeleteAccount", ACCMOD, "D3000{Enter}00{Enter}01{Enter}"});
  });
  // An empty row means not found. Both records being gone shows that the deletion did go through
  // in the end, so the sweep was not merely comparing refusals.
  EXPECT_EQ(Find(Ledger(), "30000001"), ChartRow{});
  EXPECT_EQ(Find(Budget(), "30000001"), ChartRow{});
}

TEST_F(AccountsTest, ABudgetRecordTheImportBroughtStaysWhenItsAccountIsDeleted) {
  struct Case {
    const char* why;
    std::string code;
    std::string budget_account;  // the budget record's own ACCBUDACC
    int64_t budget_cents;
    std::string reported_by;  // another ledger account naming it as budget account
  };
  // Each case departs in one point from the record that adding makes: an amount of 2500.00, a
  // different budget account, or a second ledger account, 30000009, that reports to it.
  const std::vector<Case> cases = {{"a budget amount", "30000001", "30000001", 250000, ""},
                                   {"another budget account", "30000002", "30000099", 0, ""},
                                   {"used by another account", "30000003", "30000003", 0, "30000009"}};
  PutHeading("300000  ", "Plant", "C");
  for (const Case& c : cases) {
    Put(Budget(), c.code, c.why, "C", "E", c.budget_account, c.budget_cents);
    Put(Ledger(), c.code, c.why, "C", "A", c.code);
    if (!c.reported_by.empty()) Put(Ledger(), c.reported_by, "Hoist", "C", "A", c.code);
  }
  const std::vector<ChartRow> budget = Rows(Budget());

  for (const Case& c : cases) {
    // substr(6) takes the account part of the code, so "30000002" is typed as 02 under heading
    // 3000, sub-heading 00.
    ASSERT_TRUE(Run("D3000{Enter}00{Enter}" + c.code.substr(6) + "{Enter}Q")) << c.why;
    EXPECT_EQ(Find(Ledger(), c.code), ChartRow{}) << c.why;
  }
  EXPECT_EQ(Rows(Budget()), budget);
  // The budget records that stayed, and account 30000009 in the ledger chart, still lie under
  // heading 3000, so it cannot be deleted.
  EXPECT_FALSE(ChartTest::Run(HEADCODE, "D300000{Enter}"));
  EXPECT_EQ(fx_.Message(), "Header in use - cannot be deleted");
}

TEST_F(AccountsTest, ReadAccessOffersOnlyEnquiryOnEveryChartScreen) {
  Headings();
  s().ACTION = "R";
  for (void (*screen)(Session&) : {HEADCODE, REPLEVEL, ACCMOD}) {
    // A, C and D are not offered and do nothing; E is.
    EXPECT_FALSE(ChartTest::Run(screen, "ACD"));
    // The offered options take 22 characters, centred in the 78 columns: (78 - 22) / 2 = 28 blanks
    // before them.
    EXPECT_EQ(fx_.At(20, 1, 78), std::string(28, ' ') + "Enquire/Next/Prev/Quit");
    EXPECT_NE(fx_.Row(21).find("QUIT to return to"), std::string::npos);
    // Row 21 changing from the menu's hint to the form's shows that E was taken, where A, C and D
    // left the menu standing.
    EXPECT_FALSE(ChartTest::Run(screen, "E"));
    EXPECT_NE(fx_.Row(21).find("ESC to QUIT"), std::string::npos);
  }
  EXPECT_EQ(Rows(Ledger()).size(), 3u);
}

}  // namespace
}  // namespace kav
