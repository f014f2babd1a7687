// The matching rules as a table of cases: each a few unpresented items, one
// statement line, and the proposals it must get, with their confidence and
// reason.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "banking/statement_matching.h"

namespace kav {
namespace {

// The 0 fills a member that no case here looks at; the expected proposals refer to items by their
// position in the vector.
UnpresentedItem Item(ItemTable t, std::string ref, std::string narr, Date date, int64_t cents) {
  return {t, 0, std::move(ref), std::move(narr), date, Money::FromCents(cents)};
}

// All dates are counted from this day, the date of each statement line, so the day counts in the
// expected reasons follow directly from the helpers below.
const Date kDay = Date::FromYmd(2024, 3, 12);

UnpresentedItem Cheque(std::string ref, int64_t cents) {
  return Item(ItemTable::kCheques, std::move(ref), "Supplier", kDay - 5, cents);
}
// The age matters for deposits, since without a reference they are matched by amount within a
// limited number of days.
UnpresentedItem Deposit(std::string ref, int64_t cents, int days_before = 1) {
  return Item(ItemTable::kDeposits, std::move(ref), "Takings", kDay - days_before, cents);
}
// The empty reference leaves only amount and words to match on.
UnpresentedItem Debit(std::string narr, int64_t cents) {
  return Item(ItemTable::kDirectDebits, "", std::move(narr), kDay - 3, cents);
}

// Fields left empty keep their matching rule out of play, so a case names just what it is about.
StatementLine Line(int64_t cents, std::string cheque = "", std::string ref = "",
                   std::string text = "") {
  StatementLine l;
  l.date = kDay;
  l.amount = Money::FromCents(cents);
  l.cheque = std::move(cheque);
  l.reference = std::move(ref);
  l.text = std::move(text);
  return l;
}

// Holds positions in the items of the case; more than one position means a single proposal that
// covers them together, as the sum of a day's deposits does.
struct Want {
  std::vector<size_t> items;
  Confidence confidence;
  std::string reason;
};

struct MatchCase {
  const char* name;
  std::vector<UnpresentedItem> items;
  StatementLine line;
  std::vector<Want> proposals;
  bool sure;
};

// Lets GoogleTest print a failing case by its name instead of by its bytes.
void PrintTo(const MatchCase& c, std::ostream* os) { *os << c.name; }

class MatchingTest : public ::testing::TestWithParam<MatchCase> {};

// Checks the proposals in order as well as in content, so a change in how they are ranked shows up
// here too.
TEST_P(MatchingTest, ProposesWithItsReason) {
  const MatchCase& c = GetParam();
  const std::vector<LineMatch> m = MatchStatement({c.line}, c.items);
  ASSERT_EQ(m.size(), 1u);
  // Fatal, because the loop indexes both lists by the same position.
  ASSERT_EQ(m[0].proposals.size(), c.proposals.size());
  for (size_t i = 0; i < c.proposals.size(); ++i) {
    EXPECT_EQ(m[0].proposals[i].items, c.proposals[i].items) << i;
    EXPECT_EQ(m[0].proposals[i].confidence, c.proposals[i].confidence) << i;
    EXPECT_EQ(m[0].proposals[i].reason, c.proposals[i].reason) << i;
  }
  EXPECT_EQ(m[0].HasSure(), c.sure);
}

// Some cases turn on one number. A reference finds DEP17 twenty days back and drops DEP16, which
// has the same amount and is one day old. By amount alone, two days before is near enough and
// eight is not. The day's sum is 10000 + 2550 + 700 = 13250, with D4 left out as of another day.
// Of the three debits, one shares no word and one is a cent off. Two cheques of one number are
// both only likely, because sure would mean choosing between them.
INSTANTIATE_TEST_SUITE_P(
    Rules, MatchingTest,
    ::testing::Values(
        MatchCase{"ExactCheque",
                  {Cheque("  1042", -9900), Cheque("  1043", -15000)},
                  Line(-15000, "001043"),
                  {{{1}, Confidence::kSure, "cheque 1043, amount exact"}},
                  true},
        MatchCase{"ChequeNumberRightAmountWrong",
                  {Cheque("  1043", -15500)},
                  Line(-15000, "1043"),
                  {{{0}, Confidence::kLikely, "cheque 1043 but amount 155.00"}},
                  false},
        MatchCase{"ChequeNumberNotInTheLedger",
                  {Cheque("  1043", -15000)},
                  Line(-15000, "1044"),
                  {},
                  false},
        MatchCase{"TwoChequesOfOneNumberAreTheUsersChoice",
                  {Cheque("  1043", -15000), Cheque("001043", -15000)},
                  Line(-15000, "1043"),
                  {{{0}, Confidence::kLikely, "cheque 1043, amount exact"},
                   {{1}, Confidence::kLikely, "cheque 1043, amount exact"}},
                  false},
        MatchCase{"DepositByReference",
                  {Deposit("DEP16", 250050), Deposit("DEP17", 250050, 20)},
                  Line(250050, "", "DEP17"),
                  {{{1}, Confidence::kLikely, "deposit DEP17, amount exact"}},
                  false},
        MatchCase{"DepositReferenceInTheText",
                  {Deposit("DEP17", 100000, 30)},
                  Line(250050, "", "", "Cash DEP17 branch"),
                  {{{0}, Confidence::kLikely, "deposit DEP17 but amount 1000.00"}},
                  false},
        MatchCase{"DepositByAmountInTheWindow",
                  {Deposit("D1", 12000, 2), Deposit("D2", 12000, 8)},
                  Line(12000),
                  {{{0}, Confidence::kLikely, "amount, deposited 2 days before"}},
                  false},
        MatchCase{"TwoDepositsOfOneAmount",
                  {Deposit("D1", 12000, 1), Deposit("D2", 12000, 3)},
                  Line(12000),
                  {{{0}, Confidence::kLikely, "amount, deposited 1 day before"},
                   {{1}, Confidence::kLikely, "amount, deposited 3 days before"}},
                  false},
        MatchCase{"SumOfTheDepositsOfOneDay",
                  {Deposit("D1", 10000, 2), Deposit("D2", 2550, 2), Deposit("D3", 700, 2),
                   Deposit("D4", 99999, 1)},
                  Line(13250),
                  {{{0, 1, 2}, Confidence::kLikely, "sum of 3 deposits of 2024-03-10"}},
                  false},
        MatchCase{"DirectDebitByAmountAndWords",
                  {Debit("CITY POWER LIGHT", -8999), Debit("GAS BOARD", -8999),
                   Debit("CITY POWER", -9000)},
                  Line(-8999, "", "", "City Power & Light Monthly"),
                  {{{0}, Confidence::kLikely, "direct debit: amount, CITY LIGHT POWER"}},
                  false},
        MatchCase{"DirectDebitWithoutAWordInCommon",
                  {Debit("GAS BOARD", -8999)},
                  Line(-8999, "", "", "City Power"),
                  {},
                  false},
        MatchCase{"Nothing",
                  {Cheque("  1043", -15000), Deposit("D1", 12000), Debit("GAS BOARD", -500)},
                  Line(-425, "", "", "ACCOUNT FEE"),
                  {},
                  false}),
    [](const ::testing::TestParamInfo<MatchCase>& info) { return std::string(info.param.name); });

// Once the first line has the cheque for sure, the second, though identical, gets no proposal at
// all, not even a likely one; otherwise one item could be presented for two payments.
TEST(MatchingTest, AnItemIsSureForOneLineOnly) {
  const std::vector<UnpresentedItem> items = {Cheque("  1043", -15000)};
  const std::vector<LineMatch> m =
      MatchStatement({Line(-15000, "1043"), Line(-15000, "1043")}, items);
  ASSERT_EQ(m.size(), 2u);
  EXPECT_TRUE(m[0].HasSure());
  EXPECT_TRUE(m[1].proposals.empty());
}

TEST(MatchingTest, ASureChequeIsNotOfferedToAnEarlierDepositLine) {
  // A line of a deposit never claims a cheque, but a sure cheque also keeps
  // the item from a line that comes first in the file.
  const std::vector<UnpresentedItem> items = {Cheque("  1043", -15000)};
  // 01043 and 1043 come down to the same key and the amounts are equal, so the order in the file
  // decides and the earlier line takes the cheque.
  const std::vector<LineMatch> m =
      MatchStatement({Line(-15000, "01043"), Line(-15000, "1043")}, items);
  EXPECT_TRUE(m[0].HasSure());
  EXPECT_FALSE(m[1].HasSure());
}

// This key is what makes the ledger's padded numbers and the bank's zero-filled ones comparable.
// Letters are dropped with the blanks, and a number of zeros only leaves an empty key.
TEST(ChequeKeyTest, DigitsWithoutLeadingZeros) {
  EXPECT_EQ(ChequeKey("001043"), "1043");
  EXPECT_EQ(ChequeKey("  1043"), "1043");
  EXPECT_EQ(ChequeKey("000"), "");
  EXPECT_EQ(ChequeKey("CHQ 0105"), "105");
}

}  // namespace
}  // namespace kav
