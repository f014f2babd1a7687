// A backup of a data directory: a copy of every file in it, tables, indexes,
// the system table, the settings and the printer list included, kept in its
// folder "BACKUP" under a name that says when and why it was made
// ("2026-12-24-151200-delete-ledger"). Copying that folder's files back into
// an empty directory gives the ledger back as it was.
//
// Made before an act that cannot be undone (deleting the ledger, closing a
// period): the act goes on only when BackUpDataDirectory says ok, and by then
// every copied byte and the folders that name the copies are on disk. A
// backup is whole or it is not a backup: it is copied into a folder whose
// name says it is unfinished, and takes its own name only when every file is
// on disk. Backups are never removed here.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/values/clock.h"
#include "platform/storage/data_dir.h"

namespace kav {

// The folder beside the tables that holds the backups. It is never copied
// into a backup itself, nor is the print spool "PRINTOUT".
inline constexpr std::string_view kBackupFolder = "BACKUP";

// The first part of the name of a folder of BACKUP that is no backup: one
// being made, or one being removed. A crash can leave one behind; the next
// opening of the ledger removes it, and pruning never counts it.
inline constexpr std::string_view kUnfinishedBackupPrefix = "unfinished-";
bool IsUnfinishedBackupName(std::string_view folder_name);

struct [[nodiscard]] BackupResult {
  bool ok = false;
  std::filesystem::path folder;  // the backup made; empty when none was
  std::string message;           // why there is none, one line; empty when ok
};

// "YYYY-MM-DD-HHMMSS-" + reason for the day and the time of day ("HH:MM:SS").
std::string BackupFolderName(Date today, std::string_view time_of_day, std::string_view reason);

// Writes out the pending changes of the open tables, then copies every file
// of `dir` (sub-folders too, except BACKUP, PRINTOUT and linked folders) into
// BACKUP/kUnfinishedBackupPrefix + BackupFolderName(...), syncing each copy
// and each folder on the way, and last renames that folder to
// BACKUP/BackupFolderName(...) — with "-2", "-3", ... added when a backup of
// that name exists — and syncs BACKUP. On any failure the copy is removed and
// the result says why; the data directory itself is never changed, apart
// from the folder BACKUP. Meant to run outside a Transaction, when the files
// on disk are a whole ledger.
BackupResult BackUpDataDirectory(const DataDir& dir, const Clock& clock, std::string_view reason);

// Renames the folder `from` to `base`, or `base`-2, -3, ... when taken, in the
// folder `into`, never over anything there; counted and recorded as a write
// of the table layer. Returns the new path; throws KavError(kDos) when no
// name is free or the rename fails.
std::filesystem::path RenameToFreeName(const std::filesystem::path& from,
                                       const std::filesystem::path& into, const std::string& base);

}  // namespace kav
