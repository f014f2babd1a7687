// The ledger's figures kept in step through a whole life cycle, driven through
// the real screens with scripted keys: references of all four kinds saved,
// batches closed, posted, a period closed, more entries, posted again, and
// the next period closed. After every step the same invariants are checked:
//  - the detail accounts add up to 0.00 and each equals what was posted on it;
//  - every heading and sub-heading equals the sum of the accounts beneath it;
//  - each bank's unpresented totals equal its items not presented, and the
//    items are the bank lines of the posted batches;
//  - SYSUNPOST is the number of batches not yet posted, open or closed;
//  - open lines belong to open batches, history lines to closed ones, and
//    every reference adds up to zero;
//  - after an end of period its rows are the chart's balances and assets +
//    liabilities + "----P&LA" is 0.00.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "entry/cheques.h"
#include "entry/deposits.h"
#include "entry/end_of_period.h"
#include "entry/journals.h"
#include "entry/petty_cash.h"
#include "entry/posting.h"
#include "ledger/account_code.h"
#include "ledger/periods.h"
#include "support/bank_records.h"
#include "support/posting_fixture.h"

namespace kav {
namespace {

// Keys of one grid line at a new line: account, narration 1 kept (the
// account's description), narration 2 kept, D/C, amount.
std::string GridLine(const std::string& acc, char dc, const std::string& amount) {
  return acc + "{Enter}{Enter}{Enter}" + std::string(1, dc) + "{Enter}" + amount + "{Enter}";
}

struct ChartRecord {
  std::string type;
  Money balance;
};

class LedgerInvariantsTest : public PostingFixture, public ::testing::Test {
 protected:
  LedgerInvariantsTest() {
    // The entry fixture's chart, typed, and a few more families: a loan
    // directly under its heading (sub-heading 00), revenue, overheads.
    Table chart = Open(s().files.ACCFILE, true);
    for (chart.GoTop(); !chart.Eof(); chart.Skip()) {
      const std::string code = chart.Str("ACCNUMBER");
      chart.SetStr("ACCTYPE", IFSHED(code) ? "E" : code.substr(0, 1) == "1" ? "A" : "E");
    }
    Account("200000  ", "E");
    Account("20000001", "L");
    Account("400000  ", "E");
    Account("400010  ", "E");
    Account("40001001", "R");
    Account("40001002", "R");
    Account("600000  ", "E");
    Account("60000001", "O");
    PutBank(s(), {1, "Main account", "10001001", "", "", 0, 0});
    PutBank(s(), {2, "Petty cash", "10001002", "", "", 0, 0});
    PutBook(s(), 1, 1001, 1250);
    PutBook(s(), 2, 5001, 5100);
  }

  // Runs a screen procedure on `keys`, which it must use up.
  void Run(const std::string& keys, void (*procedure)(Session&)) {
    Keys(keys);
    ASSERT_TRUE(RunScreen([&] { procedure(s()); })) << "the keys ran out; row 23: " << Row(23);
    EXPECT_EQ(console().pending(), 0u);
  }

  // Moves the session date into `period`, as the main menu would find it.
  void DateIn(int period) {
    s().CURPERIOD = period;
    s().TASKDATE = DTOC(PERBEGIN(s().cal, period) + 4, s().date_style);
  }

  std::map<std::string, ChartRecord> Chart() {
    std::map<std::string, ChartRecord> chart;
    Table t = Open(s().files.ACCFILE, true);
    for (t.GoTop(); !t.Eof(); t.Skip()) {
      chart[t.Str("ACCNUMBER")] = {t.Str("ACCTYPE"), t.Cents("ACCBAL")};
    }
    return chart;
  }

  std::set<int> BatchesWhere(bool (*pick)(const BatchRow&)) {
    std::set<int> ids;
    for (const BatchRow& b : Batches()) {
      if (pick(b)) ids.insert(b.id);
    }
    return ids;
  }

  // Sum of BRFAMT of the items not presented, per bank.
  std::map<int, Money> Unpresented(const std::string& table) {
    std::map<int, Money> sums;
    Table t = Open(table);
    for (t.GoTop(); !t.Eof(); t.Skip()) {
      if (!t.Bool("BRFPRESENT")) sums[static_cast<int>(t.Int("BRFBANK"))] += t.Cents("BRFAMT");
    }
    return sums;
  }

  // Every invariant of the ledger as it stands after `step`.
  void ExpectInvariants(const std::string& step) {
    SCOPED_TRACE(step);
    const std::map<std::string, ChartRecord> chart = Chart();
    const std::set<int> posted = BatchesWhere([](const BatchRow& b) { return b.posted; });
    const std::set<int> closed = BatchesWhere([](const BatchRow& b) { return b.closed; });
    const std::set<int> unposted = BatchesWhere([](const BatchRow& b) { return !b.posted; });

    // Lines where their batch's state puts them, references balanced.
    std::map<std::pair<int, std::string>, Money> references;
    for (const LineRow& l : Lines(s().files.ATNFILE)) {
      EXPECT_FALSE(closed.count(l.batch)) << "open line of closed batch " << l.batch;
      references[{l.batch, l.ref}] += l.amount;
    }
    std::map<std::string, Money> posted_on;  // account -> sum of its posted lines
    Money cheque_lines, deposit_lines;
    int bank_lines = 0;
    for (const LineRow& l : History()) {
      EXPECT_TRUE(closed.count(l.batch)) << "history line of open batch " << l.batch;
      references[{l.batch, l.ref}] += l.amount;
      if (!posted.count(l.batch)) continue;
      posted_on[l.acc] += l.amount;
      if (l.bank > 0) {
        ++bank_lines;
        (l.type == "C" ? cheque_lines : deposit_lines) += l.amount;
      }
    }
    for (const auto& [key, total] : references) {
      EXPECT_EQ(total, Money()) << "batch " << key.first << " reference '" << key.second << "'";
    }

    // Detail accounts: what was posted on them, adding up to zero.
    Money details;
    for (const auto& [code, record] : chart) {
      if (IFSHED(code)) continue;
      details += record.balance;
      const auto it = posted_on.find(code);
      EXPECT_EQ(record.balance, it == posted_on.end() ? Money() : it->second) << code;
    }
    EXPECT_EQ(details, Money()) << "the detail accounts do not balance";
    for (const auto& [code, amount] : posted_on) {
      EXPECT_TRUE(chart.count(code)) << "posted to " << code << ", which is not in the chart";
    }

    // Headings and sub-headings: the sum of the accounts beneath them.
    for (const auto& [code, record] : chart) {
      if (!IFSHED(code)) continue;
      Money beneath;
      for (const auto& [other, r] : chart) {
        if (IFSHED(other)) continue;
        if (IFHED(code) ? HEDCOD(other) == code : SHDCOD(other) == code) beneath += r.balance;
      }
      EXPECT_EQ(record.balance, beneath) << "heading " << code;
    }

    // Banks: totals from the items, items from the bank lines.
    const std::map<int, Money> cheques = Unpresented(s().files.BRCFILE);
    const std::map<int, Money> debits = Unpresented(s().files.BRBFILE);
    const std::map<int, Money> deposits = Unpresented(s().files.BRDFILE);
    for (const BankRow& bank : Banks(s())) {
      auto at = [&bank](const std::map<int, Money>& sums) {
        const auto it = sums.find(bank.id);
        return it == sums.end() ? Money() : it->second;
      };
      EXPECT_EQ(Money::FromCents(bank.unpresented_cheques), at(cheques) + at(debits))
          << "cheques of bank " << bank.id;
      EXPECT_EQ(Money::FromCents(bank.unpresented_deposits), at(deposits))
          << "deposits of bank " << bank.id;
    }
    EXPECT_EQ(Count(s().files.BRCFILE) + Count(s().files.BRDFILE), bank_lines);
    EXPECT_EQ(Table::Open(s().dir, s().files.BRCFILE).Sum("BRFAMT"), cheque_lines);
    EXPECT_EQ(Table::Open(s().dir, s().files.BRDFILE).Sum("BRFAMT"), deposit_lines);

    EXPECT_EQ(System().SYSUNPOST, static_cast<int>(unposted.size()));
  }

  // The period-balance rows of `period`, code to value.
  std::map<std::string, Money> Period(int period) {
    std::map<std::string, Money> rows;
    Table t = Open(s().files.ABLFILE, true);
    for (t.GoTop(); !t.Eof(); t.Skip()) {
      if (t.Int("ABLPER") != period) continue;
      const std::string code = t.Str("ABLACC");
      EXPECT_FALSE(rows.count(code)) << "two rows for " << code << " in period " << period;
      rows[code] = t.Cents("ABLV");
    }
    return rows;
  }

  // The rows of the period just closed against the chart, and the balance
  // sheet's equation.
  void ExpectPeriodClosed(int period) {
    SCOPED_TRACE("period " + std::to_string(period));
    const std::map<std::string, ChartRecord> chart = Chart();
    const std::map<std::string, Money> rows = Period(period);
    ASSERT_TRUE(rows.count(std::string(kProfitAndLossCode)));
    Money assets_and_liabilities, profit_and_loss;
    for (const auto& [code, record] : chart) {
      const auto it = rows.find(code);
      if (record.balance.IsZero()) {
        EXPECT_EQ(it, rows.end()) << "a row for " << code << ", whose balance is 0";
      } else {
        ASSERT_NE(it, rows.end()) << "no row for " << code;
        EXPECT_EQ(it->second, record.balance) << code;
      }
      if (IFSHED(code)) continue;
      if (record.type == "A" || record.type == "L") assets_and_liabilities += record.balance;
      if (record.type == "R" || record.type == "E" || record.type == "O") {
        profit_and_loss += record.balance;
      }
    }
    EXPECT_EQ(rows.size(), static_cast<size_t>(std::count_if(
                               chart.begin(), chart.end(),
                               [](const auto& r) { return !r.second.balance.IsZero(); })) +
                               1);
    const Money pandl = rows.at(std::string(kProfitAndLossCode));
    EXPECT_EQ(pandl, profit_and_loss);
    EXPECT_EQ(assets_and_liabilities + pandl, Money());
    EXPECT_FALSE(pandl.IsZero());  // the test ledger made a profit or a loss
    const SystemRecord sys = System();
    EXPECT_EQ(sys.SYSUPDATE, PEREND(s().cal, period));
    EXPECT_EQ(sys.SYSLPDATE, PEREND(s().cal, period + 1));
  }
};

TEST_F(LedgerInvariantsTest, EveryFigureStaysInStepFromEntryToTheSecondEndOfPeriod) {
  ExpectInvariants("a new ledger");

  // Journal batch 1: the loan paid into the bank, and a mixed entry.
  Run("M1{Enter}A"
      "LOAN{Enter}A" +
          GridLine("10001001", 'D', "10000") + GridLine("20000001", 'C', "10000") +
          "{Esc}Q"
          "{CtrlY}J2{Enter}A" +
          GridLine("50001001", 'D', "250.50") + GridLine("60000001", 'D', "49.50") +
          GridLine("40001001", 'C', "300") + "{Esc}Q{Esc}QN{Enter}",
      JOURNAL);
  ExpectInvariants("journal batch 1 saved, open");
  ASSERT_EQ(Lines(s().files.ATNFILE).size(), 5u);

  // Deposit batch 2 on bank 1: two deposits.
  Run("M2{Enter}1{Enter}A"
      "dep1{Enter}500{Enter}Takings{Enter}Shop{Enter}A" +
          GridLine("40001001", 'C', "500") +
          "{Esc}Q"
          "{CtrlY}dep2{Enter}120.25{Enter}Sundry{Enter}{Enter}A" +
          GridLine("40001002", 'C', "100") + GridLine("60000001", 'C', "20.25") +
          "{Esc}Q{Esc}QY{Enter}",
      DEPOSIT);
  ExpectInvariants("deposit batch 2 closed");

  // Cheque batch 3 on bank 1: cheques 1001 and 1002, the second of two lines.
  Run("M3{Enter}1{Enter}A"
      "1001{Enter}250{Enter}Rent{Enter}{Enter}A" +
          GridLine("60000001", 'D', "250") +
          "{Esc}Q"
          "{CtrlY}1002{Enter}75.10{Enter}Stock{Enter}{Enter}A" +
          GridLine("50001001", 'D', "70") + GridLine("50001002", 'D', "5.10") +
          "{Esc}Q{Esc}QY{Enter}",
      CHECK);
  ExpectInvariants("cheque batch 3 closed");

  // Petty-cash batch 4: a voucher, left open.
  Run("M4{Enter}A"
      "1{Enter}A" +
          GridLine("50001002", 'D', "12.50") + GridLine("10001002", 'C', "12.50") +
          "{Esc}Q{Esc}QN{Enter}",
      PETTY);
  ExpectInvariants("petty-cash batch 4 saved, open");

  // Batch 1 closed from its screen; 1, 2 and 3 posted while 4 stays open.
  Run("A{Esc}QY{Enter}", JOURNAL);
  ExpectInvariants("journal batch 1 closed");
  Run("1{Enter}2{Enter}3{Enter}4{Enter}{Esc}", POSTTRN);
  ExpectInvariants("batches 1 to 3 posted");
  EXPECT_EQ(System().SYSUNPOST, 1);

  // End of period is refused while batch 4 is open; closed and posted, it runs.
  DateIn(2);
  Run("", ENDPERP);
  EXPECT_EQ(Message(), "Cannot Continue as there are unposted batches");
  Run("A{Esc}QY{Enter}", PETTY);
  Run("4{Enter}{Esc}", POSTTRN);
  ExpectInvariants("batch 4 posted");
  Run("Y{Enter}Y{Enter}", ENDPERP);
  ExpectInvariants("period 1 closed");
  ExpectPeriodClosed(1);

  // In period 2: a stored journal reopened and changed on both sides, a new
  // one, a deposit on bank 2 and a cheque of bank 2's book.
  Run("M5{Enter}A"
      "R1{Enter}A" +
          GridLine("50001002", 'D', "40") + GridLine("10001001", 'C', "40") +
          "{Esc}Q{Esc}QN{Enter}",
      JOURNAL);
  Run("A{Enter}C1{Enter}{Enter}{Enter}{Enter}{Enter}44{Enter}{Enter}{Enter}{Enter}{Enter}44{Enter}"
      "{Esc}Q"
      "{CtrlY}R2{Enter}A" +
          GridLine("40001001", 'D', "30") + GridLine("20000001", 'C', "30") +
          "{Esc}Q{Esc}QY{Enter}",
      JOURNAL);
  ExpectInvariants("journal batch 5 changed and closed");
  Run("M6{Enter}2{Enter}A"
      "float{Enter}60{Enter}Float top-up{Enter}{Enter}A" +
          GridLine("10001001", 'C', "60") + "{Esc}Q{Esc}QY{Enter}",
      DEPOSIT);
  Run("M7{Enter}2{Enter}A"
      "5001{Enter}15{Enter}Taxi{Enter}{Enter}A" +
          GridLine("60000001", 'D', "15") + "{Esc}Q{Esc}QY{Enter}",
      CHECK);
  ExpectInvariants("batches 6 and 7 closed");
  Run("7{Enter}5{Enter}6{Enter}{Esc}", POSTTRN);
  ExpectInvariants("batches 5 to 7 posted");

  DateIn(3);
  Run("Y{Enter}Y{Enter}", ENDPERP);
  ExpectInvariants("period 2 closed");
  ExpectPeriodClosed(2);

  // The figures the bookkeeper would check by hand.
  EXPECT_TRUE(Lines(s().files.ATNFILE).empty());
  EXPECT_EQ(History().size(), 25u);
  EXPECT_EQ(BatchesWhere([](const BatchRow& b) { return b.posted; }).size(), 7u);
  const std::map<std::string, ChartRecord> chart = Chart();
  // Loan 10000.00, deposits 500.00 and 120.25, cheques 250.00 and 75.10,
  // journal 44.00, 60.00 moved to the float.
  EXPECT_EQ(chart.at("10001001").balance, M("10191.15"));
  // Voucher 12.50, the 60.00 deposit, cheque 15.00.
  EXPECT_EQ(chart.at("10001002").balance, M("32.50"));
  // Revenue 900.00 against costs of 617.35 in period 1: a profit of 282.65;
  // 193.65 by the end of period 2, after 30.00 of revenue reversed and 59.00
  // more of costs.
  EXPECT_EQ(Period(1).at("----P&LA"), M("-282.65"));
  EXPECT_EQ(Period(2).at("----P&LA"), M("-193.65"));
  EXPECT_EQ(BankTotals(1), std::make_pair(M("-325.10"), M("620.25")));
  EXPECT_EQ(BankTotals(2), std::make_pair(M("-15.00"), M("60.00")));
}

}  // namespace
}  // namespace kav
