#include "entry/end_of_period.h"

#include <chrono>
#include <map>
#include <string>

#include "entry/batch_register.h"
#include "ledger/account_code.h"
#include "ledger/periods.h"
#include "ledger/profit_and_loss.h"
#include "ledger/reconciliation.h"
#include "ledger/system_record.h"
#include "platform/storage/backup.h"
#include "platform/storage/backup_pruning.h"
#include "platform/storage/dbf_table.h"
#include "platform/values/error.h"
#include "platform/values/strval.h"
#include "platform/storage/transaction.h"
#include "shell/console_io.h"
#include "shell/damaged_tables.h"
#include "shell/frame.h"
#include "shell/prompts.h"
#include "shell/screen_rows.h"

namespace kav {
namespace {

constexpr const char* kWarning[] = {
    "Warning Once the End-of-Period processing", "has been done no more transactions can be",
    "entered for the last period. Restoring an", "old backup of  the ledger database is the",
    "only way  of resetting  the End-of-Period", "             Processing.",
};

SystemRecord ReadSystemRecord(Session& s, Table& system) {
  if (!LocateSystemRecord(system, s.PROJID)) {
    throw KavError(ErrorKind::kDatabase, s.files.SYSFILE, "no system record for the ledger");
  }
  return SystemRecord::Read(system);
}

std::string Fit79(std::string line) {
  if (line.size() > 79) line.resize(79);
  return line;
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

  static PeriodTables Open(Session& s) {
    const FileNames& f = s.files;
    return PeriodTables{Table::Open(s.dir, f.SYSFILE),
                        Table::Open(s.dir, f.BATFILE),
                        Table::Open(s.dir, f.ACCFILE, {f.ACCFILE}),
                        Table::Open(s.dir, f.ABLFILE, {f.ABLFILE}),
                        Table::Open(s.dir, f.BNKFILE),
                        Table::Open(s.dir, f.BRCFILE),
                        Table::Open(s.dir, f.BRBFILE),
                        Table::Open(s.dir, f.BRDFILE),
                        Table::Open(s.dir, f.SUPFILE)};
  }
};

Refusal NotClosable(Session& s, PeriodTables& t) {
  if (Refusal damage = DamageNotice({&t.system, &t.batches, &t.chart, &t.balances, &t.banks,
                                     &t.cheques, &t.debits, &t.deposits, &t.suppliers})) {
    return damage;
  }
  const SystemRecord sys = ReadSystemRecord(s, t.system);
  const Date period_end = PEREND(s.cal, s.CURPERIOD);
  if (sys.SYSUPDATE >= period_end) {
    return Refusal("End-of-period processing has been done already");
  }
  if (sys.SYSLPDATE >= period_end) return Refusal("Cannot Close until date is in next period");
  if (t.batches.Locate([](const Table& b) { return !b.Bool("BATPOST"); })) {
    return Refusal("Cannot Continue as there are unposted batches");
  }
  return {};
}

}  // namespace

Refusal NotClosable(Session& s) {
  PeriodTables t = PeriodTables::Open(s);
  return NotClosable(s, t);
}

void BNKENDP(Session& s, const PeriodProgress& show) {
  Transaction change(s.dir);
  std::map<int64_t, Money> cheques;
  std::map<int64_t, Money> deposits;
  {
    Table items = Table::Open(s.dir, s.files.BRCFILE);
    AddUnpresented(items, cheques);
  }
  {
    Table items = Table::Open(s.dir, s.files.BRBFILE);
    AddUnpresented(items, cheques);
  }
  {
    Table items = Table::Open(s.dir, s.files.BRDFILE);
    AddUnpresented(items, deposits);
  }
  Table banks = Table::Open(s.dir, s.files.BNKFILE);
  for (banks.GoTop(); !banks.Eof(); banks.Skip()) {
    const int64_t id = banks.Int("BNKID");
    if (id <= 0) continue;
    if (show) show(STR(static_cast<double>(id), 2, 0) + " " + banks.Str("BNKDESCRIP"));
    banks.SetMoney("BNKUNPCHK", cheques[id]);
    banks.SetMoney("BNKUNPDEP", deposits[id]);
  }
  change.Commit();
}

void SUPENDP(Session& s, const PeriodProgress& show) {
  Transaction change(s.dir);
  Table suppliers = Table::Open(s.dir, s.files.SUPFILE);
  for (suppliers.GoTop(); !suppliers.Eof(); suppliers.Skip()) {
    if (show) show(suppliers.Str("SUPID") + " " + suppliers.Str("SUPDESCRIP"));
    suppliers.SetMoney("SUPAMTOS4", suppliers.Cents("SUPAMTOS4") + suppliers.Cents("SUPAMTOS3"));
    suppliers.SetMoney("SUPAMTOS3", suppliers.Cents("SUPAMTOS2"));
    suppliers.SetMoney("SUPAMTOS2", suppliers.Cents("SUPAMTOS1"));
    suppliers.SetMoney("SUPAMTOS1", suppliers.Cents("SUPAMTOS0"));
    suppliers.SetMoney("SUPAMTOS0", Money());
  }
  change.Commit();
}

ClosedPeriod ClosePeriod(Session& s, const PeriodProgress& show) {
  PeriodTables t = PeriodTables::Open(s);
  // The checks are made once the change has begun, on the tables as they are
  // now: the screen's own check was made before its two questions.
  Transaction change(s.dir);
  ClosedPeriod closed;
  closed.refusal = NotClosable(s, t);
  if (closed.refusal) return closed;
  closed.PERIOD = WHATPER(s.cal, ReadSystemRecord(s, t.system).SYSLPDATE);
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
    const std::string code = chart.Str("ACCNUMBER");
    if (show) show(EXPACC(code));
    const Money balance = chart.Cents("ACCBAL");
    if (balance.IsZero()) continue;
    append(code, balance);
    if (CountsInProfit(code, chart.Str("ACCTYPE"))) closed.PANDL += balance;
  }
  append(kProfitAndLossCode, closed.PANDL);

  BNKENDP(s, show);
  SUPENDP(s, show);

  if (!LocateSystemRecord(system, s.PROJID)) {
    throw KavError(ErrorKind::kDatabase, s.files.SYSFILE, "no system record for the ledger");
  }
  system.SetDate("SYSUPDATE", PEREND(s.cal, closed.PERIOD));
  system.SetDate("SYSLPDATE", PEREND(s.cal, closed.PERIOD + 1));
  change.Commit();
  return closed;
}

void ENDPERP(Session& s) {
  if (const Refusal why = NotClosable(s)) {
    ERRLST(s, why.message);
    return;
  }

  MENUT(s, "END-OF-PERIOD PROCESSING");
  for (int i = 0; i < 6; ++i) s.screen.Say(10 + i, 20, kWarning[i]);
  if (!GETYN(s, "Do you want to continue") || !GETYN(s, "Are you sure")) return;

  s.screen.Say(10, 20, "               Please wait..             ");
  for (int row = 11; row <= 15; ++row) ClearRow(s, row, 20, 61);
  s.keyboard.Refresh();

  // The record being processed, on row 12; presented a few times a second,
  // not for every record.
  auto shown = std::chrono::steady_clock::now();
  auto show = [&s, &shown](std::string_view item) {
    ClearBoxRow(s, 12);
    SetColour(s, s.INFO);
    s.screen.Say(12, 35, item);
    SetColour(s, s.NORMAL);
    const auto now = std::chrono::steady_clock::now();
    if (now - shown > std::chrono::milliseconds(100)) {
      s.keyboard.Refresh();
      shown = now;
    }
  };
  // The warning's only way back: made before anything changes.
  const BackupResult backup = BackUpDataDirectory(s.dir, *s.clock, kEndOfPeriodBackupReason);
  if (!backup.ok) {
    ERRLST(s, Fit79("Backup failed - period not closed: " + backup.message));
    return;
  }
  const std::string where = std::string(kBackupFolder) + "/" + backup.folder.filename().string();
  ERRLST(s, "Ledger backed up in " + where);
  bool closed_now = false;
  try {
    const ClosedPeriod closed = ClosePeriod(s, show);
    if (closed.refusal) {
      ERRLST(s, closed.refusal.message);
    } else {
      closed_now = true;
      RemoveOldBackups(s.dir, kEndOfPeriodBackupReason, kEndOfPeriodBackupsKept);
      ERRLST(s, Fit79("Period closed; backup in " + where));
    }
  } catch (const KavError& e) {
    ReportFailure(s, "Period not closed: ", e);
  }
  // Refused or rolled back, the ledger is the backup's: nothing stays changed.
  if (!closed_now) RemoveUnusedBackup(backup.folder);
  ClearBoxRow(s, 12);
  SetColour(s, s.NORMAL);
}

}  // namespace kav
