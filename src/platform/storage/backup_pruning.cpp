#include "platform/storage/backup_pruning.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/storage/backup.h"
#include "platform/storage/file_store.h"
#include "platform/values/error.h"
#include "platform/values/text.h"

namespace kav {

namespace fs = std::filesystem;

namespace {

// "2026-12-24-151200-" + reason, then nothing or "-" and the number that
// told apart two backups of the same second: the sort key of such a name
// (date and time, then that number), or nothing for any other name.
bool BackupOrder(const std::string& name, std::string_view reason,
                 std::pair<std::string, int>* order) {
  constexpr size_t kStamp = 18;  // "YYYY-MM-DD-HHMMSS-"
  if (name.size() < kStamp + reason.size()) return false;
  for (size_t i = 0; i < kStamp; ++i) {
    const bool dash = i == 4 || i == 7 || i == 10 || i == 17;
    if (dash ? name[i] != '-' : !std::isdigit(static_cast<unsigned char>(name[i]))) return false;
  }
  if (name.compare(kStamp, reason.size(), reason) != 0) return false;
  std::string_view rest = std::string_view(name).substr(kStamp + reason.size());
  int number = 1;
  if (!rest.empty()) {
    if (rest.size() < 2 || rest[0] != '-') return false;
    rest.remove_prefix(1);
    number = 0;
    for (char c : rest) {
      if (!std::isdigit(static_cast<unsigned char>(c)) || number > 100000) return false;
      number = number * 10 + (c - '0');
    }
  }
  *order = {name.substr(0, kStamp), number};
  return true;
}

// Takes `folder` out of the backups' names, then removes it; true when it
// is gone. Either step failing leaves at worst an unfinished folder.
bool DiscardBackup(const fs::path& folder) {
  fs::path doomed = folder;
  if (!IsUnfinishedBackupName(folder.filename().string())) {
    try {
      doomed = RenameToFreeName(folder, folder.parent_path(),
                                std::string(kUnfinishedBackupPrefix) + folder.filename().string());
      internal::SyncDirectory(folder.parent_path());
    } catch (const KavError&) {
      if (doomed == folder) return false;  // still whole under its name
    }
  }
  std::error_code ec;
  fs::remove_all(doomed, ec);
  return !ec;
}

void SyncQuietly(const fs::path& backups) {
  try {
    internal::SyncDirectory(backups);
  } catch (const KavError&) {
    // Only what is no backup went; at worst it comes back after a power cut,
    // unfinished, and the next opening removes it.
  }
}

}  // namespace

void RemoveUnusedBackup(const fs::path& folder) {
  DiscardBackup(folder);
  SyncQuietly(folder.parent_path());
}

namespace {

// The folder BACKUP of the data directory `root` whatever the case of its
// name, as the directory resolves names; BACKUP itself when there is none.
fs::path BackupFolderOf(const fs::path& root) {
  std::error_code ec;
  for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    if (EqualsIgnoreCase(it->path().filename().string(), kBackupFolder)) return it->path();
  }
  return root / kBackupFolder;
}

}  // namespace

size_t RemoveOldBackups(const fs::path& root, std::string_view reason, size_t keep) {
  const fs::path backups = BackupFolderOf(root);
  std::vector<std::pair<std::pair<std::string, int>, fs::path>> found;
  std::error_code listed;
  for (fs::directory_iterator it(backups, listed), end; !listed && it != end;
       it.increment(listed)) {
    // An entry that cannot be looked at (a link to nothing) is passed over.
    std::error_code ec;
    std::pair<std::string, int> order;
    if (it->is_symlink(ec) || !it->is_directory(ec)) continue;
    if (BackupOrder(it->path().filename().string(), reason, &order)) {
      found.emplace_back(std::move(order), it->path());
    }
  }
  if (found.size() <= keep) return 0;
  std::sort(found.begin(), found.end());
  size_t removed = 0;
  for (size_t i = 0; i + keep < found.size(); ++i) {
    if (DiscardBackup(found[i].second)) ++removed;
  }
  SyncQuietly(backups);
  return removed;
}

std::vector<std::string> RemoveUnfinishedBackups(const fs::path& root) {
  const fs::path backups = BackupFolderOf(root);
  std::vector<std::string> left;
  std::error_code ec;
  if (!fs::is_directory(backups, ec)) return left;
  bool any = false;
  std::error_code listed;
  for (fs::directory_iterator it(backups, listed), end; !listed && it != end;
       it.increment(listed)) {
    const std::string name = it->path().filename().string();
    std::error_code look;
    if (!IsUnfinishedBackupName(name) || it->is_symlink(look) || !it->is_directory(look)) continue;
    any = true;
    std::error_code gone;
    fs::remove_all(it->path(), gone);
    if (gone) left.push_back(std::string(kBackupFolder) + "/" + name);
  }
  if (any) SyncQuietly(backups);
  return left;
}

}  // namespace kav
