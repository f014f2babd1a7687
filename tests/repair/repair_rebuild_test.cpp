// The rebuild of balances (repair menu D): it agrees to the cent with what
// posting and end of period wrote, changes nothing on a ledger that is right,
// counts every line of a posted batch (those dated outside the calendar
// named), leaves out what it must with its message, and widens an old
// ledger's balance fields keeping every record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ledger/balance_rebuild.h"
#include "ledger/layouts.h"
#include "ledger/ledger_tables.h"
#include "platform/values/error.h"
#include "repair/repair_fixture.h"
#include "support/write_sweep.h"

namespace kav {
namespace {

const Date kJan = Date::FromYmd(2026, 1, 10);
const Date kFeb = Date::FromYmd(2026, 2, 10);
const Date kMar = Date::FromYmd(2026, 3, 10);

class RepairRebuildTest : public RepairFixture {
 protected:
  // Three months of trading through posting and end of period: January and
  // February closed, March open with a posted batch of its own.
  void ThreeMonths() {
    PostedBatch(1, Trading(1, M("1000.00"), kJan));
    ClosePeriod();
    PostedBatch(2, Trading(2, M("250.00"), kFeb));
    ClosePeriod();
    PostedBatch(3, Trading(3, M("80.00"), kMar));
  }

  // Every balance and period row wiped, as a damaged ledger might hold them.
  void Wipe() {
    Table chart = Open(s().files.ACCFILE);
    chart.ReplaceFor(nullptr, [](Table& t) { t.SetMoney("ACCBAL", M("9.99")); });
    Table rows = Open(s().files.ABLFILE, true);
    rows.DeleteFor([](const Table& t) { return t.Int("ABLPER") == 2; });
  }
};

TEST_F(RepairRebuildTest, OnALedgerThatIsRightNoByteOfTheBalancesChanges) {
  ThreeMonths();
  const std::vector<std::string> files = {s().files.ACCFILE + ".DBF", s().files.ACCFILE + ".IDX",
                                          s().files.ABLFILE + ".DBF", s().files.ABLFILE + ".IDX"};
  std::vector<std::string> before;
  for (const std::string& f : files) before.push_back(FileBytes(f));
  Run(DOCACC);
  for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(FileBytes(files[i]), before[i]) << files[i];
  EXPECT_EQ(Message(), "Account balances rebuilt");
}

TEST_F(RepairRebuildTest, WrongBalancesAreRebuiltToWhatPostingAndEndOfPeriodWrote) {
  ThreeMonths();
  const auto chart = Chart();
  const auto rows = PeriodRows();
  Wipe();
  Run(DOCACC);
  EXPECT_EQ(Chart(), chart);
  EXPECT_EQ(PeriodRows(), rows);
  // The period rows are found by their index again.
  Table t = Open(s().files.ABLFILE, true);
  EXPECT_TRUE(t.Seek("----P&LA  2"));
  EXPECT_EQ(t.Cents("ABLV"), M("-1125.00"));  // revenue 1250.00 less costs 125.00
}

TEST_F(RepairRebuildTest, TheOpenPeriodHasNoPeriodRowsAndEachClosedOneItsProfit) {
  ThreeMonths();
  Wipe();
  Run(DOCACC);
  std::vector<int> periods;
  for (const PeriodRow& r : PeriodRows()) {
    if (r.code == "----P&LA") periods.push_back(r.period);
    EXPECT_LE(r.period, 2) << r;
  }
  EXPECT_EQ(periods, (std::vector<int>{1, 2}));
  // The account under sub-heading 00 moved its heading once: -100 - 25 - 8.
  EXPECT_EQ(Balance("10000001"), M("-133.00"));
  EXPECT_EQ(Balance("100000  "), M("1330.00") - M("133.00"));
}

TEST_F(RepairRebuildTest, LinesOfUnpostedBatchesAndOfUnknownBatchesAreLeftOut) {
  PostedBatch(1, Trading(1, M("100.00"), kJan));
  Batch(2, "J", true);  // closed, not posted
  for (const LineRow& l : Trading(2, M("40.00"), kJan)) Line(l);
  Line(Trn(77, "J", "LOST", "50001001", M("5.00")));
  Run(DOCACC, "x");  // the notes are listed until a key
  EXPECT_EQ(Balance("10001001"), M("100.00"));
  EXPECT_EQ(Balance("50001001"), Money());
  EXPECT_EQ(Listed(), std::vector<std::string>{"Transaction has invalid batch id    77"});
  EXPECT_EQ(Message(), "Account balances rebuilt; 1 note, listed above");
}

// More notes than the box holds: the first are listed, the last row counts
// the rest, and the closing line counts them all.
TEST_F(RepairRebuildTest, ManyNotesAreListedWithACountOfTheRest) {
  for (int i = 0; i < 20; ++i) Line(Trn(70 + i, "J", "LOST", "50001001", M("5.00")));
  Run(DOCACC, "x");
  const std::vector<std::string> listed = Listed();
  ASSERT_EQ(listed.size(), 13u);
  EXPECT_EQ(listed[0], "Transaction has invalid batch id    70");
  EXPECT_EQ(listed[11], "Transaction has invalid batch id    81");
  EXPECT_EQ(listed[12], "... and 8 more");
  EXPECT_EQ(Message(), "Account balances rebuilt; 20 notes, listed above");
}

TEST_F(RepairRebuildTest, AMissingRecordStopsTheLineThereWithItsCode) {
  struct Case {
    const char* account;
    const char* missing;
    Money account_balance;  // what the line's own account holds afterwards
  } cases[] = {
      {"50001009", "50001009", Money()},
      {"60001001", "600010", M("7.00")},  // the message line drops the blanks
  };
  int batch = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.account);
    if (std::string(c.account) == "60001001") Account("60001001", "E");
    Batch(batch, "J", true, true);
    Line(Trn(batch, "J", "ODD", c.account, M("7.00")));
    Line(Trn(batch, "J", "ODD", "10001002", M("-7.00")));
    Run(DOCACC, "x");
    ASSERT_FALSE(Listed().empty());
    EXPECT_EQ(Listed().back(), "Missing account " + std::string(c.missing));
    if (std::string(c.account) == "60001001") {
      EXPECT_EQ(Balance(c.account), c.account_balance);
    }
    ++batch;
  }
}

TEST_F(RepairRebuildTest, ALineBeforeTheCalendarCountsFromPeriodOneAndIsNamed) {
  PostedBatch(1, Trading(1, M("100.00"), kJan));
  std::vector<LineRow> early = Trading(2, M("30.00"), kJan);
  early[0].date = Date::FromYmd(2025, 12, 20);
  early[1].date = Date::FromYmd(2025, 12, 20);
  PostedBatch(2, early);
  ClosePeriod();
  const auto rows = PeriodRows();
  Wipe();
  Run(DOCACC, "x");
  EXPECT_EQ(PeriodRows(), rows);
  EXPECT_EQ(Balance("10001001"), M("130.00"));
  EXPECT_EQ(Listed(), (std::vector<std::string>{
                          "Line 5 (batch 2) of 20/12/25: before the calendar, from period 1 on",
                          "Line 6 (batch 2) of 20/12/25: before the calendar, from period 1 on"}));
}

TEST_F(RepairRebuildTest, ALineAfterTheOpenPeriodCountsInTheBalancesOnly) {
  PostedBatch(1, Trading(1, M("100.00"), kJan));
  ClosePeriod();  // February is open
  std::vector<LineRow> late = Trading(2, M("60.00"), kFeb);
  late[2].date = Date::FromYmd(2026, 3, 2);
  late[3].date = Date::FromYmd(2026, 3, 2);
  PostedBatch(2, late);
  const auto chart = Chart();
  const auto rows = PeriodRows();
  Wipe();
  Run(DOCACC, "x");
  EXPECT_EQ(Chart(), chart);
  EXPECT_EQ(Balance("50001002"), M("16.00"));
  EXPECT_EQ(PeriodRows(), rows);  // period 1 only, without the March lines
  EXPECT_EQ(Listed(), (std::vector<std::string>{
                          "Line 7 (batch 2) of 02/03/26: after the open period, balances only",
                          "Line 8 (batch 2) of 02/03/26: after the open period, balances only"}));
  EXPECT_EQ(Message(), "Account balances rebuilt; 2 notes, listed above");
  // Every such line is named, not only the last.
  const RebuiltBalances again =
      RebuildBalances(s().dir, s().files, s().cal, s().PROJID, s().date_style);
  EXPECT_EQ(again.notes_given, 2);
  EXPECT_FALSE(again.chart_changed);
  EXPECT_FALSE(again.periods_changed);
}

// The rebuild takes in period n while PEREND(n) <= SYSLPDATE + 1, so the
// open period's last day, SYSLPDATE itself, is inside the open period: a
// line dated then counts in the balances as posting counted it, with no note,
// and once the period is closed, in its rows as end of period wrote them.
// The day after the open period is past it, and named.
TEST_F(RepairRebuildTest, ALineOnTheOpenPeriodsLastDayCountsInItAndTheDayAfterIsNamed) {
  PostedBatch(1, Trading(1, M("100.00"), kJan));
  ClosePeriod();  // February is open: SYSLPDATE is 28/02/26
  PostedBatch(2, Trading(2, M("60.00"), Date::FromYmd(2026, 2, 28)));
  const auto chart = Chart();
  const auto rows = PeriodRows();
  Wipe();
  Run(DOCACC);  // with a note it would wait for a key
  EXPECT_EQ(Message(), "Account balances rebuilt");
  EXPECT_EQ(Chart(), chart);
  EXPECT_EQ(PeriodRows(), rows);

  ClosePeriod();  // 28/02/26 is now the last day of closed period 2
  const auto closed = PeriodRows();
  ASSERT_NE(closed, rows);
  Wipe();
  Run(DOCACC);
  EXPECT_EQ(Message(), "Account balances rebuilt");
  EXPECT_EQ(PeriodRows(), closed);

  // March is open; 01/04/26 is the day after it.
  std::vector<LineRow> late = Trading(3, M("20.00"), Date::FromYmd(2026, 3, 31));
  late[3].date = Date::FromYmd(2026, 4, 1);
  PostedBatch(3, late);
  const auto now = Chart();
  Wipe();
  Run(DOCACC, "x");
  EXPECT_EQ(Chart(), now);
  EXPECT_EQ(PeriodRows(), closed);
  EXPECT_EQ(Listed(), std::vector<std::string>{
                          "Line 12 (batch 3) of 01/04/26: after the open period, balances only"});
}

TEST_F(RepairRebuildTest, AFailedRebuildLeavesEveryTableAsItWas) {
  ThreeMonths();
  Wipe();
  const std::string chart = FileBytes(s().files.ACCFILE + ".DBF");
  const std::string rows = FileBytes(s().files.ABLFILE + ".DBF");
  // A line whose amount cannot be read stops the rebuild part-way.
  {
    Table history = Open(s().files.TRNFILE);
    history.AppendBlank();
    history.SetInt("TRNBATCHID", 3);
    history.SetStr("TRNACC", "10001001");
  }
  std::string trn = FileBytes(s().files.TRNFILE + ".DBF");
  trn.replace(trn.size() - 12, 11, "***********");
  PutFileBytes(s().files.TRNFILE + ".DBF", trn);
  Run(DOCACC);
  EXPECT_EQ(Message().rfind("Balances not rebuilt: ", 0), 0u) << Message();
  EXPECT_EQ(FileBytes(s().files.ACCFILE + ".DBF"), chart);
  EXPECT_EQ(FileBytes(s().files.ABLFILE + ".DBF"), rows);
}

TEST_F(RepairRebuildTest, ASystemRecordWithoutAnOpenPeriodKeepsThePeriodRows) {
  ThreeMonths();
  const auto rows = PeriodRows();
  {
    Table system = Open(s().files.SYSFILE);
    LocateSystemRecord(system, s().PROJID);
    system.SetDate("SYSLPDATE", Date());
  }
  Run(DOCACC);
  EXPECT_EQ(Message().rfind("Balances not rebuilt: ", 0), 0u) << Message();
  EXPECT_EQ(PeriodRows(), rows);
}

// ---- Old ledgers: narrow balance fields -------------------------------------

class RepairWidenTest : public RepairRebuildTest {
 protected:
  // Rewrites `table` with `field` in `width` positions, its records kept.
  void Narrow(const std::string& table, std::string_view field, int width) {
    Layout layout;
    {
      Table old = Open(table);
      layout = old.fields();
      Table copy = Table::CreateFrom(s().dir, "OLDCOPY", old, true);
    }
    for (FieldDef& f : layout) {
      if (f.name == field) f.width = width;
    }
    Table copy = Open("OLDCOPY");
    Table narrow = Table::Create(s().dir, table, layout);
    narrow.AppendFrom(copy);
  }
  static int Delivered(std::string_view template_name, std::string_view field) {
    for (const FieldDef& f : LayoutOf(template_name).fields) {
      if (f.name == field) return f.width;
    }
    return 0;
  }
};

TEST_F(RepairWidenTest, AnOldWidthLedgerIsWidenedWithEveryBalanceKept) {
  // The widths of ledgers made so far, and narrower ones still.
  struct Case {
    int balance;
    int period_balance;
  } cases[] = {{11, 14}, {9, 12}};
  ThreeMonths();
  {
    Table budget = Open(s().files.BUDFILE, true);
    budget.AppendBlank();
    budget.SetStr("ACCNUMBER", "50001001");
    budget.SetMoney("ACCBAL", M("12345.67"));
  }
  const auto chart = Chart();
  const auto rows = PeriodRows();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.balance);
    for (const std::string& t : {s().files.ACCFILE, s().files.BUDFILE, std::string("ACCTMPLT")}) {
      Narrow(t, "ACCBAL", c.balance);
    }
    for (const std::string& t : {s().files.ABLFILE, std::string("ABLTMPLT")}) {
      Narrow(t, "ABLV", c.period_balance);
    }
    IndexLedgerTable(s().dir, s().files, "ACC");
    IndexLedgerTable(s().dir, s().files, "BUD");
    IndexLedgerTable(s().dir, s().files, "ABL");
    Run(DOCACC);
    const int wide = Delivered("ACCTMPLT", "ACCBAL");
    const int wide_period = Delivered("ABLTMPLT", "ABLV");
    for (const std::string& t : {s().files.ACCFILE, s().files.BUDFILE, std::string("ACCTMPLT")}) {
      EXPECT_EQ(Width(t, "ACCBAL"), std::make_pair(wide, 2)) << t;
    }
    for (const std::string& t : {s().files.ABLFILE, std::string("ABLTMPLT")}) {
      EXPECT_EQ(Width(t, "ABLV"), std::make_pair(wide_period, 2)) << t;
    }
    EXPECT_EQ(Chart(), chart);
    EXPECT_EQ(PeriodRows(), rows);
    EXPECT_EQ(Count(s().files.BUDFILE), 1);
    Table budget = Open(s().files.BUDFILE, true);
    ASSERT_TRUE(budget.Seek("50001001"));
    EXPECT_EQ(budget.Cents("ACCBAL"), M("12345.67"));
    EXPECT_FALSE(s().dir.Exists("TEMP", ".DBF"));
  }
}

TEST_F(RepairWidenTest, ABatchRefusedForAnOldWidthPostsOnceTheRebuildHasWidened) {
  Narrow(s().files.ACCFILE, "ACCBAL", 11);
  IndexLedgerTable(s().dir, s().files, "ACC");
  PostedBatch(1, {Trn(1, "J", "SALES", "40001001", M("-9999500.00")),
                  Trn(1, "J", "SALES", "10001001", M("9999500.00"))});
  Batch(2, "J", true);
  Line(Trn(2, "J", "SALES", "40001001", M("-600.00")));
  Line(Trn(2, "J", "SALES", "10001001", M("600.00")));
  {
    PostingTables t = PostingTables::Open(s());
    EXPECT_THROW((void)PostBatch(s(), t, 2, Date::FromYmd(2026, 1, 15)), KavError);
  }
  Run(DOCACC);
  EXPECT_EQ(Balance("40001001"), M("-9999500.00"));
  PostingTables t = PostingTables::Open(s());
  EXPECT_FALSE(PostBatch(s(), t, 2, Date::FromYmd(2026, 1, 15)).refusal);
  EXPECT_EQ(Balance("40001001"), M("-10000100.00"));
  EXPECT_EQ(Balance("400000  "), M("-10000100.00"));
}

// The widening of an old ledger and the rebuild are one change: every write
// of it failing in turn leaves the charts, the period rows and the templates
// as they were, or widened and rebuilt whole.
TEST_F(RepairWidenTest, WideningAndRebuildingAreAllOrNothing) {
  ThreeMonths();
  Wipe();
  for (const std::string& t : {s().files.ACCFILE, s().files.BUDFILE, std::string("ACCTMPLT")}) {
    Narrow(t, "ACCBAL", 11);
  }
  Narrow(s().files.ABLFILE, "ABLV", 14);
  s().dir.Erase("OLDCOPY", ".DBF");
  IndexLedgerTable(s().dir, s().files, "ACC");
  IndexLedgerTable(s().dir, s().files, "ABL");
  testing::ExpectAllOrNothing(Sweep(), [&] {
    const RebuiltBalances done =
        RebuildBalances(s().dir, s().files, s().cal, s().PROJID, s().date_style);
    return done.chart_changed && done.periods_changed && !done.widened.empty();
  });
  EXPECT_EQ(Width(s().files.ACCFILE, "ACCBAL").first, Delivered("ACCTMPLT", "ACCBAL"));
  EXPECT_EQ(Balance("40001001"), M("-1330.00"));
}

}  // namespace
}  // namespace kav
