#include "platform/storage/index_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/storage/index_sort.h"
#include "platform/storage/paths.h"
#include "platform/storage/stepped_reader.h"
#include "platform/storage/table_image.h"
#include "platform/storage/transaction.h"
#include "platform/values/error.h"
#include "platform/values/hash64.h"
#include "platform/values/little_endian.h"

namespace kav {

namespace fs = std::filesystem;

namespace {

// The file format (docs/index_format.md).
constexpr char kMagic[8] = {'K', 'A', 'V', 'I', 'D', 'X', '0', '1'};
constexpr uint32_t kVersion = 3;
// The version before pages, whose header still names its key.
constexpr uint32_t kUnpagedVersion = 2;
constexpr size_t kMaxKeyText = 1024;
// A page slot: two pages of the journal, so that a page written in place
// costs the journal two originals.
constexpr size_t kPageBytes = 8192;
constexpr size_t kSlotAlign = 4096;
// The slot of an index of one page is a multiple of this.
constexpr size_t kSmallSlot = 256;
constexpr uint64_t kMaxIndexFile = uint64_t{2} << 30;
// An index file replaced whole is written in pieces of about this size.
constexpr size_t kStreamedPieceBytes = size_t{1} << 20;
// How many clean pages an open index holds at once (2 MiB of entries).
constexpr size_t kHeldPages = 256;
// An index whose pages take no more than this is read and checked whole at
// open, sealed or not: it costs little, and a damaged one is rebuilt there.
constexpr uint64_t kReadWholeBytes = uint64_t{256} << 10;
// The table's identity after the header: record count, record length,
// fingerprint, the seal (size and modification time of the table's file,
// the sum behind the fingerprint), number of entries, then the page size,
// the page slots and the pages in the directory.
constexpr size_t kIdentityBytes = 4 + 4 + 8 + 3 * 8 + 4 + 3 * 4;
// Where the seal's file identity lies in the identity, and its length: the
// one part of the file the body checksum leaves out, as in a run index.
constexpr size_t kSealAt = 16;
constexpr size_t kSealFileBytes = 2 * 8;
// A directory record: slot, count, checksum, then the first entry.
constexpr size_t kRecordHead = 4 + 4 + 8;
constexpr uint64_t kPageSeed = 2;

// Where the table's identity starts in a file on a key of that text.
size_t HeaderLength(size_t key_text_size) { return 16 + key_text_size + 1 + 2 + 4 + 8; }

uint64_t RoundUp(uint64_t n, uint64_t to) { return (n + to - 1) / to * to; }

struct IndexHeader {
  uint32_t version = 0;
  std::string key_text;
  uint8_t kind = 0;
  uint16_t width = 0;
  uint32_t entry_size = 0;
  size_t body_at = 0;  // where the table identity starts
};

// The header of an index file of this version or the one before; false
// when it is unreadable.
bool ParseHeader(std::string_view b, IndexHeader* h) {
  if (b.size() < 16 || std::memcmp(b.data(), kMagic, 8) != 0) return false;
  h->version = static_cast<uint32_t>(GetLE(b, 8, 4));
  if (h->version != kVersion && h->version != kUnpagedVersion) return false;
  size_t key_length = GetLE(b, 12, 4);
  if (key_length == 0 || key_length > kMaxKeyText) return false;
  size_t at = 16 + key_length;
  if (b.size() < at + 1 + 2 + 4 + 8) return false;
  h->key_text = std::string(b.substr(16, key_length));
  h->kind = static_cast<uint8_t>(b[at]);
  h->width = static_cast<uint16_t>(GetLE(b, at + 1, 2));
  h->entry_size = static_cast<uint32_t>(GetLE(b, at + 3, 4));
  at += 7;
  if (GetLE(b, at, 8) != Hash64(b.data(), at, 0)) return false;
  h->body_at = at + 8;
  return true;
}

int64_t ModifiedNs(const struct stat& st) {
  return static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
}

// Up to `length` bytes at `at` of `fd`; how many there were.
size_t ReadUpTo(int fd, uint64_t at, char* to, size_t length) {
  size_t done = 0;
  while (done < length) {
    const ssize_t r = ::pread(fd, to + done, length - done, static_cast<off_t>(at + done));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    done += static_cast<size_t>(r);
  }
  return done;
}

uint32_t RecNoOf(const char* entry, size_t esize) { return GetBE32(entry + esize - 4); }

size_t g_held_page_limit = 0;

}  // namespace

std::string IndexKeyText(std::string_view file_bytes) {
  IndexHeader h;
  return ParseHeader(file_bytes, &h) ? h.key_text : "";
}

void IndexImage::SetHeldPageLimit(size_t pages) { g_held_page_limit = pages; }

IndexImage::IndexImage(const fs::path& path, std::shared_ptr<TableImage> table, KeyExpr key)
    : path_(path),
      file_name_(path.filename().string()),
      table_(std::move(table)),
      key_(std::move(key)) {
  SetSizes();
  table_->Attach(this);
  RegisterCachedFile(this);
}

void IndexImage::SetKey(KeyExpr key) {
  key_ = std::move(key);
  SetSizes();
}

void IndexImage::SetSizes() {
  entry_size_ = static_cast<size_t>(key_.width()) + 4;
  page_bytes_ = std::max<size_t>(kPageBytes, RoundUp(16 * entry_size_, kSlotAlign));
  block_capacity_ = page_bytes_ / entry_size_;
  UseSlots(page_bytes_);
}

size_t IndexImage::SlotBytesFor(size_t pages, size_t first_count) const {
  // An index of one page, as most of a ledger's are, takes a slot of its
  // size, so that its file stays about as small as its entries; should it
  // outgrow the slot, it is written whole again.
  if (pages > 1) return page_bytes_;
  return std::min<size_t>(page_bytes_,
                          RoundUp(std::max<size_t>(1, first_count) * entry_size_, kSmallSlot));
}

uint64_t IndexImage::BaseFor(size_t slot_bytes) const {
  const size_t head = HeaderLength(key_.text().size()) + kIdentityBytes;
  return RoundUp(head, slot_bytes >= kSlotAlign ? kSlotAlign : kSmallSlot / 16);
}

void IndexImage::UseSlots(size_t slot_bytes) {
  slot_bytes_ = slot_bytes;
  page_base_ = BaseFor(slot_bytes);
}

IndexImage::~IndexImage() {
  try {
    // With its table's pending changes, as one journaled change.
    if (has_pending()) Transaction::CommitPendingChanges(path_.parent_path());
    WriteBack();
  } catch (const KavError& e) {
    DeferError(e);
  }
  CloseForReading();
  UnregisterCachedFile(this);
  table_->Detach(this);
}

namespace {

LiveIndexes<IndexImage>& Live() {
  static LiveIndexes<IndexImage> live;
  return live;
}

// The first bytes of the file, enough for its header and identity; "" when
// there is no file.
std::string ReadHead(int fd, uint64_t* file_size) {
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) return "";
  *file_size = static_cast<uint64_t>(st.st_size);
  std::string head(static_cast<size_t>(std::min<uint64_t>(*file_size, 2 * kSlotAlign)), '\0');
  head.resize(ReadUpTo(fd, 0, head.data(), head.size()));
  return head;
}

}  // namespace

void IndexImage::OpenForReading() {
  CloseForReading();
  fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
}

void IndexImage::CloseForReading() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

std::shared_ptr<IndexImage> IndexImage::Open(const fs::path& path,
                                             std::shared_ptr<TableImage> table,
                                             std::string_view known_key) {
  const std::string name = path.filename().string();
  if (std::shared_ptr<IndexImage> shared = Live().Of(path)) {
    if (shared->table_ == table) return shared;
    UnregisterCachedFile(shared.get());  // it stays with its own table's handles
  }
  const bool exists = FileExists(path);
  if (!exists && known_key.empty()) {
    throw KavError(ErrorKind::kIndex, name, "index file does not exist");
  }
  int fd = exists ? ::open(path.c_str(), O_RDONLY | O_CLOEXEC) : -1;
  uint64_t file_size = 0;
  std::string head;
  try {
    head = ReadHead(fd, &file_size);
  } catch (...) {
    if (fd >= 0) ::close(fd);
    throw;
  }
  // A known key wins over the one in the file: a file on another key is as
  // unfit as a damaged one (LoadIfMatching compares them).
  std::string key_text(known_key);
  if (key_text.empty()) key_text = IndexKeyText(head);
  if (key_text.empty()) {
    if (fd >= 0) ::close(fd);
    throw KavError(ErrorKind::kIndex, name,
                   "damaged index file: its key cannot be read, so it must be built again");
  }
  std::shared_ptr<IndexImage> ix;
  try {
    KeyExpr key = KeyExpr::Compile(key_text, table->layout(), name);
    ix.reset(new IndexImage(path, table, std::move(key)));
  } catch (...) {
    if (fd >= 0) ::close(fd);
    throw;
  }
  ix->fd_ = fd;
  Live().Add(ix);
  if (!ix->LoadIfMatching(head, file_size)) {
    // Sorted through scratch files and written straight away where it can
    // be, so that rebuilding a large index holds a run, not the index; in
    // memory where the file cannot be written.
    ix->building_ = table->problems().empty();
    try {
      ix->Rebuild();
    } catch (const KavError& e) {
      ix->building_ = false;
      if (e.kind() != ErrorKind::kDos) throw;
      ix->Rebuild();
    }
    ix->building_ = false;
    ix->rebuilt_at_open_ = true;
    if (!table->problems().empty()) {
      // A damaged table is only read until it is repaired, which changes its
      // records again: the index is right in memory and its file stays as
      // it was, like every other file of the table.
      ix->dirty_ = false;
    } else {
      try {
        ix->WriteBack();
      } catch (const KavError&) {
        ix->dirty_ = false;  // cannot be written (read-only directory): correct in memory
      }
    }
  }
  return ix;
}

std::shared_ptr<IndexImage> IndexImage::Build(const fs::path& path,
                                              std::shared_ptr<TableImage> table,
                                              std::string_view key_text) {
  const std::string name = path.filename().string();
  KeyExpr key = KeyExpr::Compile(key_text, table->layout(), name);
  std::shared_ptr<IndexImage> ix = Live().Of(path);
  if (ix && ix->table_ == table) {
    // Every handle that has this file open gets the new index; a key that
    // cannot be computed for some record leaves the old one in place. The
    // header may change length with the key, so the file is written whole.
    KeyExpr old_key = std::move(ix->key_);
    const size_t old_slot_bytes = ix->slot_bytes_;
    ix->on_disk_.known = false;
    ix->SetKey(std::move(key));
    ix->building_ = true;
    try {
      ix->Rebuild();
    } catch (...) {
      ix->building_ = false;
      ix->SetKey(std::move(old_key));
      ix->UseSlots(old_slot_bytes);
      throw;
    }
    ix->building_ = false;
  } else {
    if (ix) UnregisterCachedFile(ix.get());
    ix.reset(new IndexImage(path, table, std::move(key)));
    Live().Add(ix);
    ix->building_ = true;
    ix->Rebuild();
    ix->building_ = false;
  }
  ix->WriteBack();
  return ix;
}

void IndexImage::MakeEntry(const char* key, uint32_t recno, char* out) const {
  const size_t w = entry_size_ - 4;
  std::memcpy(out, key, w);
  PutBE32(out + w, recno);
}

void IndexImage::Changed() {
  ++generation_;
  dirty_ = true;
  pages_changed_ = true;
}

size_t IndexImage::held_pages() const {
  size_t n = 0;
  for (const Page& p : pages_) n += !p.data.empty();
  return n;
}

bool IndexImage::First(IndexPos* pos) const {
  if (size_ == 0) return false;
  *pos = {0, 0};
  return true;
}

bool IndexImage::Last(IndexPos* pos) const {
  if (size_ == 0) return false;
  pos->block = pages_.size() - 1;
  pos->slot = pages_.back().count - 1;
  return true;
}

bool IndexImage::Next(IndexPos* pos) const {
  return StepNext(pos, pages_.size(), [this](size_t b) { return pages_[b].count; });
}

bool IndexImage::Prev(IndexPos* pos) const {
  return StepPrev(pos, pages_.size(), [this](size_t b) { return pages_[b].count; });
}

uint32_t IndexImage::RecNo(const IndexPos& pos) const {
  return RecNoOf(Block(pos.block).data() + pos.slot * entry_size_, entry_size_);
}

std::string_view IndexImage::Key(const IndexPos& pos) const {
  return std::string_view(Block(pos.block).data() + pos.slot * entry_size_, entry_size_ - 4);
}

namespace {

// The first of `count` entries at `data` that is not below `entry`.
size_t SlotFor(const char* data, size_t count, const char* entry, size_t esize) {
  size_t l = 0, h = count;
  while (l < h) {
    size_t mid = (l + h) / 2;
    if (std::memcmp(data + mid * esize, entry, esize) < 0) {
      l = mid + 1;
    } else {
      h = mid;
    }
  }
  return l;
}

}  // namespace

bool IndexImage::LowerBound(std::string_view prefix, IndexPos* pos) const {
  const size_t width = entry_size_ - 4;
  const size_t n = std::min(prefix.size(), width);
  auto below = [&](const char* entry) {
    int c = std::memcmp(entry, prefix.data(), n);
    return c < 0 || (c == 0 && prefix.size() > width);
  };
  // Pages whose first entry is below the prefix; the answer lies in the last
  // of them or starts the next.
  size_t lo = 0, hi = pages_.size();
  while (lo < hi) {
    size_t mid = (lo + hi) / 2;
    if (below(pages_[mid].first.data())) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  if (lo == 0) {
    if (pages_.empty()) return false;
    *pos = {0, 0};
    return true;
  }
  const size_t b = lo - 1;
  const std::vector<char>& d = Block(b);
  size_t l = 0, h = pages_[b].count;
  while (l < h) {
    size_t mid = (l + h) / 2;
    if (below(d.data() + mid * entry_size_)) {
      l = mid + 1;
    } else {
      h = mid;
    }
  }
  if (l < pages_[b].count) {
    *pos = {b, l};
    return true;
  }
  if (lo == pages_.size()) return false;
  *pos = {lo, 0};
  return true;
}

size_t IndexImage::PageFor(const char* entry) const {
  size_t lo = 0, hi = pages_.size();
  while (lo < hi) {
    size_t mid = (lo + hi) / 2;
    if (std::memcmp(pages_[mid].first.data(), entry, entry_size_) <= 0) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo == 0 ? 0 : lo - 1;
}

bool IndexImage::Find(const char* key, uint32_t recno, IndexPos* pos) const {
  if (pages_.empty()) return false;
  std::string entry(entry_size_, '\0');
  MakeEntry(key, recno, entry.data());
  const size_t b = PageFor(entry.data());
  const std::vector<char>& d = Block(b);
  const size_t s = SlotFor(d.data(), pages_[b].count, entry.data(), entry_size_);
  if (s >= pages_[b].count ||
      std::memcmp(d.data() + s * entry_size_, entry.data(), entry_size_) != 0) {
    return false;
  }
  *pos = {b, s};
  return true;
}

uint32_t IndexImage::NewSlot() {
  if (free_slots_.empty()) return slots_++;
  auto lowest = std::min_element(free_slots_.begin(), free_slots_.end());
  const uint32_t slot = *lowest;
  free_slots_.erase(lowest);
  return slot;
}

void IndexImage::Insert(const char* key, uint32_t recno) {
  std::string entry(entry_size_, '\0');
  MakeEntry(key, recno, entry.data());
  if (pages_.empty()) {
    Page p;
    p.slot = NewSlot();
    p.count = 1;
    p.first = entry;
    p.data.assign(entry.begin(), entry.end());
    p.changed = true;
    pages_.push_back(std::move(p));
    ++size_;
    Changed();
    return;
  }
  const size_t b = PageFor(entry.data());
  Block(b);
  Page& p = pages_[b];
  p.changed = true;
  const size_t s = SlotFor(p.data.data(), p.count, entry.data(), entry_size_);
  p.data.insert(p.data.begin() + static_cast<long>(s * entry_size_), entry.begin(), entry.end());
  ++p.count;
  if (s == 0) p.first = entry;
  if (p.count > block_capacity_) {
    // The upper half goes to a page of its own, in a free slot or a new one.
    const size_t half = p.count / 2;
    Page upper;
    upper.data.assign(p.data.begin() + static_cast<long>(half * entry_size_), p.data.end());
    upper.count = static_cast<uint32_t>(p.count - half);
    upper.first.assign(upper.data.data(), entry_size_);
    upper.changed = true;
    upper.used = ++clock_;
    p.data.resize(half * entry_size_);
    p.count = static_cast<uint32_t>(half);
    upper.slot = NewSlot();
    pages_.insert(pages_.begin() + static_cast<long>(b) + 1, std::move(upper));
  }
  ++size_;
  Changed();
}

void IndexImage::Erase(const char* key, uint32_t recno) {
  IndexPos pos;
  if (!Find(key, recno, &pos)) {
    Rebuild();  // out of step (cannot happen while every change passes here): start again
    return;
  }
  Page& p = pages_[pos.block];
  p.changed = true;
  auto at = p.data.begin() + static_cast<long>(pos.slot * entry_size_);
  p.data.erase(at, at + static_cast<long>(entry_size_));
  --p.count;
  if (p.count == 0) {
    // Its slot is free for the next split; the file keeps it until written whole.
    free_slots_.push_back(p.slot);
    pages_.erase(pages_.begin() + static_cast<long>(pos.block));
  } else if (pos.slot == 0) {
    p.first.assign(p.data.data(), entry_size_);
  }
  --size_;
  Changed();
}

namespace {

size_t g_sort_run_bytes = IndexImage::kDefaultSortRunBytes;

}  // namespace

void IndexImage::SetSortRunLimit(size_t bytes) { g_sort_run_bytes = bytes; }

namespace {

size_t HeldLimit() {
  if (g_held_page_limit > 0) return g_held_page_limit;
  // As few as two under a small run limit (tests), so that a scan lets go.
  return std::clamp<size_t>(g_sort_run_bytes / kPageBytes, 2, kHeldPages);
}

}  // namespace

void IndexImage::Reset() {
  pages_.clear();
  slots_ = 0;
  free_slots_.clear();
  held_.clear();
  size_ = 0;
  directory_on_disk_.clear();
  damaged_ = false;
}

void IndexImage::Rebuild() {
  const uint32_t n = table_->count();
  const size_t per_run = std::max<size_t>(2, g_sort_run_bytes / (entry_size_ + sizeof(SortItem)));
  if (building_ && n > per_run && !IsWriteProtected(path_) && table_->problems().empty()) {
    RebuildByMerge(per_run);
    return;
  }
  RebuildInMemory();
}

void IndexImage::RebuildInMemory() {
  const uint32_t n = table_->count();
  const size_t esize = entry_size_;
  std::vector<char> flat(static_cast<size_t>(n) * esize);
  std::string key(static_cast<size_t>(key_.width()), ' ');
  for (uint32_t r = 1; r <= n; ++r) {
    key_.Evaluate(table_->record(r), r, table_->file_name(), key.data());
    MakeEntry(key.data(), r, flat.data() + static_cast<size_t>(r - 1) * esize);
  }
  const std::vector<SortItem> items = SortedOrder(flat.data(), n, esize);
  const char* base = flat.data();
  std::vector<Page> pages;
  const size_t fill = std::max<size_t>(1, block_capacity_ * 3 / 4);
  for (size_t at = 0; at < n; at += fill) {
    Page p;
    const size_t m = std::min<size_t>(fill, n - at);
    p.data.resize(m * esize);
    for (size_t j = 0; j < m; ++j) {
      std::memcpy(p.data.data() + j * esize, base + static_cast<size_t>(items[at + j].i) * esize,
                  esize);
    }
    p.count = static_cast<uint32_t>(m);
    p.first.assign(p.data.data(), esize);
    p.slot = static_cast<uint32_t>(pages.size());
    p.changed = true;
    pages.push_back(std::move(p));
  }
  Reset();
  pages_ = std::move(pages);
  slots_ = static_cast<uint32_t>(pages_.size());
  size_ = n;
  // Every page is new: the file is written whole.
  on_disk_.known = false;
  Changed();
}

void IndexImage::RebuildByMerge(size_t per_run) {
  // The file written seals the table as it is on disk.
  table_->WriteBack();
  const uint32_t n = table_->count();
  const size_t esize = entry_size_;
  const fs::path folder = path_.parent_path();
  // Runs of `per_run` records each, sorted in memory and written out.
  std::vector<std::unique_ptr<SortRun>> runs;
  {
    std::vector<char> flat;
    std::vector<char> sorted;
    std::string key(static_cast<size_t>(key_.width()), ' ');
    for (uint64_t first = 1; first <= n; first += per_run) {
      const size_t m = static_cast<size_t>(std::min<uint64_t>(per_run, n - first + 1));
      flat.resize(m * esize);
      for (size_t j = 0; j < m; ++j) {
        const uint32_t r = static_cast<uint32_t>(first + j);
        key_.Evaluate(table_->record(r), r, table_->file_name(), key.data());
        MakeEntry(key.data(), r, flat.data() + j * esize);
      }
      const std::vector<SortItem> items = SortedOrder(flat.data(), m, esize);
      sorted.resize(m * esize);
      for (size_t j = 0; j < m; ++j) {
        std::memcpy(sorted.data() + j * esize,
                    flat.data() + static_cast<size_t>(items[j].i) * esize, esize);
      }
      runs.push_back(std::make_unique<SortRun>(folder, file_name_));
      runs.back()->Write(sorted.data(), sorted.size(), file_name_);
    }
  }
  // The runs merged straight into the file's pages, filled as the sort in
  // memory fills them, so that the file is the same byte for byte.
  std::vector<RunCursor> cursors(runs.size());
  std::vector<size_t> heap;  // cursors with an entry left, the smallest on top
  for (size_t i = 0; i < runs.size(); ++i) {
    cursors[i].run = runs[i].get();
    if (cursors[i].Fill(esize, file_name_)) heap.push_back(i);
  }
  auto greater = [&](size_t x, size_t y) {
    return std::memcmp(cursors[x].entry(), cursors[y].entry(), esize) > 0;
  };
  std::make_heap(heap.begin(), heap.end(), greater);
  const size_t fill = std::max<size_t>(1, block_capacity_ * 3 / 4);
  const uint32_t page_count = static_cast<uint32_t>((n + fill - 1) / fill);
  const size_t slot_bytes = SlotBytesFor(page_count, std::min<size_t>(n, fill));
  const std::string head = SerializeHead(page_count, page_count, n, slot_bytes);
  const std::string_view identity =
      std::string_view(head).substr(HeaderLength(key_.text().size()), kIdentityBytes);
  const uint64_t size = BaseFor(slot_bytes) + uint64_t{page_count} * slot_bytes +
                        uint64_t{page_count} * (kRecordHead + esize) + 8;
  std::vector<Page> built;
  built.reserve(page_count);
  std::string directory;
  on_disk_.known = false;
  ReplaceFileFrom(path_, size, [&](const ContentSink& put) {
    put(head);
    built.clear();
    directory.clear();
    std::string piece;
    piece.reserve(kStreamedPieceBytes + slot_bytes);
    size_t count = 0, in_page = 0, page_at = 0;
    auto end_page = [&] {
      Page p;
      p.slot = static_cast<uint32_t>(built.size());
      p.count = static_cast<uint32_t>(in_page);
      p.first.assign(piece.data() + page_at, esize);
      const uint64_t sum = Hash64(piece.data() + page_at, in_page * esize, kPageSeed);
      AppendRecord(&directory, p.slot, p, sum);
      p.sum = sum;
      built.push_back(std::move(p));
      piece.resize(page_at + slot_bytes, '\0');
      if (piece.size() >= kStreamedPieceBytes) {
        put(piece);
        piece.clear();
      }
      page_at = piece.size();
      in_page = 0;
    };
    while (!heap.empty()) {
      // The merge of a long work table's runs takes seconds: a reader of the
      // ledger beside it stands aside for a change here too.
      if ((count & 0xFFF) == 0) SteppedReader::Step();
      std::pop_heap(heap.begin(), heap.end(), greater);
      RunCursor& c = cursors[heap.back()];
      piece.append(c.entry(), esize);
      ++count;
      if (++in_page == fill) end_page();
      if (c.Advance(esize, file_name_)) {
        std::push_heap(heap.begin(), heap.end(), greater);
      } else {
        heap.pop_back();
      }
    }
    if (in_page > 0) end_page();
    if (count != n) {
      throw KavError(ErrorKind::kDos, file_name_,
                     "cannot sort the index: a work file was cut short");
    }
    std::string tail = directory;
    PutU64(tail, BodySum(identity, directory));
    piece += tail;
    put(piece);
  });
  Reset();
  UseSlots(slot_bytes);
  pages_ = std::move(built);
  slots_ = page_count;
  size_ = n;
  directory_on_disk_ = std::move(directory);
  OpenForReading();
  NoteOnDisk(size);
  ++generation_;
  dirty_ = false;
  pages_changed_ = false;
}

void IndexImage::ReadPage(size_t b, char* to) const {
  SteppedReader::Step();  // before the page is read: it may throw
  const Page& p = pages_[b];
  const size_t esize = entry_size_;
  const size_t n = size_t{p.count} * esize;
  bool sound = fd_ >= 0 && ReadUpTo(fd_, PageAt(p.slot), to, n) == n &&
               Hash64(to, n, kPageSeed) == p.sum && std::memcmp(to, p.first.data(), esize) == 0;
  const uint32_t records = table_->count();
  for (size_t i = 0; sound && i < p.count; ++i) {
    const char* e = to + i * esize;
    const uint32_t r = RecNoOf(e, esize);
    sound = r >= 1 && r <= records && (i == 0 || std::memcmp(e - esize, e, esize) < 0);
  }
  if (sound && b + 1 < pages_.size()) {
    sound = std::memcmp(to + n - esize, pages_[b + 1].first.data(), esize) < 0;
  }
  if (!sound) {
    // What follows this read may have left the index out of step with its
    // table (a change that met the page): it serves nothing more and writes
    // nothing until it is built again.
    damaged_ = true;
    ThrowDamaged();
  }
}

void IndexImage::ThrowDamaged() const {
  throw KavError(ErrorKind::kIndex, file_name_, "damaged index file: re-index to build it again");
}

const std::vector<char>& IndexImage::Block(size_t b) const {
  if (damaged_) ThrowDamaged();
  const Page& p = pages_[b];
  p.used = ++clock_;
  if (!p.data.empty()) return p.data;
  std::vector<char> d(size_t{p.count} * entry_size_);
  ReadPage(b, d.data());
  p.data = std::move(d);
  held_.push_back(p.slot);
  TrimHeld();
  return p.data;
}

void IndexImage::TrimHeld() const {
  const size_t limit = HeldLimit();
  if (held_.size() <= 2 * limit) return;
  std::vector<int64_t> page_of(slots_, -1);
  for (size_t b = 0; b < pages_.size(); ++b) page_of[pages_[b].slot] = static_cast<int64_t>(b);
  // The clean pages held, each once; a page changed since is held until
  // it is written.
  std::vector<std::pair<uint64_t, size_t>> clean;
  for (uint32_t slot : held_) {
    if (slot >= slots_ || page_of[slot] < 0) continue;
    const size_t b = static_cast<size_t>(page_of[slot]);
    page_of[slot] = -1;
    const Page& p = pages_[b];
    if (!p.data.empty() && !p.changed) clean.emplace_back(p.used, b);
  }
  if (clean.size() > limit) {
    std::nth_element(clean.begin(), clean.begin() + static_cast<long>(limit), clean.end(),
                     [](const auto& x, const auto& y) { return x.first > y.first; });
    for (size_t i = limit; i < clean.size(); ++i) {
      std::vector<char>().swap(pages_[clean[i].second].data);
    }
    clean.resize(limit);
  }
  held_.clear();
  for (const auto& [used, b] : clean) held_.push_back(pages_[b].slot);
}

std::string IndexImage::SerializeIdentity(uint32_t slots, uint32_t pages, size_t entries,
                                          size_t slot_bytes) const {
  std::string out;
  PutU32(out, table_->count());
  PutU32(out, static_cast<uint32_t>(table_->layout().record_length()));
  PutU64(out, table_->ContentHash());
  // The seal (docs/index_format.md): only for a sound table whose file holds
  // what the image does.
  TableImage::FileIdentity id;
  if (table_->problems().empty() && !table_->has_changes()) id = table_->Identity();
  PutU64(out, id.size);
  PutU64(out, static_cast<uint64_t>(id.modified_ns));
  PutU64(out, table_->HashSum());
  PutU32(out, static_cast<uint32_t>(entries));
  PutU32(out, static_cast<uint32_t>(slot_bytes));
  PutU32(out, slots);
  PutU32(out, pages);
  return out;
}

std::string IndexImage::SerializeHead(uint32_t slots, uint32_t pages, size_t entries,
                                      size_t slot_bytes) const {
  std::string out(kMagic, 8);
  PutU32(out, kVersion);
  PutU32(out, static_cast<uint32_t>(key_.text().size()));
  out += key_.text();
  out += static_cast<char>(key_.kind());
  PutU16(out, static_cast<uint16_t>(key_.width()));
  PutU32(out, static_cast<uint32_t>(entry_size_));
  PutU64(out, Hash64(out.data(), out.size(), 0));
  out += SerializeIdentity(slots, pages, entries, slot_bytes);
  out.resize(BaseFor(slot_bytes), '\0');
  return out;
}

void IndexImage::AppendRecord(std::string* out, uint32_t slot, const Page& page,
                              uint64_t sum) const {
  PutU32(*out, slot);
  PutU32(*out, page.count);
  PutU64(*out, sum);
  *out += page.first;
}

std::string IndexImage::SerializeDirectory() const {
  std::string out;
  out.reserve(pages_.size() * (kRecordHead + entry_size_));
  for (const Page& p : pages_) AppendRecord(&out, p.slot, p, p.sum);
  return out;
}

uint64_t IndexImage::BodySum(std::string_view identity, std::string_view directory) const {
  Hash64Stream sum(1);
  sum.Add(identity.data(), kSealAt);
  sum.Add(identity.data() + kSealAt + kSealFileBytes, kIdentityBytes - kSealAt - kSealFileBytes);
  sum.Add(directory.data(), directory.size());
  return sum.Value();
}

void IndexImage::ReplaceStreamed() {
  const uint32_t page_count = static_cast<uint32_t>(pages_.size());
  const size_t esize = entry_size_;
  const size_t slot_bytes = SlotBytesFor(page_count, page_count ? pages_[0].count : 0);
  const std::string head = SerializeHead(page_count, page_count, size_, slot_bytes);
  const std::string_view identity =
      std::string_view(head).substr(HeaderLength(key_.text().size()), kIdentityBytes);
  const uint64_t size = BaseFor(slot_bytes) + uint64_t{page_count} * slot_bytes +
                        uint64_t{page_count} * (kRecordHead + esize) + 8;
  std::vector<uint64_t> sums(page_count);
  std::string directory;
  on_disk_.known = false;
  // The pages in key order, in slots of that order; those not held are read
  // from the file as it was (the descriptor keeps it until the rename).
  ReplaceFileFrom(path_, size, [&](const ContentSink& put) {
    put(head);
    directory.clear();
    std::string piece;
    piece.reserve(kStreamedPieceBytes + slot_bytes);
    std::vector<char> scratch;
    for (size_t b = 0; b < page_count; ++b) {
      const Page& p = pages_[b];
      const size_t n = size_t{p.count} * esize;
      const char* d = p.data.data();
      if (p.data.empty()) {
        scratch.resize(n);
        ReadPage(b, scratch.data());
        d = scratch.data();
      }
      sums[b] = p.changed ? Hash64(d, n, kPageSeed) : p.sum;
      piece.append(d, n);
      piece.resize(piece.size() + slot_bytes - n, '\0');
      AppendRecord(&directory, static_cast<uint32_t>(b), p, sums[b]);
      if (piece.size() >= kStreamedPieceBytes) {
        put(piece);
        piece.clear();
      }
    }
    std::string tail = directory;
    PutU64(tail, BodySum(identity, directory));
    piece += tail;
    put(piece);
  });
  held_.clear();
  for (size_t b = 0; b < page_count; ++b) {
    Page& p = pages_[b];
    p.slot = static_cast<uint32_t>(b);
    p.sum = sums[b];
    p.changed = false;
    if (!p.data.empty()) held_.push_back(p.slot);
  }
  slots_ = page_count;
  UseSlots(slot_bytes);
  free_slots_.clear();
  directory_on_disk_ = std::move(directory);
  pages_changed_ = false;
  OpenForReading();
  NoteOnDisk(size);
  TrimHeld();
}

bool IndexImage::LoadIfMatching(std::string_view head, uint64_t file_size) {
  IndexHeader h;
  if (fd_ < 0 || !ParseHeader(head, &h) || h.version != kVersion) return false;
  if (h.key_text != key_.text() || h.kind != static_cast<uint8_t>(key_.kind()) ||
      h.width != key_.width() || h.entry_size != entry_size_) {
    return false;
  }
  const size_t at = h.body_at;
  if (head.size() < at + kIdentityBytes) return false;
  const std::string_view identity = head.substr(at, kIdentityBytes);
  const uint32_t count = static_cast<uint32_t>(GetLE(head, at, 4));
  const uint32_t record_length = static_cast<uint32_t>(GetLE(head, at + 4, 4));
  const uint64_t table_hash = GetLE(head, at + 8, 8);
  TableImage::FileIdentity sealed;
  sealed.size = GetLE(head, at + 16, 8);
  sealed.modified_ns = static_cast<int64_t>(GetLE(head, at + 24, 8));
  const uint64_t sum = GetLE(head, at + 32, 8);
  const uint32_t entries = static_cast<uint32_t>(GetLE(head, at + 40, 4));
  const uint32_t page_bytes = static_cast<uint32_t>(GetLE(head, at + 44, 4));
  const uint32_t slots = static_cast<uint32_t>(GetLE(head, at + 48, 4));
  const uint32_t page_count = static_cast<uint32_t>(GetLE(head, at + 52, 4));
  // Stale or foreign: built from other records than the table holds now.
  if (count != table_->count() || entries != count ||
      record_length != table_->layout().record_length()) {
    return false;
  }
  // Truncated or damaged.
  if (page_bytes > page_bytes_ || page_bytes < kSmallSlot || page_bytes % kSmallSlot != 0 ||
      page_count > slots || (entries == 0) != (page_count == 0)) {
    return false;
  }
  UseSlots(page_bytes);
  const size_t esize = entry_size_;
  const size_t record = kRecordHead + esize;
  const uint64_t directory_at = PageAt(slots);
  const uint64_t expected = directory_at + uint64_t{page_count} * record + 8;
  if (file_size != expected || expected > kMaxIndexFile) return false;
  std::string directory(static_cast<size_t>(expected - directory_at), '\0');
  if (ReadUpTo(fd_, directory_at, directory.data(), directory.size()) != directory.size()) {
    return false;
  }
  const size_t directory_bytes = directory.size() - 8;
  if (GetLE(directory, directory_bytes, 8) !=
      BodySum(identity, std::string_view(directory).substr(0, directory_bytes))) {
    return false;
  }
  // The file the seal names vouches for the table, and then for the pages;
  // any other is read whole for its fingerprint.
  const bool sealed_whole = table_->AcceptSeal(sealed, sum);
  if (table_hash != table_->ContentHash()) return false;
  // The directory: each page in a slot of its own, counts that add up to
  // the entries, first entries in strict order.
  std::vector<Page> pages(page_count);
  std::vector<bool> taken(slots, false);
  uint64_t total = 0;
  for (uint32_t i = 0; i < page_count; ++i) {
    const char* r = directory.data() + size_t{i} * record;
    Page& p = pages[i];
    p.slot = static_cast<uint32_t>(GetLE(directory, size_t{i} * record, 4));
    p.count = static_cast<uint32_t>(GetLE(directory, size_t{i} * record + 4, 4));
    p.sum = GetLE(directory, size_t{i} * record + 8, 8);
    p.first.assign(r + kRecordHead, esize);
    const uint32_t first_record = RecNoOf(p.first.data(), esize);
    if (p.slot >= slots || taken[p.slot] || p.count == 0 || size_t{p.count} * esize > slot_bytes_ ||
        first_record == 0 || first_record > count || (i > 0 && pages[i - 1].first >= p.first)) {
      return false;
    }
    taken[p.slot] = true;
    total += p.count;
  }
  if (total != entries) return false;
  Reset();
  pages_ = std::move(pages);
  slots_ = slots;
  for (uint32_t s = 0; s < slots; ++s) {
    if (!taken[s]) free_slots_.push_back(s);
  }
  size_ = entries;
  directory.resize(directory_bytes);
  directory_on_disk_ = std::move(directory);
  // A small index is read and held at once; a large one whose table the
  // seal does not vouch for is checked whole, each record exactly once,
  // and its pages then read again as they are wanted.
  const bool small = uint64_t{page_count} * slot_bytes_ <= kReadWholeBytes;
  if (small || !sealed_whole) {
    std::vector<bool> seen(static_cast<size_t>(count) + 1, false);
    std::vector<char> d;
    for (size_t b = 0; b < pages_.size(); ++b) {
      d.assign(size_t{pages_[b].count} * esize, '\0');
      try {
        ReadPage(b, d.data());
      } catch (const KavError&) {
        Reset();
        return false;
      }
      for (size_t i = 0; i < pages_[b].count; ++i) {
        const uint32_t r = RecNoOf(d.data() + i * esize, esize);
        if (seen[r]) {
          Reset();
          return false;
        }
        seen[r] = true;
      }
      if (small) {
        pages_[b].data = d;
        pages_[b].used = ++clock_;
        held_.push_back(pages_[b].slot);
      }
    }
  }
  ++generation_;
  dirty_ = false;
  pages_changed_ = false;
  NoteOnDisk(file_size);
  TrimHeld();
  return true;
}

void IndexImage::WriteBack() {
  if (!dirty_ || FindCachedFile(path_, 1) != this || !table_->exists()) return;
  table_->WriteBack();
  if (damaged_) {
    // Its file stays as it was; the table written without it no longer
    // matches its seal, so the next open checks it whole and rebuilds it.
    dirty_ = false;
    return;
  }
  if (CanWriteInPlace()) {
    WriteInPlace();
  } else {
    ReplaceStreamed();
  }
  dirty_ = false;
}

void IndexImage::WriteInPlace() {
  const size_t esize = entry_size_;
  // The changed pages, each padded to its slot.
  std::vector<size_t> changed;
  for (size_t b = 0; b < pages_.size(); ++b) {
    if (pages_[b].changed) changed.push_back(b);
  }
  std::string page_image(changed.size() * slot_bytes_, '\0');
  std::vector<StoredFile::Run> runs;
  for (size_t i = 0; i < changed.size(); ++i) {
    Page& p = pages_[changed[i]];
    const size_t n = size_t{p.count} * esize;
    std::memcpy(page_image.data() + i * slot_bytes_, p.data.data(), n);
    p.sum = Hash64(p.data.data(), n, kPageSeed);
    runs.push_back({PageAt(p.slot), page_image.data() + i * slot_bytes_, slot_bytes_});
  }
  // The directory where it was and as long: only the records that differ.
  const std::string directory = SerializeDirectory();
  const uint64_t directory_at = PageAt(slots_);
  const uint64_t was_at = on_disk_.size - directory_on_disk_.size() - 8;
  if (directory_at == was_at && directory.size() == directory_on_disk_.size()) {
    size_t from = 0, to = directory.size();
    while (from < to && directory[from] == directory_on_disk_[from]) ++from;
    while (to > from && directory[to - 1] == directory_on_disk_[to - 1]) --to;
    if (from < to) runs.push_back({directory_at + from, directory.data() + from, to - from});
  } else if (!directory.empty()) {
    runs.push_back({directory_at, directory.data(), directory.size()});
  }
  const std::string identity =
      SerializeIdentity(slots_, static_cast<uint32_t>(pages_.size()), size_, slot_bytes_);
  std::string checksum;
  PutU64(checksum, BodySum(identity, directory));
  const uint64_t size = directory_at + directory.size() + 8;
  // The checksum, then the identity: the file names the new table last.
  runs.push_back({directory_at + directory.size(), checksum.data(), 8});
  runs.push_back({HeaderLength(key_.text().size()), identity.data(), kIdentityBytes});
  // A failure part-way leaves the file neither old nor new; the journal
  // undoes it, and until then it is not what this image knows.
  on_disk_.known = false;
  StoredFile file = StoredFile::Open(path_);
  file.Write(runs);
  if (file.Size() > size) file.Truncate(size);
  for (size_t b : changed) {
    pages_[b].changed = false;
    held_.push_back(pages_[b].slot);
  }
  directory_on_disk_ = directory;
  pages_changed_ = false;
  NoteOnDisk(size);
  TrimHeld();
}

bool IndexImage::CanWriteInPlace() const {
  // Only under a journal, which keeps each page's original until the change
  // is whole, as for a table; without one, a rename is what keeps the old
  // file whole until the new one is. And only over the very file this image
  // last read or wrote: a file changed by anyone else is replaced.
  // A page grown past the slot of a file of one small page is not.
  for (const Page& p : pages_) {
    if (p.changed && size_t{p.count} * entry_size_ > slot_bytes_) return false;
  }
  return on_disk_.known && ChangesAreObserved(path_) && FileIsAsNoted();
}

void IndexImage::NoteOnDisk(uint64_t size) {
  struct stat st {
  }, held{};
  if (::stat(path_.c_str(), &st) != 0 || static_cast<uint64_t>(st.st_size) != size || fd_ < 0 ||
      ::fstat(fd_, &held) != 0 || held.st_dev != st.st_dev || held.st_ino != st.st_ino) {
    on_disk_.known = false;
    return;
  }
  on_disk_.known = true;
  on_disk_.device = st.st_dev;
  on_disk_.inode = st.st_ino;
  on_disk_.size = size;
  on_disk_.modified_ns = ModifiedNs(st);
}

bool IndexImage::FileIsAsNoted() const {
  struct stat st {};
  if (::stat(path_.c_str(), &st) != 0) return false;
  return st.st_dev == on_disk_.device && st.st_ino == on_disk_.inode &&
         static_cast<uint64_t>(st.st_size) == on_disk_.size &&
         ModifiedNs(st) == on_disk_.modified_ns;
}

bool IndexImage::has_pending() const {
  return dirty_ && FindCachedFile(path_, 1) == this && table_->exists();
}

void IndexImage::Reload() {
  dirty_ = false;
  pages_changed_ = false;
  on_disk_.known = false;
  Reset();
  ++generation_;
  CloseForReading();
  if (!table_->exists()) return;
  SetKey(KeyExpr::Compile(key_.text(), table_->layout(), file_name_));
  OpenForReading();
  uint64_t file_size = 0;
  const std::string head = ReadHead(fd_, &file_size);
  if (LoadIfMatching(head, file_size)) return;
  Rebuild();
  dirty_ = FileExists(path_) && table_->problems().empty();  // as at Open
}

}  // namespace kav
