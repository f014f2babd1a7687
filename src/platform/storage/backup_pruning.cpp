#include "platform/storage/backup_pruning.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/storage/backup.h"
#include "platform/values/error.h"
#include "platform/storage/file_store.h"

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

}  // namespace

void RemoveUnusedBackup(const fs::path& folder) {
  std::error_code ec;
  fs::remove_all(folder, ec);
  try {
    SyncPath(folder.parent_path());
  } catch (const KavError&) {
    // An unused copy that comes back after a power cut harms nothing.
  }
}

size_t RemoveOldBackups(const DataDir& dir, std::string_view reason, size_t keep) {
  const fs::path backups = dir.Resolve(kBackupFolder);
  std::vector<std::pair<std::pair<std::string, int>, fs::path>> found;
  std::error_code ec;
  for (fs::directory_iterator it(backups, ec), end; !ec && it != end; it.increment(ec)) {
    std::pair<std::string, int> order;
    if (!it->is_directory(ec) || it->is_symlink(ec)) continue;
    if (BackupOrder(it->path().filename().string(), reason, &order)) {
      found.emplace_back(std::move(order), it->path());
    }
  }
  if (found.size() <= keep) return 0;
  std::sort(found.begin(), found.end());
  size_t removed = 0;
  for (size_t i = 0; i + keep < found.size(); ++i) {
    std::error_code gone;
    fs::remove_all(found[i].second, gone);
    if (!gone) ++removed;
  }
  try {
    SyncPath(backups);
  } catch (const KavError&) {
    // Only old copies went; at worst they come back after a power cut.
  }
  return removed;
}

}  // namespace kav
