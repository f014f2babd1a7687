// e2e_ledger DIR PASSWORD: turns a data directory laid down by kav-setup into
// a ledger for the end-to-end tests: every ledger table, and the system
// record of ledger 1 with calendar months from the 1st of this month (period
// 1 open, so today lies in it) and PASSWORD as the manager's password.
#include <cstdio>
#include <exception>

#include "ledger/file_set.h"
#include "ledger/ledger_tables.h"
#include "ledger/periods.h"
#include "ledger/system_record.h"
#include "platform/values/clock.h"
#include "platform/storage/data_dir.h"
#include "platform/storage/dbf_table.h"
#include "shell/password_hash.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: e2e_ledger DIR PASSWORD\n", stderr);
    return 2;
  }
  try {
    const kav::DataDir dir(argv[1]);
    kav::CreateLedgerTables(dir, kav::FALIASES(1), "01");
    const kav::Date today = kav::SystemClock().Today();
    const kav::Calendar cal(kav::Date::FromYmd(today.Year(), today.Month(), 1), 0, "M", 12);
    kav::SystemRecord rec;
    rec.SYSID = 1;
    rec.SYSTITLE = "E2E FILMS LTD";
    rec.SYSMAXPER = cal.MAXPERIODS;
    rec.SYSFIRSTPD = cal.FIRSTDATE;
    rec.SYSPERSIZE = cal.PERSIZE;
    rec.SYSPERTYPE = cal.PERTYPE;
    rec.SYSUPDATE = cal.FIRSTDATE - 1;
    rec.SYSLPDATE = kav::PEREND(cal, 1);
    rec.SYSMANPW = kav::ENCRIPT(argv[2]);
    kav::Table system = kav::Table::Open(dir, "SYSTEM");
    system.AppendBlank();
    rec.WriteTo(system);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "e2e_ledger: %s\n", e.what());
    return 1;
  }
  return 0;
}
