/*
 * Both entry points open the table the same way, so a missing SYSFILE ends the program before
 * PROJID is looked up; an absent record gives false in one and ends the run in the other.
 */
#include "shell/system_table.h"

#include "ledger/system_record.h"
#include "shell/terminate.h"

namespace kav {
namespace {

Table OpenSystemTable(Session& s) {
  if (!s.dir.Exists(s.SYSFILE, ".DBF")) {
    TerminateWithMessage(
        s, "Ledger system table not found: " + s.dir.Resolve(s.SYSFILE, ".DBF").string());
  }
  return Table::Open(s.dir, s.SYSFILE);
}

}  // namespace

bool HasSystemRecord(Session& s) {
  Table system = OpenSystemTable(s);
  return LocateSystemRecord(system, s.PROJID);
}

Table OPENSYS(Session& s) {
  Table system = OpenSystemTable(s);
  if (!LocateSystemRecord(system, s.PROJID)) TerminateWithMessage(s, "Missing Ledger files");
  return system;
}

}  // namespace kav
