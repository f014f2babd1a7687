// The steps of a backup, in the order BackUpDataDirectory takes them:
//   1. every open table and index is written out (FlushAllTables), so the
//      files on disk are what the program shows;
//   2. BACKUP is made if needed, and the backup's own folder is made with
//      create_directory, which fails on a name already taken: the next
//      suffix is tried, so no backup is ever written into;
//   3. each file is copied and synced, each folder synced after its files;
//   4. the backup's folder, BACKUP and the data directory are synced, so the
//      names that reach the copies are durable too.
// A failure at any step removes what step 2 and 3 made and reports it.
#include "platform/storage/backup.h"

#include <cstdio>
#include <system_error>

#include "platform/storage/dbf_table.h"
#include "platform/values/error.h"
#include "platform/storage/file_clone.h"
#include "platform/storage/file_store.h"
#include "platform/storage/record_layout.h"
#include "platform/values/text.h"

namespace kav {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kPrintoutFolder = "PRINTOUT";
constexpr int kMaxSuffix = 999;

bool LeftOut(const fs::path& folder) {
  const std::string name = folder.filename().string();
  return EqualsIgnoreCase(name, kBackupFolder) || EqualsIgnoreCase(name, kPrintoutFolder);
}

// Copies the files under `from` into `to` (made already), folder by folder;
// `top` says whether BACKUP and PRINTOUT are to be passed over here.
void CopyTree(const fs::path& from, const fs::path& to, bool top) {
  std::error_code listed;
  fs::directory_iterator entries(from, listed);
  if (listed) {
    throw KavError(ErrorKind::kDos, from.filename().string(),
                   "cannot read the folder: " + listed.message());
  }
  for (const fs::directory_entry& entry : entries) {
    const fs::path target = to / entry.path().filename();
    std::error_code ec;
    if (entry.is_directory(ec)) {
      // A linked folder is somebody else's (and may lead back here).
      if ((top && LeftOut(entry.path())) || entry.is_symlink(ec)) continue;
      if (!fs::create_directory(target, ec) && ec) {
        throw KavError(ErrorKind::kDos, target.filename().string(), "cannot make the folder");
      }
      CopyTree(entry.path(), target, false);
    } else if (entry.is_regular_file(ec)) {
      CloneFile(entry.path(), target);  // a reflink where the file system has them
      SyncPath(target);
    }
    // Anything else (a link to nothing, a device, a pipe) holds no ledger data.
  }
  SyncPath(to);
}

// Makes BACKUP/name, or name-2, name-3, ... when taken. Throws when none can be made.
fs::path MakeOwnFolder(const fs::path& backups, const std::string& name) {
  std::error_code ec;
  fs::create_directories(backups, ec);
  if (!fs::is_directory(backups, ec)) {
    throw KavError(ErrorKind::kDos, std::string(kBackupFolder), "cannot make the folder");
  }
  for (int n = 1; n <= kMaxSuffix; ++n) {
    const fs::path folder = backups / (n == 1 ? name : name + "-" + std::to_string(n));
    if (fs::create_directory(folder, ec)) return folder;
    if (ec) {
      throw KavError(ErrorKind::kDos, folder.filename().string(),
                     "cannot make the folder: " + ec.message());
    }
  }
  throw KavError(ErrorKind::kDos, name, "too many backups of that name");
}

}  // namespace

std::string BackupFolderName(Date today, std::string_view time_of_day, std::string_view reason) {
  std::string hms;
  for (char c : time_of_day) {
    if (c >= '0' && c <= '9') hms += c;
  }
  hms.resize(6, '0');
  char day[16];
  std::snprintf(day, sizeof day, "%04d-%02d-%02d", today.Year(), today.Month(), today.Day());
  return std::string(day) + "-" + hms + "-" + std::string(reason);
}

BackupResult BackUpDataDirectory(const DataDir& dir, const Clock& clock, std::string_view reason) {
  BackupResult result;
  fs::path folder;
  try {
    FlushAllTables();
    const fs::path backups = dir.Resolve(kBackupFolder);
    folder = MakeOwnFolder(backups, BackupFolderName(clock.Today(), clock.TimeOfDay(), reason));
    CopyTree(dir.root(), folder, true);
    SyncPath(backups);
    SyncPath(dir.root());
    result.ok = true;
    result.folder = folder;
  } catch (const KavError& e) {
    result.message = e.what();
  } catch (const fs::filesystem_error& e) {
    result.message = std::string("DOS error: ") + e.what();
  }
  if (!result.ok && !folder.empty()) {
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
  return result;
}

}  // namespace kav
