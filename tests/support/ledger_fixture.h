// A ready ledger for tests: the delivered files laid down in the session's
// temporary directory, every ledger table created from its template, and a
// system record with a calendar of twelve calendar months from 1 January
// 2026 (period 1 open: SYSUPDATE 31/12/25, SYSLPDATE 31/01/26). The session
// date (15/01/26) lies in the open period and the user is the manager.
// Header-only so that the tests of every layer can use it.
#pragma once

#include <stdexcept>
#include <string>

#include "ledger/delivered.h"
#include "ledger/ledger_tables.h"
#include "ledger/periods.h"
#include "ledger/system_record.h"
#include "platform/storage/dbf_table.h"
#include "shell/session_fixture.h"

namespace kav {

struct LedgerOptions {
  Date today = Date::FromYmd(2026, 1, 15);
  Calendar cal{Date::FromYmd(2026, 1, 1), 0, "M", 12};
  int open_period = 1;  // SYSLPDATE = PEREND(open_period)
  std::string title = "Test Productions";
  bool colour = true;
};

class LedgerFixture : public SessionFixture {
 public:
  // The default ledger. (Not a default argument: GCC 12 warns falsely on the
  // destruction of a defaulted options temporary.)
  LedgerFixture() : LedgerFixture(DefaultOptions()) {}
  explicit LedgerFixture(LedgerOptions o)
      : SessionFixture(o.today, "10:30:00", o.colour), options_(o) {
    const LayDownResult laid = LayDownDataDirectory(dir());
    if (!laid.ok) throw std::runtime_error("lay-down failed: " + laid.message);
    Session& ss = s();
    CreateLedgerTables(ss.dir, ss.files, ss.COUNTRY);

    SystemRecord rec;
    rec.SYSID = ss.PROJID;
    rec.SYSTITLE = o.title;
    rec.SYSMAXPER = o.cal.MAXPERIODS;
    rec.SYSFIRSTPD = o.cal.FIRSTDATE;
    rec.SYSPERSIZE = o.cal.PERSIZE;
    rec.SYSPERTYPE = o.cal.PERTYPE;
    rec.SYSUPDATE = PERBEGIN(o.cal, o.open_period) - 1;
    rec.SYSLPDATE = PEREND(o.cal, o.open_period);
    Table system = Table::Open(ss.dir, ss.files.SYSFILE);
    system.AppendBlank();
    rec.WriteTo(system);

    ss.cal = o.cal;
    ss.TITLE = o.title;
    ss.CURPERIOD = WHATPER(o.cal, o.today);
    ss.ACCESS = std::string(34, 'W');
    ss.ACTION.assign(1, 'W');  // not = "W": GCC 12 warns falsely on that
    ss.READONLY = false;
  }

  const LedgerOptions& options() const { return options_; }

  // The system record as stored now.
  SystemRecord System() {
    Table system = Table::Open(s().dir, s().files.SYSFILE);
    LocateSystemRecord(system, s().PROJID);
    return SystemRecord::Read(system);
  }

 private:
  static LedgerOptions DefaultOptions() { return {}; }
  LedgerOptions options_;
};

}  // namespace kav
