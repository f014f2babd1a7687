// The ledger's figures kept in step through a whole life cycle, for the
// walks that drive it through the ledger's functions and through the entry
// screens: the small chart typed, with a loan directly under its heading
// (sub-heading 00), revenue and overheads, and two banks with a cheque book
// each. After every step the same invariants are checked:
//  - the detail accounts add up to 0.00 and each equals what was posted on it;
//  - every heading and sub-heading equals the sum of the accounts beneath it;
//  - each bank's unpresented totals equal its items not presented, and the
//    items are the bank lines of the posted batches;
//  - SYSUNPOST is the number of batches not yet posted, open or closed;
//  - open lines belong to open batches, history lines to closed ones, and
//    every reference adds up to zero;
//  - after an end of period its rows are the chart's balances and assets +
//    liabilities + "----P&LA" is 0.00.
// Header-only.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ledger/account_code.h"
#include "ledger/books.h"
#include "ledger/periods.h"
#include "ledger/profit_and_loss.h"
#include "platform/storage/dbf_table.h"
#include "support/bank_records.h"
#include "support/books_fixture.h"
#include "support/chart.h"
#include "support/ledger_records.h"

namespace kav {

struct ChartBalance {
  std::string type;
  Money balance;
};

class LedgerInvariants {
 public:
  // Lays the chart, banks and books down through `records`, the helpers on
  // `books`.
  LedgerInvariants(Books& books, LedgerRecords& records) : books_(books), r_(records) {
    // The small chart, typed, and a few more families: a loan directly under
    // its heading (sub-heading 00), revenue, overheads.
    TypeSmallChart(books_);
    r_.Account("200000  ", "E");
    r_.Account("20000001", "L");
    r_.Account("400000  ", "E");
    r_.Account("400010  ", "E");
    r_.Account("40001001", "R");
    r_.Account("40001002", "R");
    r_.Account("600000  ", "E");
    r_.Account("60000001", "O");
    PutBank(books_, {1, "Main account", "10001001", "", "", 0, 0});
    PutBank(books_, {2, "Petty cash", "10001002", "", "", 0, 0});
    PutBook(books_, 1, 1001, 1250);
    PutBook(books_, 2, 5001, 5100);
  }

  std::map<std::string, ChartBalance> Chart() {
    std::map<std::string, ChartBalance> chart;
    Table t = r_.Open(books_.files.ACCFILE, true);
    for (t.GoTop(); !t.Eof(); t.Skip()) {
      chart[t.Str("ACCNUMBER")] = {t.Str("ACCTYPE"), t.Cents("ACCBAL")};
    }
    return chart;
  }

  std::set<int> BatchesWhere(bool (*pick)(const BatchRow&)) {
    std::set<int> ids;
    for (const BatchRow& b : r_.Batches()) {
      if (pick(b)) ids.insert(b.id);
    }
    return ids;
  }

  // Sum of BRFAMT of the items not presented, per bank.
  std::map<int, Money> Unpresented(const std::string& table) {
    std::map<int, Money> sums;
    Table t = r_.Open(table);
    for (t.GoTop(); !t.Eof(); t.Skip()) {
      if (!t.Bool("BRFPRESENT")) sums[static_cast<int>(t.Int("BRFBANK"))] += t.Cents("BRFAMT");
    }
    return sums;
  }

  // Every invariant of the ledger as it stands after `step`.
  void ExpectInvariants(const std::string& step) {
    SCOPED_TRACE(step);
    const std::map<std::string, ChartBalance> chart = Chart();
    const std::set<int> posted = BatchesWhere([](const BatchRow& b) { return b.posted; });
    const std::set<int> closed = BatchesWhere([](const BatchRow& b) { return b.closed; });
    const std::set<int> unposted = BatchesWhere([](const BatchRow& b) { return !b.posted; });

    // Lines where their batch's state puts them, references balanced.
    std::map<std::pair<int, std::string>, Money> references;
    for (const LineRow& l : r_.Lines(books_.files.ATNFILE)) {
      EXPECT_FALSE(closed.count(l.batch)) << "open line of closed batch " << l.batch;
      references[{l.batch, l.ref}] += l.amount;
    }
    std::map<std::string, Money> posted_on;  // account -> sum of its posted lines
    Money cheque_lines, deposit_lines;
    int bank_lines = 0;
    for (const LineRow& l : r_.History()) {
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
    const std::map<int, Money> cheques = Unpresented(books_.files.BRCFILE);
    const std::map<int, Money> debits = Unpresented(books_.files.BRBFILE);
    const std::map<int, Money> deposits = Unpresented(books_.files.BRDFILE);
    for (const BankRow& bank : Banks(books_)) {
      auto at = [&bank](const std::map<int, Money>& sums) {
        const auto it = sums.find(bank.id);
        return it == sums.end() ? Money() : it->second;
      };
      EXPECT_EQ(Money::FromCents(bank.unpresented_cheques), at(cheques) + at(debits))
          << "cheques of bank " << bank.id;
      EXPECT_EQ(Money::FromCents(bank.unpresented_deposits), at(deposits))
          << "deposits of bank " << bank.id;
    }
    EXPECT_EQ(r_.Count(books_.files.BRCFILE) + r_.Count(books_.files.BRDFILE), bank_lines);
    EXPECT_EQ(Table::Open(books_.dir, books_.files.BRCFILE).Sum("BRFAMT"), cheque_lines);
    EXPECT_EQ(Table::Open(books_.dir, books_.files.BRDFILE).Sum("BRFAMT"), deposit_lines);

    EXPECT_EQ(StoredSystemRecord(books_).SYSUNPOST, static_cast<int>(unposted.size()));
  }

  // The period-balance rows of `period`, code to value.
  std::map<std::string, Money> Period(int period) {
    std::map<std::string, Money> rows;
    Table t = r_.Open(books_.files.ABLFILE, true);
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
    const std::map<std::string, ChartBalance> chart = Chart();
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
    const SystemRecord sys = StoredSystemRecord(books_);
    EXPECT_EQ(sys.SYSUPDATE, PEREND(books_.cal, period));
    EXPECT_EQ(sys.SYSLPDATE, PEREND(books_.cal, period + 1));
  }

 private:
  Books& books_;
  LedgerRecords& r_;
};

}  // namespace kav
