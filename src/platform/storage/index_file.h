// An index of one table: (key, record number) entries ordered by key bytes and
// then record number, held in memory in sorted blocks and kept in step with
// every change of the table, and written to its ".IDX" file with the key
// expression and a fingerprint of the table it was built from
// (docs/index_format.md). An index file that does not match its table is
// rebuilt when opened, so an index never gives a wrong answer.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/storage/file_store.h"
#include "platform/storage/key_expr.h"
#include "platform/storage/table_index.h"

namespace kav {

class TableImage;
class IndexSortRun;

class IndexImage : public TableIndex {
 public:
  // Opens the index file `path` (canonical) of `table`, shared with other
  // handles that have it open. A file that is stale, truncated, damaged or
  // built for another table is rebuilt from its key expression: `known_key`
  // when it is given (the key of a permanent index), so that a missing file,
  // junk, or a file on another key is built again too; else the key the file
  // holds. The rebuilt file is written when the directory can be written, and
  // kept in memory only when it cannot. Throws KavError(kIndex) when the key
  // does not fit the table and, with no known key, when the file is missing
  // or so damaged that its key cannot be read.
  static std::shared_ptr<IndexImage> Open(const std::filesystem::path& path,
                                          std::shared_ptr<TableImage> table,
                                          std::string_view known_key = "");
  // Builds an index on `key_text` over every record of `table` and writes it
  // to `path`, replacing the file (and the index of any other handle that has
  // it open). Throws KavError(kIndex) for a key that does not compile.
  // An index built so, from a table whose entries pass the sort's run limit,
  // is sorted by an external merge: sorted runs of at most that many bytes
  // of entries (and their sort's own) go to scratch files in the index's
  // folder, then are merged, so that building the index of a large work
  // table holds one run, not a sort of the whole table. The file is the
  // same byte for byte either way.
  static std::shared_ptr<IndexImage> Build(const std::filesystem::path& path,
                                           std::shared_ptr<TableImage> table,
                                           std::string_view key_text);
  static constexpr size_t kDefaultSortRunBytes = size_t{16} << 20;
  // The sort's run limit (tests set a small one).
  static void SetSortRunLimit(size_t bytes);
  ~IndexImage() override;
  IndexImage(const IndexImage&) = delete;
  IndexImage& operator=(const IndexImage&) = delete;

  const KeyExpr& key() const override { return key_; }
  const std::string& file_name() const override { return file_name_; }
  const TableImage* table() const { return table_.get(); }
  // Bumped by every change of the entries (handles re-find their position).
  uint64_t generation() const override { return generation_; }
  // Whether opening found the file unfit and rebuilt it.
  bool rebuilt_at_open() const override { return rebuilt_at_open_; }
  size_t size() const override { return size_; }

  bool First(IndexPos* pos) const override;
  bool Last(IndexPos* pos) const override;
  bool Next(IndexPos* pos) const override;
  bool Prev(IndexPos* pos) const override;
  uint32_t RecNo(const IndexPos& pos) const override;
  std::string_view Key(const IndexPos& pos) const override;
  // The first entry whose key, over the length of `prefix`, sorts at or after
  // it; false when there is none.
  bool LowerBound(std::string_view prefix, IndexPos* pos) const override;
  // The entry of record `recno` whose key is `key` (width() bytes).
  bool Find(const char* key, uint32_t recno, IndexPos* pos) const override;

  // Kept in step by TableImage.
  // Any change of the table's records, of a key or not, leaves the table
  // fingerprint in the file behind, so the file is written again at the
  // next flush point rather than found stale and rebuilt at the next open;
  // when no entry changed, only the table identity and checksum are written.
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
  IndexImage(const std::filesystem::path& path, std::shared_ptr<TableImage> table, KeyExpr key);
  // Loads the entries of a file image when it matches the table.
  bool LoadIfMatching(std::string_view bytes);
  std::string Serialize() const;
  // The file's bytes before the entries.
  std::string SerializeHead() const;
  // Replaces the file with Serialize()'s bytes, written a piece at a time;
  // returns its size.
  uint64_t ReplaceStreamed();
  // Whether WriteInPlace may write over the file.
  bool CanWriteInPlace() const;
  // Rebuild by an external merge of sorted runs of `per_run` entries.
  void RebuildByMerge(size_t per_run);
  // Block `b`, read from the scratch file that backs the entries when it is
  // not held; valid until kHeldBlocks other blocks have been read.
  const std::vector<char>& Block(size_t b) const;
  size_t BlockBytes(size_t b) const;  // without reading it
  // Every block read and held, the scratch file let go: before a change.
  void Materialize();
  void MakeEntry(const char* key, uint32_t recno, char* out) const;
  // The entries changed in blocks from `first_block` on, and not in the
  // `blocks_after` last ones.
  void Changed(size_t first_block, size_t blocks_after);
  // Writes only the bytes of `bytes` (the whole new file) that can differ
  // from the file as last read or written; false, having written nothing,
  // when that cannot be done safely and the file must be replaced whole.
  bool WriteInPlace(const std::string& bytes);
  // Records that the file now holds `size` bytes, exactly Serialize() of
  // the entries in memory.
  void NoteOnDisk(uint64_t size);
  bool FileIsAsNoted() const;

  std::filesystem::path path_;
  std::string file_name_;
  std::shared_ptr<TableImage> table_;
  KeyExpr key_;
  size_t entry_size_ = 0;
  size_t block_capacity_ = 0;  // entries per block before it splits
  // The entries in blocks. An index built by a merge keeps its entries in
  // the merge's scratch file (backing_) instead, in blocks of `fill` entries
  // but the last; a block not held is empty, a few read ones are held
  // (held_), and the first change reads them all back.
  mutable std::vector<std::vector<char>> blocks_;
  std::unique_ptr<IndexSortRun> backing_;
  size_t backing_fill_ = 0;
  mutable std::vector<size_t> held_;
  size_t size_ = 0;
  uint64_t generation_ = 0;
  bool dirty_ = false;
  bool rebuilt_at_open_ = false;
  bool sort_on_disk_ = false;  // built by Build: large sorts go through scratch files
  // The file as this image last read or wrote it, so that a commit can
  // write only what changed: which file it was (device, inode, size and
  // modification time, to notice a file changed by anyone else), and the
  // blocks whose entries have not changed since, at the start and at the
  // end (their bytes are in the file as they are in memory).
  struct OnDisk {
    bool known = false;
    uint64_t device = 0, inode = 0, size = 0;
    int64_t modified_ns = 0;
  };
  OnDisk on_disk_;
  size_t first_changed_block_ = 0;
  size_t unchanged_tail_blocks_ = 0;
};

// Reads the key expression stored in an index file image; "" when the
// header is unreadable.
std::string IndexKeyText(std::string_view file_bytes);

}  // namespace kav
