// Keeping the backups of one kind from piling up: only the newest few of the
// backups made for one reason stay (backup.h names each folder by its date,
// time and reason). Backups made for any other reason are never touched.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kav {

// Removes, from the folder BACKUP (any case) of the data directory `root`,
// the backups made for `reason`
// ("end-of-period") but the `keep` newest, by the date and time in their
// names; unfinished folders (backup.h) are no backups and never counted.
// Returns how many were removed. Each goes by being renamed unfinished first,
// so that a crash meanwhile never leaves part of one under a backup's name; a
// folder that cannot be removed stays (unfinished, for the next opening to
// remove) and never keeps the others from going.
size_t RemoveOldBackups(const std::filesystem::path& root, std::string_view reason, size_t keep);

// Removes the backup `folder` made for an act that then did not happen (the
// ledger is as the backup holds it), so that a refused act changes nothing.
void RemoveUnusedBackup(const std::filesystem::path& folder);

// Removes the unfinished folders (backup.h) from the folder BACKUP of the
// data directory `root`: what a backup, or the
// removal of one, left when the program died or lost power. Returns the names
// ("BACKUP/unfinished-...") of those that could not be removed.
std::vector<std::string> RemoveUnfinishedBackups(const std::filesystem::path& root);

}  // namespace kav
