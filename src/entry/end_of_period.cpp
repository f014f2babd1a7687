/*
 * Drives the close of the current period from one screen. The early refusal, the warning and the
 * two questions all come before anything is written; then the data directory is copied, and only a
 * good copy lets ClosePeriod run. The outcome decides which backups go: surplus older ones after a
 * close, the fresh one after a refusal or a failed close.
 */
#include "entry/end_of_period.h"

#include <chrono>
#include <map>
#include <string>
#include <string_view>

#include "entry/batch_register.h"
#include "ledger/account_code.h"
#include "ledger/periods.h"
#include "ledger/profit_and_loss.h"
#include "ledger/reconciliation.h"
#include "ledger/system_record.h"
#include "platform/storage/backup.h"
#include "platform/storage/backup_pruning.h"
#include "platform/storage/dbf_table.h"
#include "platform/storage/transaction.h"
#include "platform/values/error.h"
#include "platform/values/strval.h"
#include "shell/console_io.h"
#include "shell/damaged_tables.h"
#include "shell/frame.h"
#include "shell/message_line.h"
#include "shell/prompts.h"
#include "shell/screen_rows.h"

namespace kav {
namespace {

constexpr const char* kWarning[] = {
    "Warning Once the End-of-Period processing", "has been done no more transactions can be",
    "entered for the last period. Restoring an", "old backup of  the ledger database is the",
    "only way  of resetting  the End-of-Period", "             Processing.",
};

}  // namespace

// Said as FailureLine says a failure, from the line alone.
std::string BackupFailedLine(std::string_view message) {
  // The lead is 27 characters long, so a message stays whole up to kMessageWidth less 27.
  constexpr std::string_view kWhat = "Backup failed, not closed: ";
  std::string line = std::string(kWhat).append(message);
  if (line.size() <= kMessageWidth) return line;
  // At most one kind is dropped, and only from the very front; the same word further on in the
  // message stays.
  for (const ErrorKind kind : {ErrorKind::kDatabase, ErrorKind::kIndex, ErrorKind::kDos}) {
    const std::string prefix = std::string(ErrorKindName(kind)) + ": ";
    if (message.starts_with(prefix)) {
      message.remove_prefix(prefix.size());
      break;
    }
  }
  return Fit79(std::string(kWhat).append(message));
}

void ENDPERP(Session& s) {
  if (const Refusal why = NotClosable(s, s.CURPERIOD)) {
    ERRLST(s, why.message);
    return;
  }

  MENUT(s, "END-OF-PERIOD PROCESSING");
  for (int i = 0; i < 6; ++i) s.screen.Say(10 + i, 20, kWarning[i]);
  // A No to the first question skips the second; either No leaves before the backup, so no files
  // are touched.
  if (!GETYN(s, "Do you want to continue") || !GETYN(s, "Are you sure")) return;

  s.screen.Say(10, 20, "               Please wait..             ");
  for (int row = 11; row <= 15; ++row) ClearRow(s, row, 20, 61);
  s.keyboard.Refresh();

  // The record being processed, on row 12; presented a few times a second,
  // not for every record.
  auto shown = std::chrono::steady_clock::now();
  // Each item is drawn, but Refresh waits until more than 100 ms have passed since the last one:
  // with items at 40, 90 and 130 ms only the third refreshes, and the count restarts there.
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
    ERRLST(s, BackupFailedLine(backup.message));
    return;
  }
  const std::string where = std::string(kBackupFolder) + "/" + backup.folder.filename().string();
  ERRLST(s, "Ledger backed up in " + where);
  // Stays false when ClosePeriod refuses or throws, so both ways reach the removal of the fresh
  // backup below.
  bool closed_now = false;
  try {
    const ClosedPeriod closed = ClosePeriod(s, s.CURPERIOD, show);
    if (closed.refusal) {
      ERRLST(s, closed.refusal.message);
    } else {
      closed_now = true;
      RemoveOldBackups(s.dir.root(), kEndOfPeriodBackupReason, kEndOfPeriodBackupsKept);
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
