// The ledger a change works on: its folder, where its work tables go, its
// table names, which ledger of the system table it is, its calendar and its
// account-code format. The operations of the ledger layer (posting, batch
// changes, period close, the rebuild) take the Books and nothing of the
// screens; the session holds one for the ledger it has open.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "ledger/account_code.h"
#include "ledger/file_set.h"
#include "ledger/periods.h"
#include "platform/storage/data_dir.h"
#include "platform/values/date.h"

namespace kav {

// Who makes a change, as the audit trail records it (audit_trail.h).
struct AuditActor {
  uint32_t user = 0;     // the password slot logged in; 0 for the manager
  std::string function;  // the screen id, SCNID
  Date session_date;     // the session date; empty when there is none
  std::string utc;       // "YYYY-MM-DD HH:MM:SS" now; empty: the system's clock
};

struct Books {
  // The ledger in `data_dir`, ledger 1 of its system table, with the default
  // calendar and code format until the system record is read.
  explicit Books(std::filesystem::path data_dir);

  DataDir dir;
  // Where work tables and work indexes are made: the data directory, or a
  // private temporary folder while it cannot be written.
  DataDir work_dir;
  int PROJID = 1;
  FileNames files;       // the 47 table names, FALIASES(PROJID): files.ACCFILE ...
  AccountFormat accfmt;  // the account-code format, ACCFMT()
  Calendar cal;          // FIRSTDATE, PERSIZE, PERTYPE, MAXPERIODS from the system record
  // Who is at work, asked each time a change is recorded; the session gives
  // its log-in, screen id and date. Unset: the manager, no screen, no date.
  std::function<AuditActor()> actor;
};

}  // namespace kav
