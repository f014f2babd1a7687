// The data directory: every table, index and work file name of the ledger is
// relative to it. Names are case-insensitive (created in upper case, found
// whatever their case on disk) and "\" in a name is a directory separator.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kav {

// The key expression of each permanent index of a data directory, by the
// index file's name without its extension, in upper case ("ACC001"); "" for
// a name it does not know (a work index).
using IndexKeyBook = std::string_view (*)(std::string_view index_name);
// Whether the permanent index of that name is kept as runs of consecutive
// records of one key (run_index.h): an index whose records come in long runs,
// such as the history's lines by batch.
using RunIndexBook = bool (*)(std::string_view index_name);

class DataDir {
 public:
  explicit DataDir(std::filesystem::path root);

  const std::filesystem::path& root() const { return root_; }

  // The file `name` + `ext` (ext such as ".DBF", ".IDX"; "" when the name
  // carries its own): the existing file whatever the case of its name and of
  // the folders on its way, or else the upper-case path where it would be
  // created. An absolute name ("/ZEPH/NAM001.PXB") is resolved from the root
  // of the file system instead of the data directory.
  std::filesystem::path Resolve(std::string_view name, std::string_view ext = "") const;

  bool Exists(std::string_view name, std::string_view ext = "") const;
  // True when this program may write in the directory and, when `name` is
  // given and exists, to that file: false on a read-only folder, file or
  // file system, so the program can say so before its first write.
  bool CanWrite(std::string_view name = "", std::string_view ext = "") const;
  // Erases the file; a missing file is ignored. Returns true when one was erased.
  bool Erase(std::string_view name, std::string_view ext = "") const;

  // Tells the directory the keys of its permanent indexes, so that an index
  // file that is missing, damaged or built on another key is built again from
  // the known key when it is opened, and the program goes on (index_file.h).
  void KnowIndexKeys(IndexKeyBook book, RunIndexBook runs = nullptr) {
    index_keys_ = book;
    run_indexes_ = runs;
  }
  // The known key of the index file `name` (any case, ".IDX" or not), or ""
  // when the directory knows none for it.
  std::string_view KnownIndexKey(std::string_view name) const;
  // Whether the permanent index `name` is a run index.
  bool IsRunIndex(std::string_view name) const;

  // The unfinished backups ("BACKUP/unfinished-...") that a program which
  // died left and that could not be removed when this directory was opened;
  // the program names them, as they are no backups.
  const std::vector<std::string>& unfinished_backups_left() const {
    return unfinished_backups_left_;
  }

 private:
  std::filesystem::path root_;
  IndexKeyBook index_keys_ = nullptr;
  RunIndexBook run_indexes_ = nullptr;
  std::vector<std::string> unfinished_backups_left_;
};

}  // namespace kav
