// The system record of a ledger: one record of the table "SYSTEM" per ledger
// with its title, calendar, counters and the manager's password hash. This is
// a plain copy of the fields, read from and written to an open "SYSTEM".
#pragma once

#include <string>

#include "platform/values/date.h"
#include "platform/storage/dbf_table.h"
#include "platform/values/money.h"

namespace kav {

struct SystemRecord {
  int SYSID = 0;
  std::string SYSTITLE;  // padded to its field width, as stored
  int SYSMAXPER = 0;
  Date SYSFIRSTPD;
  int SYSPERSIZE = 0;
  std::string SYSPERTYPE;
  Date SYSUPDATE;
  Date SYSLPDATE;
  int SYSUNPOST = 0;
  Money SYSBUDGET;
  int SYSLBATID = 0;
  std::string SYSMANPW;

  // The fields of the current record of `system` (empty values at Eof).
  static SystemRecord Read(const Table& system);
  // Replaces every field of the current record of `system` with these values.
  void WriteTo(Table& system) const;
};

// Positions `system` on the first visible record whose SYSID is `PROJID`,
// searching from the top. False, with the table at Eof, when there is none.
bool LocateSystemRecord(Table& system, int PROJID);

}  // namespace kav
