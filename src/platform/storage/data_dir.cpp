#include "platform/storage/data_dir.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/storage/backup_pruning.h"
#include "platform/storage/data_dir_lock.h"
#include "platform/storage/file_store.h"
#include "platform/storage/record_layout.h"
#include "platform/values/text.h"
#include "platform/storage/transaction.h"

namespace kav {

namespace fs = std::filesystem;

namespace {

bool PathExists(const fs::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0;
}

// The entry of `dir` whose name equals `name` ignoring case, or "".
std::string FindIgnoringCase(const fs::path& dir, std::string_view name) {
  DIR* d = ::opendir(dir.c_str());
  if (!d) return "";
  std::string found;
  while (dirent* e = ::readdir(d)) {
    if (EqualsIgnoreCase(e->d_name, name)) {
      found = e->d_name;
      break;
    }
  }
  ::closedir(d);
  return found;
}

}  // namespace

DataDir::DataDir(fs::path root) : root_(std::move(root)) {
  // A change that a killed program left half-made is undone before anything
  // in the directory is read.
  RecoverJournal(root_);
  // So are files it was writing to rename over a table or index; but those of
  // another program that holds the ledger may still be on their way.
  const long holder = FlockHolder(root_);
  if (holder == 0 || holder == static_cast<long>(::getpid())) {
    RemoveUnfinishedReplacements(root_);
    // And the backups it had not finished: no backup is part of one. A
    // reader, which never writes, leaves them to the program.
    if (!IsWriteProtected(root_)) unfinished_backups_left_ = RemoveUnfinishedBackups(root_);
  }
}

fs::path DataDir::Resolve(std::string_view name, std::string_view ext) const {
  // Names often come from fixed-width fields: their surrounding blanks are
  // not part of the name, as DOS never kept them.
  name = Trim(name);
  std::string n(name);
  for (char& c : n) {
    if (c == '\\') c = '/';
  }
  if (!ext.empty() && !EndsWithIgnoringCase(n, ext)) n += ext;
  const bool absolute = !n.empty() && n[0] == '/';
  fs::path at = absolute ? fs::path("/") : root_;
  bool searching = true;
  size_t start = 0;
  while (start <= n.size()) {
    size_t end = n.find('/', start);
    if (end == std::string::npos) end = n.size();
    std::string part = n.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      at /= part;
      continue;
    }
    if (searching) {
      if (PathExists(at / part)) {
        at /= part;
        continue;
      }
      std::string upper = UpperAscii(part);
      if (PathExists(at / upper)) {
        at /= upper;
        continue;
      }
      std::string found = FindIgnoringCase(at, part);
      if (!found.empty()) {
        at /= found;
        continue;
      }
      searching = false;  // nothing deeper can exist either
    }
    at /= UpperAscii(part);
  }
  return at;
}

bool DataDir::Exists(std::string_view name, std::string_view ext) const {
  return PathExists(Resolve(name, ext));
}

bool DataDir::CanWrite(std::string_view name, std::string_view ext) const {
  if (access(root_.c_str(), W_OK) != 0 || IsWriteProtected(root_)) return false;
  if (name.empty()) return true;
  const fs::path path = Resolve(name, ext);
  return !PathExists(path) || access(path.c_str(), W_OK) == 0;
}

bool DataDir::Erase(std::string_view name, std::string_view ext) const {
  fs::path path = Resolve(name, ext);
  if (!PathExists(path)) return false;
  // Open tables and indexes of that file stop writing to it.
  fs::path canonical = CanonicalPath(path);
  for (int rank = 0; rank <= 1; ++rank) {
    if (CachedFile* open = FindCachedFile(canonical, rank)) UnregisterCachedFile(open);
  }
  return EraseFile(path);
}

std::string_view DataDir::KnownIndexKey(std::string_view name) const {
  if (index_keys_ == nullptr) return "";
  name = Trim(name);
  if (EndsWithIgnoringCase(name, ".IDX")) name.remove_suffix(4);
  // A name in a folder of its own is never one of the directory's indexes.
  if (name.empty() || name.find_first_of("/\\") != std::string_view::npos) return "";
  return index_keys_(UpperAscii(name));
}

bool DataDir::IsRunIndex(std::string_view name) const {
  if (run_indexes_ == nullptr || KnownIndexKey(name).empty()) return false;
  name = Trim(name);
  if (EndsWithIgnoringCase(name, ".IDX")) name.remove_suffix(4);
  return run_indexes_(UpperAscii(name));
}

}  // namespace kav
