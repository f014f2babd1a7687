/*
 * Closes a ledger's open period by carrying its balances into period rows and moving the two dates
 * that bound the current period. ClosePeriod begins a transaction, runs the checks, works through
 * chart, banks, suppliers and system record in turn, and commits last. BNKENDP and SUPENDP are
 * steps of that run, yet each holds a transaction of its own, so either can be called alone. A
 * refusal comes back as a value, while a missing system record throws.
 */
#include "ledger/period_close.h"

#include <map>
#include <string>

#include "ledger/account_code.h"
#include "ledger/audit_trail.h"
#include "ledger/batch_record.h"
#include "ledger/chart_record.h"
#include "ledger/damage_notice.h"
#include "ledger/periods.h"
#include "ledger/reconciliation.h"
#include "ledger/system_record.h"
#include "platform/storage/dbf_table.h"
#include "platform/storage/transaction.h"
#include "platform/values/error.h"
#include "platform/values/strval.h"

namespace kav {
namespace {

SystemRecord ReadSystemRecord(const Books& books, Table& system) {
  if (!LocateSystemRecord(system, books.PROJID)) {
    throw KavError(ErrorKind::kDatabase, books.files.SYSFILE, "no system record for the ledger");
  }
  return SystemRecord::Read(system);
}

// Every table end of period reads, open for as long as it runs: the checks
// see what the change will work on, and BNKENDP and SUPENDP share them.
struct PeriodTables {
  Table system;     // SYSFILE
  Table batches;    // BATFILE
  Table chart;      // ACCFILE by account number
  Table balances;   // ABLFILE by account and period
  Table banks;      // BNKFILE
  Table cheques;    // BRCFILE
  Table debits;     // BRBFILE
  Table deposits;   // BRDFILE
  Table suppliers;  // SUPFILE

  static PeriodTables Open(const Books& books) {
    const FileNames& f = books.files;
    const DataDir& dir = books.dir;
    return PeriodTables{Table::Open(dir, f.SYSFILE),
                        Table::Open(dir, f.BATFILE),
                        Table::Open(dir, f.ACCFILE, {f.ACCFILE}),
                        Table::Open(dir, f.ABLFILE, {f.ABLFILE}),
                        Table::Open(dir, f.BNKFILE),
                        Table::Open(dir, f.BRCFILE),
                        Table::Open(dir, f.BRBFILE),
                        Table::Open(dir, f.BRDFILE),
                        Table::Open(dir, f.SUPFILE)};
  }
};

Refusal NotClosable(const Books& books, int CURPERIOD, PeriodTables& t) {
  // Damage is looked for first because the later checks rely on what these tables hold.
  if (Refusal damage = DamageNotice({&t.system, &t.batches, &t.chart, &t.balances, &t.banks,
                                     &t.cheques, &t.debits, &t.deposits, &t.suppliers})) {
    return damage;
  }
  const SystemRecord sys = ReadSystemRecord(books, t.system);
  const Date period_end = PEREND(books.cal, CURPERIOD);
  // With monthly periods from 1 January and January open (SYSUPDATE 31 December, SYSLPDATE 31
  // January), a February session has its period_end at the end of February and passes both date
  // tests. A January session has 31 January, which SYSLPDATE reaches, so it must wait; once
  // January is closed, SYSUPDATE reaches it too and this test answers first.
  if (sys.SYSUPDATE >= period_end) {
    return Refusal("End-of-period processing has been done already");
  }
  if (sys.SYSLPDATE >= period_end) return Refusal("Cannot Close until date is in next period");
  if (t.batches.Locate([](const Table& b) { return !BatchRecord::Read(b).BATPOST; })) {
    return Refusal("Cannot Continue as there are unposted batches");
  }
  return {};
}

}  // namespace

Refusal NotClosable(const Books& books, int CURPERIOD) {
  PeriodTables t = PeriodTables::Open(books);
  return NotClosable(books, CURPERIOD, t);
}

void BNKENDP(const Books& books, const PeriodProgress& show) {
  Transaction change(books.dir);
  std::map<int64_t, Money> cheques;
  std::map<int64_t, Money> deposits;
  {
    Table items = Table::Open(books.dir, books.files.BRCFILE);
    AddUnpresented(items, cheques);
  }
  {
    Table items = Table::Open(books.dir, books.files.BRBFILE);
    AddUnpresented(items, cheques);
  }
  {
    Table items = Table::Open(books.dir, books.files.BRDFILE);
    AddUnpresented(items, deposits);
  }
  Table banks = Table::Open(books.dir, books.files.BNKFILE);
  for (banks.GoTop(); !banks.Eof(); banks.Skip()) {
    const int64_t id = banks.Int("BNKID");
    if (id <= 0) continue;
    if (show) show(STR(static_cast<double>(id), 2, 0) + " " + banks.Str("BNKDESCRIP"));
    // A bank without items gets zero from the map, so a total left from earlier is cleared.
    banks.SetMoney("BNKUNPCHK", cheques[id]);
    banks.SetMoney("BNKUNPDEP", deposits[id]);
  }
  change.Commit();
}

void SUPENDP(const Books& books, const PeriodProgress& show) {
  Transaction change(books.dir);
  Table suppliers = Table::Open(books.dir, books.files.SUPFILE);
  for (suppliers.GoTop(); !suppliers.Eof(); suppliers.Skip()) {
    if (show) show(suppliers.Str("SUPID") + " " + suppliers.Str("SUPDESCRIP"));
    // Oldest column first, so each amount is read before it is overwritten: 10, 20, 30, 40, 50 in
    // columns 0 to 4 become 0, 10, 20, 30, 90.
    suppliers.SetMoney("SUPAMTOS4", suppliers.Cents("SUPAMTOS4") + suppliers.Cents("SUPAMTOS3"));
    suppliers.SetMoney("SUPAMTOS3", suppliers.Cents("SUPAMTOS2"));
    suppliers.SetMoney("SUPAMTOS2", suppliers.Cents("SUPAMTOS1"));
    suppliers.SetMoney("SUPAMTOS1", suppliers.Cents("SUPAMTOS0"));
    suppliers.SetMoney("SUPAMTOS0", Money());
  }
  change.Commit();
}

ClosedPeriod ClosePeriod(const Books& books, int CURPERIOD, const PeriodProgress& show) {
  PeriodTables t = PeriodTables::Open(books);
  // The checks are made once the change has begun, on the tables as they are
  // now: the screen's own check was made before its two questions.
  Transaction change(books.dir);
  ClosedPeriod closed;
  closed.refusal = NotClosable(books, CURPERIOD, t);
  if (closed.refusal) return closed;
  // The period comes from SYSLPDATE, not CURPERIOD: an April session with January still open
  // closes January, and February needs another run.
  closed.PERIOD = WHATPER(books.cal, ReadSystemRecord(books, t.system).SYSLPDATE);
  if (closed.PERIOD < 1) {
    closed.refusal = Refusal("SYSTEM DATE ERROR #1 Call your rep.");
    return closed;
  }

  Table& chart = t.chart;
  Table& balances = t.balances;
  Table& system = t.system;
  auto append = [&balances, &closed](std::string_view code, Money value) {
    balances.AppendBlank();
    balances.SetStr("ABLACC", code);
    balances.SetInt("ABLPER", closed.PERIOD);
    balances.SetMoney("ABLV", value);
  };
  for (chart.GoTop(); !chart.Eof(); chart.Skip()) {
    const ChartRecord account = ChartRecord::Read(chart);
    const std::string& code = account.ACCNUMBER;
    if (show) show(EXPACC(code));
    const Money balance = account.ACCBAL;
    if (balance.IsZero()) continue;
    append(code, balance);
    // One posted line can move several chart records, so adding up every record would count its
    // amount more than once. Signs are kept: -500 of revenue and 300 of expense give -200, a
    // profit of 200.
    if (CountsInProfit(code, account.ACCTYPE)) closed.PANDL += balance;
  }
  // Written even when the figure is zero, unlike the account rows.
  append(kProfitAndLossCode, closed.PANDL);

  BNKENDP(books, show);
  SUPENDP(books, show);

  if (!LocateSystemRecord(system, books.PROJID)) {
    throw KavError(ErrorKind::kDatabase, books.files.SYSFILE, "no system record for the ledger");
  }
  // The two dates move together so that the new period starts the day after the closed one:
  // closing January sets 31 January and the end of February.
  system.SetDate("SYSUPDATE", PEREND(books.cal, closed.PERIOD));
  system.SetDate("SYSLPDATE", PEREND(books.cal, closed.PERIOD + 1));
  // Recorded before the commit, so a refusal here drops the whole close. PERIOD and PANDL are
  // already filled in by then, so only refusal tells the two outcomes apart.
  closed.refusal = RecordChange(books, Did("closed period " + std::to_string(closed.PERIOD)));
  if (closed.refusal) return closed;
  change.Commit();
  return closed;
}

}  // namespace kav
