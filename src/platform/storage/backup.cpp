// The steps of a backup, in the order BackUpDataDirectory takes them:
//   1. every open table and index is written out (FlushAllTables), so the
//      files on disk are what the program shows;
//   2. BACKUP is made if needed, and the backup's unfinished folder
//      ("unfinished-<name>") with create_directory, which fails on a name
//      already taken: the next suffix is tried, so nothing is written into;
//   3. each file is copied and synced, each folder synced after its files;
//   4. only then is the folder renamed to the backup's own name (never over
//      another), and BACKUP and the data directory synced, so that a name
//      which looks like a backup is only ever that of a whole one.
// A failure at any step removes what steps 2 to 4 made and reports it; a
// crash leaves at most an unfinished folder, which the next opening removes.
#include "platform/storage/backup.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "platform/storage/dbf_table.h"
#include "platform/storage/disk_ops.h"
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

std::string Suffixed(const std::string& name, int n) {
  return n == 1 ? name : name + "-" + std::to_string(n);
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
  internal::SyncDirectory(to);
}

// Makes BACKUP/unfinished-name, or ...-2, -3, ... when taken. Throws when none can be made.
fs::path MakeUnfinishedFolder(const fs::path& backups, const std::string& name) {
  std::error_code ec;
  fs::create_directories(backups, ec);
  if (!fs::is_directory(backups, ec)) {
    throw KavError(ErrorKind::kDos, std::string(kBackupFolder), "cannot make the folder");
  }
  const std::string unfinished = std::string(kUnfinishedBackupPrefix) + name;
  for (int n = 1; n <= kMaxSuffix; ++n) {
    const fs::path folder = backups / Suffixed(unfinished, n);
    if (fs::create_directory(folder, ec)) return folder;
    if (ec) {
      throw KavError(ErrorKind::kDos, folder.filename().string(),
                     "cannot make the folder: " + ec.message());
    }
  }
  throw KavError(ErrorKind::kDos, name, "too many backups of that name");
}

// rename(2) that fails with EEXIST rather than replace anything; where the
// file system cannot promise that, a look first (one program per ledger, so
// nobody makes the name in between).
int RenameNoReplace(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  std::error_code ec;
  if (fs::exists(fs::symlink_status(to, ec))) return EEXIST;
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

}  // namespace

bool IsUnfinishedBackupName(std::string_view folder_name) {
  return folder_name.size() > kUnfinishedBackupPrefix.size() &&
         folder_name.substr(0, kUnfinishedBackupPrefix.size()) == kUnfinishedBackupPrefix;
}

fs::path RenameToFreeName(const fs::path& from, const fs::path& into, const std::string& base) {
  for (int n = 1; n <= kMaxSuffix; ++n) {
    const fs::path to = into / Suffixed(base, n);
    internal::CountWrite(to, 0);
    const int error = RenameNoReplace(from, to);
    if (error == 0) {
      internal::LogDiskOp(DiskOp::kRename, from, 0, {}, to);
      return to;
    }
    if (error != EEXIST && error != ENOTEMPTY) {
      throw KavError(ErrorKind::kDos, to.filename().string(),
                     std::string("cannot rename the folder: ") + std::strerror(error));
    }
  }
  throw KavError(ErrorKind::kDos, base, "too many backups of that name");
}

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
    const std::string name = BackupFolderName(clock.Today(), clock.TimeOfDay(), reason);
    folder = MakeUnfinishedFolder(backups, name);
    CopyTree(dir.root(), folder, true);
    folder = RenameToFreeName(folder, backups, name);
    internal::SyncDirectory(backups);
    internal::SyncDirectory(dir.root());
    result.ok = true;
    result.folder = folder;
  } catch (const KavError& e) {
    result.message = e.what();
  } catch (const fs::filesystem_error& e) {
    result.message = std::string("DOS error: ") + e.what();
  }
  if (!result.ok && !folder.empty()) {
    // A backup named already but not known to be on disk goes as a whole:
    // renamed back out of the backups' names before anything in it goes.
    std::error_code ec;
    if (!IsUnfinishedBackupName(folder.filename().string())) {
      try {
        folder =
            RenameToFreeName(folder, folder.parent_path(),
                             std::string(kUnfinishedBackupPrefix) + folder.filename().string());
      } catch (const KavError&) {
        // Left as it is: its files are all there, only not known to be durable.
        return result;
      }
    }
    fs::remove_all(folder, ec);
  }
  return result;
}

}  // namespace kav
