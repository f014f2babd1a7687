/*
 * Copies a ledger's system record between the open table and memory, always whole. The usual path
 * is LocateSystemRecord to set the current record, Read, a change to the copy, then WriteTo on
 * that same record. A field added to the struct must be added to both Read and WriteTo, or it is
 * lost on the way.
 */
#include "ledger/system_record.h"

namespace kav {

SystemRecord SystemRecord::Read(const Table& system) {
  SystemRecord r;
  r.SYSID = static_cast<int>(system.Int("SYSID"));
  r.SYSTITLE = system.Str("SYSTITLE");
  r.SYSMAXPER = static_cast<int>(system.Int("SYSMAXPER"));
  r.SYSFIRSTPD = system.DateOf("SYSFIRSTPD");
  r.SYSPERSIZE = static_cast<int>(system.Int("SYSPERSIZE"));
  r.SYSPERTYPE = system.Str("SYSPERTYPE");
  r.SYSUPDATE = system.DateOf("SYSUPDATE");
  r.SYSLPDATE = system.DateOf("SYSLPDATE");
  r.SYSUNPOST = static_cast<int>(system.Int("SYSUNPOST"));
  r.SYSBUDGET = system.Cents("SYSBUDGET");
  r.SYSLBATID = static_cast<int>(system.Int("SYSLBATID"));
  r.SYSMANPW = system.Str("SYSMANPW");
  return r;
}

// Writes unchanged fields too, so a copy read earlier puts back old values over anything stored
// since, such as SYSUNPOST. The table must still stand on the intended record.
void SystemRecord::WriteTo(Table& system) const {
  system.SetInt("SYSID", SYSID);
  system.SetStr("SYSTITLE", SYSTITLE);
  system.SetInt("SYSMAXPER", SYSMAXPER);
  system.SetDate("SYSFIRSTPD", SYSFIRSTPD);
  system.SetInt("SYSPERSIZE", SYSPERSIZE);
  system.SetStr("SYSPERTYPE", SYSPERTYPE);
  system.SetDate("SYSUPDATE", SYSUPDATE);
  system.SetDate("SYSLPDATE", SYSLPDATE);
  system.SetInt("SYSUNPOST", SYSUNPOST);
  system.SetMoney("SYSBUDGET", SYSBUDGET);
  system.SetInt("SYSLBATID", SYSLBATID);
  system.SetStr("SYSMANPW", SYSMANPW);
}

bool LocateSystemRecord(Table& system, int PROJID) {
  return system.Locate([PROJID](const Table& t) { return t.Int("SYSID") == PROJID; });
}

}  // namespace kav
