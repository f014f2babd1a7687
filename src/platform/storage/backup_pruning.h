// Keeping the backups of one kind from piling up: only the newest few of the
// backups made for one reason stay (backup.h names each folder by its date,
// time and reason). Backups made for any other reason are never touched.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>

#include "platform/storage/data_dir.h"

namespace kav {

// Removes, from the folder BACKUP of `dir`, the backups made for `reason`
// ("end-of-period") but the `keep` newest, by the date and time in their
// names. Returns how many were removed; a folder that cannot be removed stays
// and is tried again next time.
size_t RemoveOldBackups(const DataDir& dir, std::string_view reason, size_t keep);

// Removes the backup `folder` made for an act that then did not happen (the
// ledger is as the backup holds it), so that a refused act changes nothing.
void RemoveUnusedBackup(const std::filesystem::path& folder);

}  // namespace kav
