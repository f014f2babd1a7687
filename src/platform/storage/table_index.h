// What Table handles and TableImage see of an open index of a table, whatever
// its form: the entry index of index_file.h, one (key, record number) entry
// per record, or the run index of run_index.h, one entry per run of
// consecutive records with one key. Both keep the records ordered by key
// bytes and then record number, follow every change of their table, and are
// written to their ".IDX" file at the layer's flush points
// (docs/index_format.md).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/storage/file_store.h"
#include "platform/storage/key_expr.h"

namespace kav {

class TableImage;

// A position in an index. Valid until the index changes.
struct IndexPos {
  size_t block = 0;
  size_t slot = 0;
};

// One step of `pos` over `blocks` blocks whose block b holds count(b) > 0
// entries, forward or back; false, `pos` unchanged, past either end. Both
// index forms move their cursors by these.
template <class Count>
bool StepNext(IndexPos* pos, size_t blocks, Count count) {
  if (pos->block >= blocks) return false;
  if (pos->slot + 1 < count(pos->block)) {
    ++pos->slot;
    return true;
  }
  if (pos->block + 1 >= blocks) return false;
  ++pos->block;
  pos->slot = 0;
  return true;
}
template <class Count>
bool StepPrev(IndexPos* pos, size_t blocks, Count count) {
  if (pos->block >= blocks) return false;
  if (pos->slot > 0) {
    --pos->slot;
    return true;
  }
  if (pos->block == 0) return false;
  --pos->block;
  pos->slot = count(pos->block) - 1;
  return true;
}

class TableIndex : public CachedFile {
 public:
  virtual const KeyExpr& key() const = 0;
  virtual const std::string& file_name() const = 0;
  // Bumped by every change of the entries (handles re-find their position).
  virtual uint64_t generation() const = 0;
  // Whether opening found the file unfit and rebuilt it.
  virtual bool rebuilt_at_open() const = 0;
  // Records indexed (every record of the table, deleted ones included).
  virtual size_t size() const = 0;

  virtual bool First(IndexPos* pos) const = 0;
  virtual bool Last(IndexPos* pos) const = 0;
  virtual bool Next(IndexPos* pos) const = 0;  // false past the last entry
  virtual bool Prev(IndexPos* pos) const = 0;  // false before the first
  virtual uint32_t RecNo(const IndexPos& pos) const = 0;
  virtual std::string_view Key(const IndexPos& pos) const = 0;
  // The first entry whose key, over the length of `prefix`, sorts at or after
  // it; false when there is none.
  virtual bool LowerBound(std::string_view prefix, IndexPos* pos) const = 0;
  // The entry of record `recno` whose key is `key` (width() bytes).
  virtual bool Find(const char* key, uint32_t recno, IndexPos* pos) const = 0;

  // Kept in step by TableImage. Any change of the table's records, of a key
  // or not, marks the index to be written with the table's new fingerprint.
  virtual void TableChanged() = 0;
  virtual void Insert(const char* key, uint32_t recno) = 0;
  virtual void Erase(const char* key, uint32_t recno) = 0;
  virtual void Rebuild() = 0;
};

// The open indexes of one form, so that the handles of one table share one
// index of a file: each Open looks here before it reads the file.
template <class Index>
class LiveIndexes {
 public:
  // The open index of `path` (canonical) that still owns its file, if any.
  std::shared_ptr<Index> Of(const std::filesystem::path& path) {
    live_.erase(std::remove_if(live_.begin(), live_.end(),
                               [](const std::weak_ptr<Index>& w) { return w.expired(); }),
                live_.end());
    CachedFile* owner = FindCachedFile(path, 1);
    for (const auto& w : live_) {
      std::shared_ptr<Index> ix = w.lock();
      if (ix && ix.get() == owner) return ix;
    }
    return nullptr;
  }
  void Add(const std::shared_ptr<Index>& index) { live_.push_back(index); }

 private:
  std::vector<std::weak_ptr<Index>> live_;
};

}  // namespace kav
