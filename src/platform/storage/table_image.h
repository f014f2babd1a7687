// The in-memory image of one open DBF file, shared by every Table handle that
// has the file open, so that they all see one set of records and one set of
// open indexes. Changes are made to the image, passed to every attached
// index, and written to the file through file_store in page-sized runs at the
// flush points: Table::Flush, the last handle closing, a Transaction,
// FlushAllTables, and whenever more than kSpillBytes are pending.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/storage/dbf_reader.h"
#include "platform/storage/file_store.h"
#include "platform/storage/record_layout.h"

namespace kav {

class IndexImage;

class TableImage : public CachedFile, public std::enable_shared_from_this<TableImage> {
 public:
  static constexpr size_t kPageSize = 4096;
  static constexpr size_t kSpillBytes = size_t{1} << 20;
  static constexpr uint64_t kMaxFileSize = uint64_t{2} << 30;

  // Opens the table file `path` (canonical), or shares the image already open.
  // Throws KavError(kDatabase) for a missing file or one that is not a valid
  // table, KavError(kDos) when it cannot be read.
  static std::shared_ptr<TableImage> Open(const std::filesystem::path& path);
  // Writes a new table file with `layout` and `count` raw records (flag
  // included) and opens it. Handles of a file it replaces keep their old image.
  static std::shared_ptr<TableImage> Create(const std::filesystem::path& path,
                                            const RecordLayout& layout, std::string_view records,
                                            uint32_t count);
  // The same from the whole file's bytes but its end mark: the header of
  // `header_length` bytes (BuildDbfHeader) then the records. Takes them
  // over, so that a large copy is held once, not twice.
  static std::shared_ptr<TableImage> CreateFromBytes(const std::filesystem::path& path,
                                                     const RecordLayout& layout, std::string bytes,
                                                     size_t header_length, uint32_t count);
  ~TableImage() override;
  TableImage(const TableImage&) = delete;
  TableImage& operator=(const TableImage&) = delete;

  const std::string& file_name() const { return file_name_; }  // "ACC001.DBF"
  const RecordLayout& layout() const { return layout_; }
  uint32_t count() const { return count_; }
  // Record `recno` (1..count), deletion flag first. Valid until the next change.
  const char* record(uint32_t recno) const {
    return bytes_.data() + header_length_ + (recno - 1) * record_length_;
  }
  // Damage found at open; such a table refuses changes.
  const std::vector<std::string>& problems() const { return problems_; }
  // Bumped by every change, so that handles know when cached positions are stale.
  uint64_t generation() const { return generation_; }
  // False once a rollback removed the file while handles were open.
  bool exists() const { return !defunct_; }

  // Throws KavError(kDatabase) unless the table can be changed.
  void CheckWritable() const;
  // Appends a record of blanks; returns its number.
  uint32_t AppendBlank();
  // Appends `n` raw records (flag included).
  void AppendRecords(const char* records, uint32_t n);
  // Stores width bytes into field `field` of record `recno`; indexes follow.
  void WriteField(uint32_t recno, int field, const char* bytes);
  void SetFlag(uint32_t recno, char flag);
  void Pack();  // drops records flagged deleted, renumbers, rebuilds indexes
  void Zap();

  // A fingerprint of the layout and every record, stored in index files.
  uint64_t ContentHash();

  void Attach(IndexImage* index);
  void Detach(IndexImage* index);

  // Writes pending changes and syncs the file.
  void Sync();

  // CachedFile.
  const std::filesystem::path& cached_path() const override { return path_; }
  int flush_rank() const override { return 0; }
  void WriteBack() override;
  bool has_pending() const override {
    return !defunct_ && dirty_count_ > 0 && FindCachedFile(path_, 0) == this;
  }
  void Reload() override;

 private:
  TableImage() = default;
  void Load(std::string bytes, const DbfStructure& structure);
  void Replace(std::string bytes);  // a whole new file (pack, zap)
  void MarkDirty(size_t from, size_t to);
  void Modified();
  void MaybeSpill();
  uint64_t RecordTerm(uint32_t recno) const;
  void KeysOf(uint32_t recno, std::vector<std::string>* keys) const;

  std::filesystem::path path_;
  std::string file_name_;
  StoredFile file_;
  RecordLayout layout_;
  std::string bytes_;  // the whole file: header, records, end mark
  size_t header_length_ = 0;
  size_t record_length_ = 1;
  uint32_t count_ = 0;
  std::vector<std::string> problems_;
  std::vector<IndexImage*> indexes_;

  std::vector<bool> dirty_pages_;
  size_t dirty_count_ = 0;
  size_t dirty_lo_ = 0, dirty_hi_ = 0;  // page range holding every dirty page
  bool dated_ = false;                  // header date set for this session's changes
  uint64_t generation_ = 0;
  bool hash_valid_ = false;
  uint64_t hash_sum_ = 0;
  bool defunct_ = false;
  bool registered_ = false;
};

}  // namespace kav
