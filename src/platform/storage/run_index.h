// An index kept as runs of consecutive records with one key: (key, first
// record, count), ordered by key and then record number, so that an index
// whose records come in long runs (the history's lines, appended a batch at a
// time) holds one entry per run rather than one per record. It answers as an
// entry index does (table_index.h) and follows every change of its table. Its
// ".IDX" file (docs/index_format.md, "Run indexes") also seals the table's
// file: which file it was and its fingerprint when the index was written, so
// that opening the table again need not read every record to trust it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/storage/table_index.h"

namespace kav {

class RunIndex : public TableIndex {
 public:
  // Opens the run index `path` (canonical) of `table` on `key_text`, shared
  // with other handles that have it open. A file that is missing, damaged,
  // stale, on another key or of another form is rebuilt from the table, and
  // written when the directory can be written. Throws KavError(kIndex) for a
  // key that does not fit the table or is not a number.
  static std::shared_ptr<RunIndex> Open(const std::filesystem::path& path,
                                        std::shared_ptr<TableImage> table,
                                        std::string_view key_text);
  // Builds it from the table and writes it, replacing the file.
  static std::shared_ptr<RunIndex> Build(const std::filesystem::path& path,
                                         std::shared_ptr<TableImage> table,
                                         std::string_view key_text);
  ~RunIndex() override;
  RunIndex(const RunIndex&) = delete;
  RunIndex& operator=(const RunIndex&) = delete;

  const KeyExpr& key() const override { return key_; }
  const std::string& file_name() const override { return file_name_; }
  uint64_t generation() const override { return generation_; }
  bool rebuilt_at_open() const override { return rebuilt_at_open_; }
  size_t size() const override { return size_; }
  size_t runs() const { return runs_.size(); }

  bool First(IndexPos* pos) const override;
  bool Last(IndexPos* pos) const override;
  bool Next(IndexPos* pos) const override;
  bool Prev(IndexPos* pos) const override;
  uint32_t RecNo(const IndexPos& pos) const override;
  std::string_view Key(const IndexPos& pos) const override;
  bool LowerBound(std::string_view prefix, IndexPos* pos) const override;
  bool Find(const char* key, uint32_t recno, IndexPos* pos) const override;

  void TableChanged() override { dirty_ = true; }
  void Insert(const char* key, uint32_t recno) override;
  void Erase(const char* key, uint32_t recno) override;
  void Rebuild() override;

  // CachedFile.
  const std::filesystem::path& cached_path() const override { return path_; }
  int flush_rank() const override { return 1; }
  void WriteBack() override;
  bool has_pending() const override;
  void Reload() override;

 private:
  static constexpr size_t kKeyWidth = 8;  // a numeric key
  struct Run {
    char key[kKeyWidth];
    uint32_t first;
    uint32_t count;
  };
  RunIndex(const std::filesystem::path& path, std::shared_ptr<TableImage> table, KeyExpr key);
  // Loads the runs of a file image when it matches the table.
  bool LoadIfMatching(std::string_view bytes);
  std::string Serialize();
  // The first run not ordered before (key, recno).
  size_t LowerRun(const char* key, uint32_t recno) const;
  void Changed();

  std::filesystem::path path_;
  std::string file_name_;
  std::shared_ptr<TableImage> table_;
  KeyExpr key_;
  std::vector<Run> runs_;
  size_t size_ = 0;
  uint64_t generation_ = 0;
  bool dirty_ = false;
  bool rebuilt_at_open_ = false;
  bool sealed_ = false;  // the last load took the table's seal
};

}  // namespace kav
