// Balances sum every line ever posted and are never reset, so a new ledger
// keeps them in N 15.2: a credit balance of fifty million is posted and stored
// whole. A ledger made with the narrower balances refuses the batch that would
// overflow, names the account, and changes nothing.
#include <gtest/gtest.h>

#include <string>

#include "entry/posting.h"
#include "platform/storage/dbf_table.h"
#include "support/posting_fixture.h"

namespace kav {
namespace {

class BalanceWidthTest : public ::testing::Test {
 protected:
  Session& s() { return fx_.s(); }

  // Revenue heading 4000, its sub-heading 10 and account 01, all holding
  // `balance`, beside the fixture's bank account 1000-10-01.
  void Chart(Money balance) {
    fx_.Account("400000  ", "E", balance);
    fx_.Account("400010  ", "E", balance);
    fx_.Account("40001001", "R", balance);
  }
  // A closed journal moving `amount` from the bank to the revenue account.
  void Journal(int id, Money amount) {
    fx_.Batch(id, "J", true);
    fx_.Line(Trn(id, "J", "SALES", "40001001", -amount));
    fx_.Line(Trn(id, "J", "SALES", "10001001", amount));
  }
  // The ACCBAL bytes of a chart record as they stand in the file.
  std::string StoredBalance(const std::string& code) {
    Table chart = Table::Open(s().dir, s().files.ACCFILE, {s().files.ACCFILE});
    EXPECT_TRUE(chart.Seek(code));
    return chart.Str("ACCNUMBER") == code ? ToString(chart.Cents("ACCBAL")) : "";
  }
  // Runs POSTTRN until the keys run out, so the message line can be read.
  void PostAndStop(std::string_view keys) {
    fx_.Keys(keys);
    EXPECT_FALSE(fx_.RunScreen([this] { POSTTRN(s()); }));
  }

  PostingFixture fx_;
};

TEST_F(BalanceWidthTest, ACreditBalanceOfFiftyMillionIsPostedAndStoredWhole) {
  Chart(M("-40000000.01"));
  Journal(1, M("9999999.99"));  // the largest credit a line can hold
  PostAndStop("1{Enter}");
  EXPECT_EQ(fx_.Message(), "Printed to PRINTOUT\\KAV00001 - F8 to view");
  EXPECT_TRUE(fx_.Posted(1));
  for (const char* code : {"40001001", "400010  ", "400000  "}) {
    EXPECT_EQ(fx_.Balance(code), M("-50000000.00")) << code;
    EXPECT_EQ(StoredBalance(code), "-50000000.00") << code;
  }
  EXPECT_EQ(fx_.Balance("100000  "), M("9999999.99"));
}

TEST_F(BalanceWidthTest, AnOldWidthLedgerRefusesTheOverflowNamingTheAccount) {
  // The chart as a ledger made with the narrower balance field has it.
  {
    Table chart = Table::Open(s().dir, s().files.ACCFILE);
    Layout old = chart.fields();
    for (FieldDef& f : old) {
      if (f.name == "ACCBAL") f.width = 11;
    }
    Table::Create(s().dir, s().files.ACCFILE, old).IndexOn("accnumber", s().files.ACCFILE);
  }
  fx_.Account("100000  ", "E");
  fx_.Account("100010  ", "E");
  fx_.Account("10001001", "A");
  Chart(M("-9999000.00"));
  Journal(1, M("500.00"));  // fits: -9,999,500.00
  Journal(2, M("600.00"));  // would reach -10,000,100.00
  PostAndStop("1{Enter}");
  EXPECT_EQ(fx_.Message(), "Printed to PRINTOUT\\KAV00001 - F8 to view");
  ASSERT_TRUE(fx_.Posted(1));

  const auto before = fx_.Snapshot();
  PostAndStop("2{Enter}");
  const std::string message = fx_.Message();
  EXPECT_EQ(message, "Not posted: 4000-10-01 balance overflows; rebuild balances with wider fields");
  EXPECT_LE(message.size(), 79u);
  EXPECT_EQ(fx_.Snapshot(), before);
  EXPECT_FALSE(fx_.Posted(2));
  EXPECT_EQ(fx_.Balance("40001001"), M("-9999500.00"));
}

}  // namespace
}  // namespace kav
