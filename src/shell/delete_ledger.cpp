#include "shell/delete_ledger.h"

#include <string>

#include "ledger/audit_trail.h"
#include "ledger/file_set.h"
#include "platform/storage/backup.h"
#include "platform/storage/dbf_table.h"
#include "platform/values/error.h"
#include "shell/access_window.h"
#include "shell/frame.h"
#include "shell/prompts.h"
#include "shell/screen_rows.h"
#include "shell/terminate.h"

namespace kav {

void DELEDGER(Session& s) {
  if (!GETYN(s, "Delete Ledger") || !GETYN(s, "Are you sure")) {
    ClearBoxRow(s, kQuitRow);
    return;
  }
  // Tested before the backup, so a read-only directory is reported without a copy being made
  // first.
  if (!s.dir.CanWrite(s.SYSFILE, ".DBF")) {
    ERRLST(s, kReadOnlyDataMessage);
    return;
  }
  const BackupResult backup = BackUpDataDirectory(s.dir, *s.clock, kDeleteLedgerReason);
  if (!backup.ok) {
    ERRLST(s, "Backup failed - nothing deleted: " + backup.message);
    return;
  }
  const std::string where =
      std::string(kBackupFolder) + "/" + backup.folder.filename().string();
  ERRLST(s, "Ledger backed up in " + where);
  s.keyboard.Refresh();  // seen while the files go

  try {
    Table system = Table::Open(s.dir, s.SYSFILE);
    system.Zap();
    system.Flush();
    DELPROJ(s);
  } catch (const KavError& e) {
    // Whatever stopped the erasing, the user learns where the ledger is kept.
    TerminateWithMessage(s, std::string(e.what()) + " - the ledger's backup is in " +
                                backup.folder.string());
  }
  TerminateNoting(s, "The ledger was deleted. Its backup is in " + backup.folder.string());
}

void DELPROJ(Session& s) {
  for (const FileNameField& f : FileNameFields()) {
    const std::string& name = s.files.*f.member;
    s.dir.Erase(name, ".DBF");
    s.dir.Erase(name, ".IDX");
  }
  // The trail goes with its ledger (its backup keeps it): a ledger made here
  // later begins a trail of its own.
  s.dir.Erase(AuditTableName(s.PROJID), ".DBF");
  s.dir.Erase(SealLinesTableName(s.PROJID), ".DBF");
}

}  // namespace kav
