// One open DBF file, shared by every Table handle that has the file open, so
// that they all see one set of records and one set of open indexes. Its
// records are read through a bounded cache of windows of whole records
// (pread, never a mapping); changes are made to the windows, passed to every
// attached index, and written to the file through file_store at the flush
// points: Table::Flush, the last handle closing, a Transaction,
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

class TableIndex;

class TableImage : public CachedFile, public std::enable_shared_from_this<TableImage> {
 public:
  static constexpr size_t kPageSize = 4096;
  static constexpr size_t kSpillBytes = size_t{1} << 20;
  // The largest table file the layer reads or writes: 2 GiB, what a signed
  // 32-bit file offset of other DBF programs reaches.
  static constexpr uint64_t kMaxFileSize = uint64_t{2} << 30;
  static constexpr size_t kDefaultCacheBytes = size_t{8} << 20;
  static constexpr size_t kDefaultWindowBytes = size_t{64} << 10;

  // How many bytes of clean records every open table may hold at most, and
  // how many make a window (rounded down to whole records, at least one).
  // Windows holding changes not yet written are kept besides, until they
  // are written (at most about kSpillBytes of pages). Tests set small ones;
  // tables opened before keep the window size they had.
  static void SetCacheLimits(size_t cache_bytes, size_t window_bytes);
  // The bytes of records held in windows, clean and changed, by every table.
  static size_t CachedBytes();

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
  // Record `recno` (1..count), deletion flag first. Valid until the next
  // change, and until a record of another window is asked for: a caller
  // that needs two records at once copies the first. A record read again
  // after its window was let go is the same bytes: a window whose file was
  // changed or cut short by another program meanwhile throws
  // KavError(kDatabase) rather than show a different table.
  const char* record(uint32_t recno) const {
    const uint32_t w = (recno - 1) / per_window_;
    if (w != hot_window_) return LoadWindow(w) + ((recno - 1) % per_window_) * record_length_;
    return hot_data_ + ((recno - 1) % per_window_) * record_length_;
  }
  // Damage found at open; such a table refuses changes. The deletion flags
  // are read at the first call, unless a seal vouched for them (AcceptSeal).
  const std::vector<std::string>& problems() const;

  // What the table's file is as of a moment: its size and modification
  // time, what a seal is checked against. Every program that writes a file
  // changes its modification time; a copy that keeps the time keeps the bytes
  // too (cp -a, a backup put back whole), and stays sealed.
  struct FileIdentity {
    uint64_t size = 0;
    int64_t modified_ns = 0;
    bool operator==(const FileIdentity&) const = default;
  };
  // The identity of the file now (zero when it cannot be read).
  FileIdentity Identity() const;
  // A seal is what an index written by this layer says of the table's file
  // as it was written: its identity and the sum behind ContentHash, for a
  // table with no damage. When the file is still exactly that file, untouched
  // since, and this image has no changes of its own, its records are the ones
  // sealed: the deletion flags are sound and the fingerprint is known without
  // reading the records. Returns whether the seal was taken.
  bool AcceptSeal(const FileIdentity& sealed, uint64_t hash_sum);
  // The sum over the records behind ContentHash (a seal's second half).
  uint64_t HashSum();
  // Whether the image holds changes not yet written.
  bool has_changes() const { return dirty_count_ > 0 || header_dirty_ || end_dirty_; }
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

  void Attach(TableIndex* index);
  void Detach(TableIndex* index);

  // Writes pending changes and syncs the file.
  void Sync();

  // CachedFile.
  const std::filesystem::path& cached_path() const override { return path_; }
  int flush_rank() const override { return 0; }
  void WriteBack() override;
  bool has_pending() const override {
    return !defunct_ && (dirty_count_ > 0 || header_dirty_ || end_dirty_) &&
           FindCachedFile(path_, 0) == this;
  }
  void Reload() override;

 private:
  TableImage() = default;
  struct Window;
  // Reads the structure from file_ (in windows) and starts with no window.
  Refusal LoadFromFile();
  void Start(const DbfStructure& structure, std::string header);
  void Replace(std::string bytes);  // a whole new file (pack, zap)
  void DropWindows();
  // The window `w`, read from the file when it is not held; makes it hot.
  const char* LoadWindow(uint32_t w) const;
  // Record `recno` to change; its window stays held until written.
  char* MutableRecord(uint32_t recno);
  // Bytes [from, to) of record `recno` changed.
  void MarkDirty(uint32_t recno, size_t from, size_t to);
  void MarkHeaderDirty() { header_dirty_ = true; }
  void EvictBeyondBudget(uint32_t keep) const;
  uint64_t WindowHash(uint32_t w, uint32_t records) const;
  uint32_t RecordsIn(uint32_t w) const;
  void Modified();
  void MaybeSpill();
  uint64_t RecordTerm(uint32_t recno) const;
  void KeysOf(uint32_t recno, std::vector<std::string>* keys) const;

  std::filesystem::path path_;
  std::string file_name_;
  StoredFile file_;
  RecordLayout layout_;
  std::string header_;  // the header and field descriptors
  size_t header_length_ = 0;
  size_t record_length_ = 1;
  uint32_t count_ = 0;
  mutable DbfStructure structure_;  // problems and what checking the flags needs
  std::vector<TableIndex*> indexes_;

  // Windows of per_window_ records, window w holding records from
  // w * per_window_ + 1; null when not held. For each window read from the
  // file, the hash of the records read and how many, so that reading it
  // again after it was let go can tell the file changed under the program.
  uint32_t per_window_ = 1;
  mutable std::vector<std::unique_ptr<Window>> windows_;
  struct Seen {
    uint64_t hash = 0;
    uint32_t records = 0;
  };
  mutable std::vector<Seen> seen_;
  mutable std::vector<uint32_t> held_;  // the windows held, in no order
  mutable uint64_t use_clock_ = 0;
  mutable uint32_t hot_window_ = UINT32_MAX;
  mutable const char* hot_data_ = nullptr;

  size_t dirty_count_ = 0;     // pages of the file with pending changes
  bool header_dirty_ = false;  // header (count, date) to be written
  bool end_dirty_ = false;     // the end mark to be written after the records
  bool dated_ = false;         // header date set for this session's changes
  uint64_t generation_ = 0;
  bool hash_valid_ = false;
  uint64_t hash_sum_ = 0;
  bool defunct_ = false;
  bool registered_ = false;
};

}  // namespace kav
