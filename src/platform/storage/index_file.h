// An index of one table: (key, record number) entries ordered by key bytes and
// then record number, kept in its ".IDX" file in fixed-size pages with a
// directory of them (docs/index_format.md). An open index holds the
// directory and a bounded number of pages, read as they are wanted, and
// follows every change of the table; a commit writes back only the pages it
// changed. A file that does not match its table is rebuilt when opened.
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
  // or so damaged that its key cannot be read. A sound file is read as far
  // as its directory; its pages are read, and checked, when first wanted,
  // and a page then found damaged throws KavError(kIndex) at that read and
  // every one after, until the index is built again.
  static std::shared_ptr<IndexImage> Open(const std::filesystem::path& path,
                                          std::shared_ptr<TableImage> table,
                                          std::string_view known_key = "");
  // Builds an index on `key_text` over every record of `table` and writes it
  // to `path`, replacing the file (and the index of any other handle that has
  // it open). Throws KavError(kIndex) for a key that does not compile.
  // An index built so, from a table whose entries pass the sort's run limit,
  // is sorted by an external merge: sorted runs of at most that many bytes
  // of entries (and their sort's own) go to scratch files in the index's
  // folder, then are merged straight into the file, so that building the
  // index of a large table holds one run, not a sort of the whole table.
  // The file is the same byte for byte either way.
  static std::shared_ptr<IndexImage> Build(const std::filesystem::path& path,
                                           std::shared_ptr<TableImage> table,
                                           std::string_view key_text);
  static constexpr size_t kDefaultSortRunBytes = size_t{16} << 20;
  // The sort's run limit (tests set a small one).
  static void SetSortRunLimit(size_t bytes);
  // How many clean pages an open index holds at most (0: the default, or
  // fewer under a small sort run limit); tests set a small one.
  static void SetHeldPageLimit(size_t pages);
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
  // Pages whose entries are in memory now, changed ones included.
  size_t held_pages() const;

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
  // One page of entries: its place in the file and what a lookup needs of it
  // without reading it. Its entries are held only while wanted.
  struct Page {
    uint32_t slot = 0;               // where it lies among the file's page slots
    uint32_t count = 0;              // entries, 1 to the page's capacity
    uint64_t sum = 0;                // checksum of its entries as its slot holds them
    std::string first;               // its first entry
    mutable std::vector<char> data;  // its entries when held, else empty
    mutable uint64_t used = 0;       // when last wanted, for eviction
    bool changed = false;            // its slot does not hold it as it is
  };

  IndexImage(const std::filesystem::path& path, std::shared_ptr<TableImage> table, KeyExpr key);
  // Sizes that follow from the key.
  void SetKey(KeyExpr key);
  void SetSizes();
  // Takes the file's header, identity and directory when they match the
  // table (the pages only when nothing vouches for them); false when the
  // file is unfit and must be rebuilt.
  bool LoadIfMatching(std::string_view head, uint64_t file_size);
  // Header and table identity, padded to where the pages start, for a file
  // of `slots` page slots and `pages` pages.
  std::string SerializeHead(uint32_t slots, uint32_t pages, size_t entries,
                            size_t slot_bytes) const;
  std::string SerializeIdentity(uint32_t slots, uint32_t pages, size_t entries,
                                size_t slot_bytes) const;
  // The directory's records of the pages as they are (their sums current).
  std::string SerializeDirectory() const;
  void AppendRecord(std::string* out, uint32_t slot, const Page& page, uint64_t sum) const;
  uint64_t BodySum(std::string_view identity, std::string_view directory) const;
  // Replaces the file with one whose pages lie in key order.
  void ReplaceStreamed();
  // Writes the changed pages, the directory and the identity over the file.
  void WriteInPlace();
  bool CanWriteInPlace() const;
  // Rebuild by an external merge of sorted runs of `per_run` entries,
  // written straight to the file.
  void RebuildByMerge(size_t per_run);
  void RebuildInMemory();
  // Page b's entries, read and checked when not held.
  const std::vector<char>& Block(size_t b) const;
  // Reads page b from its slot into `to` and checks it; throws
  // KavError(kIndex) when it is damaged.
  void ReadPage(size_t b, char* to) const;
  [[noreturn]] void ThrowDamaged() const;
  // Lets go of the least used clean pages past the bound.
  void TrimHeld() const;
  uint32_t NewSlot();
  // The last page whose first entry sorts at or before `entry`, or 0.
  size_t PageFor(const char* entry) const;
  void MakeEntry(const char* key, uint32_t recno, char* out) const;
  void Changed();
  void OpenForReading();
  void CloseForReading();
  void Reset();
  // Records that the file now holds `size` bytes, exactly the index in memory.
  void NoteOnDisk(uint64_t size);
  bool FileIsAsNoted() const;
  uint64_t PageAt(uint32_t slot) const { return page_base_ + uint64_t{slot} * slot_bytes_; }
  // The slot size a file of `pages` pages is written with, the first holding
  // `first_count` entries, and where its slots start.
  size_t SlotBytesFor(size_t pages, size_t first_count) const;
  uint64_t BaseFor(size_t slot_bytes) const;
  void UseSlots(size_t slot_bytes);

  std::filesystem::path path_;
  std::string file_name_;
  std::shared_ptr<TableImage> table_;
  KeyExpr key_;
  size_t entry_size_ = 0;
  size_t page_bytes_ = 0;      // the most a page holds
  size_t slot_bytes_ = 0;      // one page slot of the file: a page, or less for one small page
  size_t block_capacity_ = 0;  // entries per page before it splits
  uint64_t page_base_ = 0;     // where the first page slot lies
  std::vector<Page> pages_;    // in key order
  uint32_t slots_ = 0;         // page slots of the file, in use or free
  std::vector<uint32_t> free_slots_;
  // Slots of clean held pages (some may since have gone or changed).
  mutable std::vector<uint32_t> held_;
  mutable uint64_t clock_ = 0;
  int fd_ = -1;  // the file the pages are read from
  // A page read was found damaged: every read of an entry refuses.
  mutable bool damaged_ = false;
  size_t size_ = 0;
  uint64_t generation_ = 0;
  bool dirty_ = false;
  bool pages_changed_ = false;  // the directory is not the file's
  bool rebuilt_at_open_ = false;
  // While Build runs: a large sort goes through scratch files and is
  // written straight to the file.
  bool building_ = false;
  // The directory as the file holds it, so that a commit writes only what
  // differs.
  std::string directory_on_disk_;
  // Which file this image last read or wrote (device, inode, size and
  // modification time), to notice a file changed by anyone else.
  struct OnDisk {
    bool known = false;
    uint64_t device = 0, inode = 0, size = 0;
    int64_t modified_ns = 0;
  };
  OnDisk on_disk_;
};

// Reads the key expression stored in an index file image; "" when the
// header is unreadable.
std::string IndexKeyText(std::string_view file_bytes);

}  // namespace kav
