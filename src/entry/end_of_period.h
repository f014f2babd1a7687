// The end-of-period screen: it backs the ledger up, then closes the open
// period through ClosePeriod (ledger/period_close.h, where the invariants of
// closing a period are kept), and keeps the newest of those backups.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "ledger/period_close.h"
#include "shell/session.h"

namespace kav {

// End of period cannot be undone, so ENDPERP backs the data directory up
// first, into BACKUP under this reason, and keeps the newest of those backups.
inline constexpr std::string_view kEndOfPeriodBackupReason = "end-of-period";
inline constexpr size_t kEndOfPeriodBackupsKept = 12;

// The screen "END-OF-PERIOD PROCESSING": NotClosable, the warning, the two
// questions, a backup of the data directory (none made: one line, and the
// period stays open), then ClosePeriod with its progress on row 12; a refusal
// on the message line, or else the backup's name, and only the newest
// kEndOfPeriodBackupsKept end-of-period backups stay.
void ENDPERP(Session& s);

// The message line when the backup failed with `message` (a KavError's line):
// "Backup failed, not closed: " and the message whole where it fits, else
// without the kind of error it opens with, so that the file and the cause
// fit; cut at column 79 only when even that does not fit.
std::string BackupFailedLine(std::string_view message);

}  // namespace kav
