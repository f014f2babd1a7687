// The detail transactions report on a ledger whose balances come from
// posting batches and closing a period with the real procedures: the lines
// printed for an account add up to the movement of its balance over the
// dates, and a batch not yet posted moves neither.
#include <gtest/gtest.h>

#include <map>

#include "entry/end_of_period.h"
#include "entry/posting.h"
#include "ledger/account_code.h"
#include "platform/values/strval.h"
#include "reports/report_fixture.h"
#include "reports/transactions_report.h"

namespace kav {
namespace {

class DetailFiguresTest : public ::testing::Test {
 protected:
  DetailFiguresTest() {
    fx_.Chart("100000  ", "Current assets");
    fx_.Chart("100010  ", "Bank and cash");
    fx_.Chart("10001001", "Operating account", "A");
    fx_.Chart("10001002", "Petty cash", "A");
    fx_.Chart("20000001", "Trade creditors", "L");
    fx_.Chart("400000  ", "Revenue");
    fx_.Chart("40000001", "Fees", "R");
    fx_.Chart("500000  ", "Costs");
    fx_.Chart("50000001", "Crew", "E");
  }
  Session& s() { return fx_.s(); }

  struct Line {
    int day;
    const char* acc;
    const char* amount;
  };
  // One batch of pairs of lines, closed, then posted as the posting screen
  // does (or left unposted).
  void Batch(int id, int month, const std::vector<Line>& lines, bool post = true) {
    const Date posted = Date::FromYmd(2026, month, 27);
    fx_.Batch(id, "J", posted, true, false);
    int n = 0;
    for (const Line& l : lines) {
      fx_.Line(s().files.TRNFILE, id, "J", Date::FromYmd(2026, month, l.day),
               "R" + std::to_string(n++ / 2), l.acc, M(l.amount), "Entry");
    }
    if (!post) return;
    PostingTables t = PostingTables::Open(s());
    ASSERT_FALSE(PostBatch(s(), t, id, posted).refusal);
  }

  Money Balance(const std::string& acc) {
    Table chart = Table::Open(s().dir, s().files.ACCFILE, {s().files.ACCFILE});
    return chart.Seek(acc) ? chart.Cents("ACCBAL") : Money();
  }
  Money PeriodBalance(const std::string& acc, int per) {
    Table balances = Table::Open(s().dir, s().files.ABLFILE, {s().files.ABLFILE});
    return balances.Seek(acc + STR(per, 3, 0)) ? balances.Cents("ABLV") : Money();
  }

  // Each account's figure in the Totals column, by compact code, and the
  // sum of its lines' amounts.
  struct Figures {
    std::map<std::string, Money> totals, lines;
  };
  Figures Printed() {
    Figures f;
    std::string acc;
    for (const std::string& row : fx_.Printed()) {
      if (row.size() > 20 && row[14] == '-' && row[17] == '-' && row[20] == ' ') {
        acc = COMACC(row.substr(10, 10));
      } else if (row.size() > 98 && row[14] == '/' && row[17] == '/') {
        f.lines[acc] += VALMONEY(Unformatted(row.substr(96, 13)));
        if (row.size() > 111) f.totals[acc] += VALMONEY(Unformatted(row.substr(111, 13)));
      }
    }
    return f;
  }
  static std::string Unformatted(std::string text) {
    std::erase(text, ',');
    return text;
  }

  ReportFixture fx_;
};

TEST_F(DetailFiguresTest, AnAccountsLinesAddUpToItsPostedMovementOverTheDates) {
  Batch(1, 1, {{5, "10001001", "1200.00"}, {5, "40000001", "-1200.00"},
               {12, "50000001", "310.45"}, {12, "10001001", "-310.45"},
               {20, "10001002", "50.00"}, {20, "10001001", "-50.00"}});
  Batch(2, 1, {{28, "50000001", "99.99"}, {28, "20000001", "-99.99"}});
  s().CURPERIOD = 2;  // the session dated in February, when January may close
  ASSERT_FALSE(ClosePeriod(s(), s().CURPERIOD).refusal);
  Batch(3, 2, {{3, "10001001", "800.00"}, {3, "40000001", "-800.00"},
               {9, "20000001", "99.99"}, {9, "10001001", "-99.99"},
               {14, "50000001", "12.34"}, {14, "10001002", "-12.34"}});
  // Closed but not posted: inside the dates, in neither the lines nor the
  // balances.
  Batch(4, 2, {{15, "10001001", "-5000.00"}, {15, "50000001", "5000.00"}}, false);

  const std::vector<std::string> accounts = {"10001001", "10001002", "20000001", "40000001",
                                             "50000001"};
  // February alone: the movement since the end of January.
  ASSERT_TRUE(fx_.Run(TRANSREP, "010226{Enter}280226{Enter}{Enter}{Enter}Y{Enter}"));
  Figures february = Printed();
  for (const std::string& acc : accounts) {
    const Money movement = Balance(acc) - PeriodBalance(acc, 1);
    EXPECT_EQ(february.lines[acc], movement) << acc;
    EXPECT_EQ(february.totals[acc], movement) << acc;
  }
  EXPECT_EQ(february.totals["10001001"], M("700.01"));

  // The whole calendar: the balance itself.
  ASSERT_TRUE(fx_.Run(TRANSREP, "{Enter}{Enter}{Enter}{Enter}Y{Enter}"));
  Figures all = Printed();
  for (const std::string& acc : accounts) {
    EXPECT_EQ(all.lines[acc], Balance(acc)) << acc;
    EXPECT_EQ(all.totals[acc], Balance(acc)) << acc;
  }
  EXPECT_EQ(all.totals["50000001"], M("422.78"));
}

}  // namespace
}  // namespace kav
