// End of period as the main menu offers it, for tests that post and close
// through the functions themselves: the session date moved to the first day
// after the open period while ClosePeriod runs, then put back.
#pragma once

#include "ledger/period_close.h"
#include "ledger/periods.h"
#include "ledger/system_record.h"
#include "platform/storage/dbf_table.h"
#include "shell/session.h"

namespace kav {

inline ClosedPeriod CloseOpenPeriod(Session& s) {
  Date after;
  {
    Table system = Table::Open(s.dir, s.files.SYSFILE);
    LocateSystemRecord(system, s.PROJID);
    after = SystemRecord::Read(system).SYSLPDATE + 1;
  }
  const std::string TASKDATE = s.TASKDATE;
  const int CURPERIOD = s.CURPERIOD;
  s.TASKDATE = DTOC(after, s.date_style);
  s.CURPERIOD = WHATPER(s.cal, after);
  ClosedPeriod closed = ClosePeriod(s, s.CURPERIOD);
  s.TASKDATE = TASKDATE;
  s.CURPERIOD = CURPERIOD;
  return closed;
}

}  // namespace kav
