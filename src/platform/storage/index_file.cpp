#include "platform/storage/index_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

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
constexpr uint32_t kVersion = 2;
constexpr size_t kMaxKeyText = 1024;
constexpr size_t kBlockBytes = 8192;
constexpr uint64_t kMaxIndexFile = uint64_t{2} << 30;
// An index file replaced whole is written in pieces of about this size
// once its entries reach it.
constexpr size_t kStreamedPieceBytes = size_t{1} << 20;
// How many blocks of an index kept in its merge's scratch file are held at
// once (about 2 MiB of entries).
constexpr size_t kHeldBlocks = 256;
// The table's identity after the header: record count, record length,
// fingerprint, the seal (size and modification time of the table's file,
// the sum behind the fingerprint), number of entries.
constexpr size_t kIdentityBytes = 4 + 4 + 8 + 3 * 8 + 4;
// Where the seal's file identity lies after the header, and its length: the
// one part of the file the body checksum leaves out, as in a run index.
constexpr size_t kSealAt = 16;
constexpr size_t kSealFileBytes = 2 * 8;

// The body checksum: every byte from `body_at` to `end` but the seal's
// file identity.
uint64_t BodyChecksum(std::string_view b, size_t body_at, size_t end) {
  const size_t cut = body_at + kSealAt;
  const uint64_t before = Hash64(b.data() + body_at, kSealAt, 1);
  return Hash64(b.data() + cut + kSealFileBytes, end - cut - kSealFileBytes, before);
}

// Where the table's identity starts in a file on a key of that text.
size_t HeaderLength(size_t key_text_size) { return 16 + key_text_size + 1 + 2 + 4 + 8; }

struct IndexHeader {
  std::string key_text;
  uint8_t kind = 0;
  uint16_t width = 0;
  uint32_t entry_size = 0;
  size_t body_at = 0;  // where the table identity starts
};

// The header of an index file; false when it is unreadable.
bool ParseHeader(std::string_view b, IndexHeader* h) {
  if (b.size() < 16 || std::memcmp(b.data(), kMagic, 8) != 0) return false;
  if (GetLE(b, 8, 4) != kVersion) return false;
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

bool FileExists(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

int64_t ModifiedNs(const struct stat& st) {
  return static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
}

}  // namespace

std::string IndexKeyText(std::string_view file_bytes) {
  IndexHeader h;
  return ParseHeader(file_bytes, &h) ? h.key_text : "";
}

IndexImage::IndexImage(const fs::path& path, std::shared_ptr<TableImage> table, KeyExpr key)
    : path_(path),
      file_name_(path.filename().string()),
      table_(std::move(table)),
      key_(std::move(key)) {
  entry_size_ = static_cast<size_t>(key_.width()) + 4;
  block_capacity_ = std::max<size_t>(16, kBlockBytes / entry_size_);
  table_->Attach(this);
  RegisterCachedFile(this);
}

IndexImage::~IndexImage() {
  try {
    // With its table's pending changes, as one journaled change.
    if (has_pending()) Transaction::CommitPendingChanges(path_.parent_path());
    WriteBack();
  } catch (const KavError& e) {
    DeferError(e);
  }
  UnregisterCachedFile(this);
  table_->Detach(this);
}

namespace {

// Open indexes, so that handles of one table share one index per file.
std::vector<std::weak_ptr<IndexImage>>& LiveIndexes() {
  static std::vector<std::weak_ptr<IndexImage>> live;
  return live;
}

// The open index of `path` that still owns its file, if any.
std::shared_ptr<IndexImage> LiveIndex(const fs::path& path) {
  auto& live = LiveIndexes();
  live.erase(std::remove_if(live.begin(), live.end(),
                            [](const std::weak_ptr<IndexImage>& w) { return w.expired(); }),
             live.end());
  CachedFile* owner = FindCachedFile(path, 1);
  for (const auto& w : live) {
    std::shared_ptr<IndexImage> ix = w.lock();
    if (ix && ix.get() == owner) return ix;
  }
  return nullptr;
}

}  // namespace

std::shared_ptr<IndexImage> IndexImage::Open(const fs::path& path,
                                             std::shared_ptr<TableImage> table,
                                             std::string_view known_key) {
  const std::string name = path.filename().string();
  if (std::shared_ptr<IndexImage> shared = LiveIndex(path)) {
    if (shared->table_ == table) return shared;
    UnregisterCachedFile(shared.get());  // it stays with its own table's handles
  }
  std::string bytes;
  if (FileExists(path)) {
    StoredFile file = StoredFile::Open(path);
    bytes = file.ReadAll(kMaxIndexFile);
  } else if (known_key.empty()) {
    throw KavError(ErrorKind::kIndex, name, "index file does not exist");
  }
  // A known key wins over the one in the file: a file on another key is as
  // unfit as a damaged one (LoadIfMatching compares them).
  std::string key_text(known_key);
  if (key_text.empty()) key_text = IndexKeyText(bytes);
  if (key_text.empty()) {
    throw KavError(ErrorKind::kIndex, name,
                   "damaged index file: its key cannot be read, so it must be built again");
  }
  KeyExpr key = KeyExpr::Compile(key_text, table->layout(), name);
  std::shared_ptr<IndexImage> ix(new IndexImage(path, table, std::move(key)));
  LiveIndexes().push_back(ix);
  if (!ix->LoadIfMatching(bytes)) {
    ix->Rebuild();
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
  std::shared_ptr<IndexImage> ix = LiveIndex(path);
  if (ix && ix->table_ == table) {
    // Every handle that has this file open gets the new index; a key that
    // cannot be computed for some record leaves the old one in place. The
    // header may change length with the key, so the file is written whole.
    ix->on_disk_.known = false;
    KeyExpr old_key = std::move(ix->key_);
    const size_t old_size = ix->entry_size_, old_capacity = ix->block_capacity_;
    ix->key_ = std::move(key);
    ix->entry_size_ = static_cast<size_t>(ix->key_.width()) + 4;
    ix->block_capacity_ = std::max<size_t>(16, kBlockBytes / ix->entry_size_);
    ix->sort_on_disk_ = true;
    try {
      ix->Rebuild();
    } catch (...) {
      ix->key_ = std::move(old_key);
      ix->entry_size_ = old_size;
      ix->block_capacity_ = old_capacity;
      throw;
    }
  } else {
    if (ix) UnregisterCachedFile(ix.get());
    ix.reset(new IndexImage(path, table, std::move(key)));
    LiveIndexes().push_back(ix);
    ix->sort_on_disk_ = true;
    ix->Rebuild();
  }
  ix->WriteBack();
  return ix;
}

void IndexImage::MakeEntry(const char* key, uint32_t recno, char* out) const {
  const size_t w = entry_size_ - 4;
  std::memcpy(out, key, w);
  out[w] = static_cast<char>(recno >> 24);
  out[w + 1] = static_cast<char>(recno >> 16);
  out[w + 2] = static_cast<char>(recno >> 8);
  out[w + 3] = static_cast<char>(recno);
}

void IndexImage::Changed(size_t first_block, size_t blocks_after) {
  ++generation_;
  dirty_ = true;
  first_changed_block_ = std::min(first_changed_block_, first_block);
  unchanged_tail_blocks_ = std::min(unchanged_tail_blocks_, blocks_after);
}

bool IndexImage::First(IndexPos* pos) const {
  if (size_ == 0) return false;
  *pos = {0, 0};
  return true;
}

bool IndexImage::Last(IndexPos* pos) const {
  if (size_ == 0) return false;
  pos->block = blocks_.size() - 1;
  pos->slot = BlockBytes(pos->block) / entry_size_ - 1;
  return true;
}

bool IndexImage::Next(IndexPos* pos) const {
  return StepNext(pos, blocks_.size(), [this](size_t b) { return BlockBytes(b) / entry_size_; });
}

bool IndexImage::Prev(IndexPos* pos) const {
  return StepPrev(pos, blocks_.size(), [this](size_t b) { return BlockBytes(b) / entry_size_; });
}

uint32_t IndexImage::RecNo(const IndexPos& pos) const {
  const auto* e = reinterpret_cast<const unsigned char*>(Block(pos.block).data() +
                                                         pos.slot * entry_size_ + entry_size_ - 4);
  return (static_cast<uint32_t>(e[0]) << 24) | (static_cast<uint32_t>(e[1]) << 16) |
         (static_cast<uint32_t>(e[2]) << 8) | e[3];
}

std::string_view IndexImage::Key(const IndexPos& pos) const {
  return std::string_view(Block(pos.block).data() + pos.slot * entry_size_, entry_size_ - 4);
}

bool IndexImage::LowerBound(std::string_view prefix, IndexPos* pos) const {
  const size_t width = entry_size_ - 4;
  const size_t n = std::min(prefix.size(), width);
  auto below = [&](const char* entry) {
    int c = std::memcmp(entry, prefix.data(), n);
    return c < 0 || (c == 0 && prefix.size() > width);
  };
  // First block whose last entry is not below the prefix.
  size_t lo = 0, hi = blocks_.size();
  while (lo < hi) {
    size_t mid = (lo + hi) / 2;
    const std::vector<char>& b = Block(mid);
    if (below(b.data() + b.size() - entry_size_)) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  if (lo == blocks_.size()) return false;
  const std::vector<char>& b = Block(lo);
  size_t l = 0, h = b.size() / entry_size_;
  while (l < h) {
    size_t mid = (l + h) / 2;
    if (below(b.data() + mid * entry_size_)) {
      l = mid + 1;
    } else {
      h = mid;
    }
  }
  *pos = {lo, l};
  return true;
}

namespace {

// First block whose last entry is >= `entry`, or blocks.size().
size_t BlockFor(const std::vector<std::vector<char>>& blocks, const char* entry, size_t esize) {
  size_t lo = 0, hi = blocks.size();
  while (lo < hi) {
    size_t mid = (lo + hi) / 2;
    const std::vector<char>& b = blocks[mid];
    if (std::memcmp(b.data() + b.size() - esize, entry, esize) < 0) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo;
}

size_t SlotFor(const std::vector<char>& b, const char* entry, size_t esize) {
  size_t l = 0, h = b.size() / esize;
  while (l < h) {
    size_t mid = (l + h) / 2;
    if (std::memcmp(b.data() + mid * esize, entry, esize) < 0) {
      l = mid + 1;
    } else {
      h = mid;
    }
  }
  return l;
}

}  // namespace

bool IndexImage::Find(const char* key, uint32_t recno, IndexPos* pos) const {
  std::string entry(entry_size_, '\0');
  MakeEntry(key, recno, entry.data());
  size_t lo = 0, hi = blocks_.size();
  while (lo < hi) {
    const size_t mid = (lo + hi) / 2;
    const std::vector<char>& m = Block(mid);
    if (std::memcmp(m.data() + m.size() - entry_size_, entry.data(), entry_size_) < 0) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  const size_t b = lo;
  if (b == blocks_.size()) return false;
  const std::vector<char>& block = Block(b);
  size_t s = SlotFor(block, entry.data(), entry_size_);
  if (s * entry_size_ >= block.size() ||
      std::memcmp(block.data() + s * entry_size_, entry.data(), entry_size_) != 0) {
    return false;
  }
  *pos = {b, s};
  return true;
}

void IndexImage::Insert(const char* key, uint32_t recno) {
  Materialize();
  std::string entry(entry_size_, '\0');
  MakeEntry(key, recno, entry.data());
  if (blocks_.empty()) {
    blocks_.emplace_back(entry.begin(), entry.end());
    ++size_;
    Changed(0, 0);
    return;
  }
  size_t b = BlockFor(blocks_, entry.data(), entry_size_);
  if (b == blocks_.size()) b = blocks_.size() - 1;
  const size_t blocks_after = blocks_.size() - 1 - b;  // a split adds its half before them
  std::vector<char>& block = blocks_[b];
  size_t s = SlotFor(block, entry.data(), entry_size_);
  block.insert(block.begin() + static_cast<long>(s * entry_size_), entry.begin(), entry.end());
  if (block.size() / entry_size_ > block_capacity_) {
    size_t half = (block.size() / entry_size_ / 2) * entry_size_;
    std::vector<char> upper(block.begin() + static_cast<long>(half), block.end());
    block.resize(half);
    blocks_.insert(blocks_.begin() + static_cast<long>(b) + 1, std::move(upper));
  }
  ++size_;
  Changed(b, blocks_after);
}

void IndexImage::Erase(const char* key, uint32_t recno) {
  Materialize();
  IndexPos pos;
  if (!Find(key, recno, &pos)) {
    Rebuild();  // out of step (cannot happen while every change passes here): start again
    return;
  }
  const size_t blocks_after = blocks_.size() - 1 - pos.block;
  std::vector<char>& block = blocks_[pos.block];
  auto at = block.begin() + static_cast<long>(pos.slot * entry_size_);
  block.erase(at, at + static_cast<long>(entry_size_));
  if (block.empty()) blocks_.erase(blocks_.begin() + static_cast<long>(pos.block));
  --size_;
  Changed(pos.block, blocks_after);
}

// A sorted run of entries in a scratch file of the index's folder. The file
// is unlinked as soon as it is made, so that nothing of it outlives the
// build, whatever ends the program.
class IndexSortRun {
 public:
  IndexSortRun(const fs::path& folder, const std::string& index_name) {
    static uint64_t made = 0;
    const fs::path path =
        folder / ("KAVSORT-" + std::to_string(::getpid()) + "-" + std::to_string(++made) + ".TMP");
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) {
      throw KavError(ErrorKind::kDos, index_name,
                     std::string("cannot sort the index: ") + std::strerror(errno));
    }
    ::unlink(path.c_str());
  }
  ~IndexSortRun() {
    if (fd_ >= 0) ::close(fd_);
  }
  IndexSortRun(const IndexSortRun&) = delete;
  IndexSortRun& operator=(const IndexSortRun&) = delete;

  void Write(const char* data, size_t length, const std::string& index_name) {
    while (length > 0) {
      const ssize_t w = ::pwrite(fd_, data, length, static_cast<off_t>(size_));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        throw KavError(
            ErrorKind::kDos, index_name,
            std::string("cannot sort the index: ") + (w < 0 ? std::strerror(errno) : "disk full"));
      }
      data += w;
      length -= static_cast<size_t>(w);
      size_ += static_cast<uint64_t>(w);
    }
  }
  // Up to `length` bytes from `at`; how many were read.
  size_t Read(uint64_t at, char* to, size_t length, const std::string& index_name) const {
    size_t done = 0;
    while (done < length) {
      const ssize_t r = ::pread(fd_, to + done, length - done, static_cast<off_t>(at + done));
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) {
        throw KavError(ErrorKind::kDos, index_name,
                       std::string("cannot sort the index: ") + std::strerror(errno));
      }
      if (r == 0) break;
      done += static_cast<size_t>(r);
    }
    return done;
  }
  uint64_t size() const { return size_; }

 private:
  int fd_ = -1;
  uint64_t size_ = 0;
};

namespace {

// An entry's place in a sort: its first 16 bytes as two numbers beside its
// number among the entries sorted, which settles nearly every comparison
// without touching the entries themselves.
struct SortItem {
  uint64_t a, b;
  uint32_t i;
};

// The order of the `n` entries of `esize` bytes at `base`, ascending.
std::vector<SortItem> SortedOrder(const char* base, size_t n, size_t esize) {
  std::vector<SortItem> items(n);
  for (size_t i = 0; i < n; ++i) {
    unsigned char p[16] = {0};
    std::memcpy(p, base + i * esize, std::min<size_t>(16, esize));
    uint64_t a = 0, b = 0;
    for (int k = 0; k < 8; ++k) {
      a = (a << 8) | p[k];
      b = (b << 8) | p[8 + k];
    }
    items[i] = {a, b, static_cast<uint32_t>(i)};
  }
  std::sort(items.begin(), items.end(), [&](const SortItem& x, const SortItem& y) {
    if (x.a != y.a) return x.a < y.a;
    if (x.b != y.b) return x.b < y.b;
    if (esize <= 16) return false;
    return std::memcmp(base + static_cast<size_t>(x.i) * esize + 16,
                       base + static_cast<size_t>(y.i) * esize + 16, esize - 16) < 0;
  });
  return items;
}

size_t g_sort_run_bytes = IndexImage::kDefaultSortRunBytes;
constexpr size_t kRunReadBytes = size_t{64} << 10;

// Reads a run back a buffer at a time, one entry current.
struct RunCursor {
  const IndexSortRun* run = nullptr;
  uint64_t next_at = 0;  // where the buffer's next fill starts
  std::vector<char> buffer;
  size_t held = 0, at = 0;
  const char* entry() const { return buffer.data() + at; }
  // False at the end of the run.
  bool Fill(size_t esize, const std::string& index_name) {
    const size_t want = std::max<size_t>(1, kRunReadBytes / esize) * esize;
    buffer.resize(want);
    held = run->Read(next_at, buffer.data(), std::min<uint64_t>(want, run->size() - next_at),
                     index_name);
    next_at += held;
    at = 0;
    return held >= esize;
  }
  bool Advance(size_t esize, const std::string& index_name) {
    at += esize;
    return at < held || Fill(esize, index_name);
  }
};

}  // namespace

void IndexImage::SetSortRunLimit(size_t bytes) { g_sort_run_bytes = bytes; }

void IndexImage::Rebuild() {
  backing_.reset();
  held_.clear();
  const uint32_t n = table_->count();
  const size_t esize = entry_size_;
  const size_t per_run = std::max<size_t>(2, g_sort_run_bytes / (esize + sizeof(SortItem)));
  if (sort_on_disk_ && n > per_run && !IsWriteProtected(path_)) {
    RebuildByMerge(per_run);
    return;
  }
  std::vector<char> flat(static_cast<size_t>(n) * esize);
  std::string key(static_cast<size_t>(key_.width()), ' ');
  for (uint32_t r = 1; r <= n; ++r) {
    key_.Evaluate(table_->record(r), r, table_->file_name(), key.data());
    MakeEntry(key.data(), r, flat.data() + static_cast<size_t>(r - 1) * esize);
  }
  const std::vector<SortItem> items = SortedOrder(flat.data(), n, esize);
  const char* base = flat.data();
  blocks_.clear();
  const size_t fill = std::max<size_t>(1, block_capacity_ * 3 / 4);
  for (size_t at = 0; at < n; at += fill) {
    size_t m = std::min<size_t>(fill, n - at);
    std::vector<char> block(m * esize);
    for (size_t j = 0; j < m; ++j) {
      std::memcpy(block.data() + j * esize, base + static_cast<size_t>(items[at + j].i) * esize,
                  esize);
    }
    blocks_.push_back(std::move(block));
  }
  size_ = n;
  Changed(0, 0);
}

void IndexImage::RebuildByMerge(size_t per_run) {
  const uint32_t n = table_->count();
  const size_t esize = entry_size_;
  const fs::path folder = path_.parent_path();
  // Runs of `per_run` records each, sorted in memory and written out.
  std::vector<std::unique_ptr<IndexSortRun>> runs;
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
      runs.push_back(std::make_unique<IndexSortRun>(folder, file_name_));
      runs.back()->Write(sorted.data(), sorted.size(), file_name_);
    }
  }
  // The runs merged into one more scratch file, which then backs the
  // entries in blocks of the size the in-memory sort fills them, so that
  // the file written is the same byte for byte.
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
  auto merged = std::make_unique<IndexSortRun>(folder, file_name_);
  std::vector<char> out;
  out.reserve(kStreamedPieceBytes + esize);
  size_t count = 0;
  while (!heap.empty()) {
    std::pop_heap(heap.begin(), heap.end(), greater);
    RunCursor& c = cursors[heap.back()];
    out.insert(out.end(), c.entry(), c.entry() + esize);
    ++count;
    if (out.size() >= kStreamedPieceBytes) {
      merged->Write(out.data(), out.size(), file_name_);
      out.clear();
    }
    if (c.Advance(esize, file_name_)) {
      std::push_heap(heap.begin(), heap.end(), greater);
    } else {
      heap.pop_back();
    }
  }
  merged->Write(out.data(), out.size(), file_name_);
  if (count != n) {
    throw KavError(ErrorKind::kDos, file_name_, "cannot sort the index: a work file was cut short");
  }
  const size_t fill = std::max<size_t>(1, block_capacity_ * 3 / 4);
  held_.clear();
  blocks_.assign((count + fill - 1) / fill, std::vector<char>());
  backing_ = std::move(merged);
  backing_fill_ = fill;
  size_ = n;
  Changed(0, 0);
}

size_t IndexImage::BlockBytes(size_t b) const {
  if (!backing_) return blocks_[b].size();
  return std::min(backing_fill_, size_ - b * backing_fill_) * entry_size_;
}

const std::vector<char>& IndexImage::Block(size_t b) const {
  std::vector<char>& block = blocks_[b];
  if (!backing_ || !block.empty()) return block;
  block.resize(BlockBytes(b));
  const uint64_t at = static_cast<uint64_t>(b) * backing_fill_ * entry_size_;
  if (backing_->Read(at, block.data(), block.size(), file_name_) != block.size()) {
    block.clear();
    throw KavError(ErrorKind::kDos, file_name_, "cannot sort the index: a work file was cut short");
  }
  held_.push_back(b);
  // As few as two under a small run limit (tests), so that a scan lets go.
  const size_t most = std::clamp<size_t>(g_sort_run_bytes / kBlockBytes, 2, kHeldBlocks);
  if (held_.size() > most) {
    // The oldest read goes: a scan reads each block once, a search a few.
    std::vector<char>().swap(blocks_[held_.front()]);
    held_.erase(held_.begin());
  }
  return block;
}

void IndexImage::Materialize() {
  if (!backing_) return;
  for (size_t b = 0; b < blocks_.size(); ++b) {
    std::vector<char>& block = blocks_[b];
    if (!block.empty()) continue;
    block.resize(BlockBytes(b));
    const uint64_t at = static_cast<uint64_t>(b) * backing_fill_ * entry_size_;
    if (backing_->Read(at, block.data(), block.size(), file_name_) != block.size()) {
      throw KavError(ErrorKind::kDos, file_name_,
                     "cannot sort the index: a work file was cut short");
    }
  }
  held_.clear();
  backing_.reset();
}

std::string IndexImage::SerializeHead() const {
  std::string out(kMagic, 8);
  PutU32(out, kVersion);
  PutU32(out, static_cast<uint32_t>(key_.text().size()));
  out += key_.text();
  out += static_cast<char>(key_.kind());
  PutU16(out, static_cast<uint16_t>(key_.width()));
  PutU32(out, static_cast<uint32_t>(entry_size_));
  PutU64(out, Hash64(out.data(), out.size(), 0));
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
  PutU32(out, static_cast<uint32_t>(size_));
  return out;
}

std::string IndexImage::Serialize() const {
  std::string out = SerializeHead();
  const size_t body_at = out.size() - kIdentityBytes;
  out.reserve(out.size() + size_ * entry_size_ + 8);
  for (size_t b = 0; b < blocks_.size(); ++b) out.append(Block(b).data(), BlockBytes(b));
  PutU64(out, BodyChecksum(out, body_at, out.size()));
  return out;
}

uint64_t IndexImage::ReplaceStreamed() {
  const std::string head = SerializeHead();
  const size_t body_at = head.size() - kIdentityBytes;
  // The body checksum as BodyChecksum takes it, over the pieces.
  Hash64Stream sum(Hash64(head.data() + body_at, kSealAt, 1));
  const size_t after_seal = body_at + kSealAt + kSealFileBytes;
  sum.Add(head.data() + after_seal, head.size() - after_seal);
  for (size_t b = 0; b < blocks_.size(); ++b) sum.Add(Block(b).data(), BlockBytes(b));
  std::string tail;
  PutU64(tail, sum.Value());
  const uint64_t size = head.size() + static_cast<uint64_t>(size_) * entry_size_ + tail.size();
  ReplaceFileFrom(path_, size, [&](const ContentSink& put) {
    put(head);
    std::string piece;
    piece.reserve(kStreamedPieceBytes + kBlockBytes);
    for (size_t b = 0; b < blocks_.size(); ++b) {
      piece.append(Block(b).data(), BlockBytes(b));
      if (piece.size() >= kStreamedPieceBytes) {
        put(piece);
        piece.clear();
      }
    }
    piece += tail;
    put(piece);
  });
  return size;
}

bool IndexImage::LoadIfMatching(std::string_view bytes) {
  IndexHeader h;
  if (!ParseHeader(bytes, &h)) return false;
  if (h.key_text != key_.text() || h.kind != static_cast<uint8_t>(key_.kind()) ||
      h.width != key_.width() || h.entry_size != entry_size_) {
    return false;
  }
  const size_t at = h.body_at;
  if (bytes.size() < at + kIdentityBytes + 8) return false;
  const uint32_t count = static_cast<uint32_t>(GetLE(bytes, at, 4));
  const uint32_t record_length = static_cast<uint32_t>(GetLE(bytes, at + 4, 4));
  const uint64_t table_hash = GetLE(bytes, at + 8, 8);
  TableImage::FileIdentity sealed;
  sealed.size = GetLE(bytes, at + 16, 8);
  sealed.modified_ns = static_cast<int64_t>(GetLE(bytes, at + 24, 8));
  const uint64_t sum = GetLE(bytes, at + 32, 8);
  const uint32_t entries = static_cast<uint32_t>(GetLE(bytes, at + 40, 4));
  // Stale or foreign: built from other records than the table holds now.
  if (count != table_->count() || entries != count ||
      record_length != table_->layout().record_length()) {
    return false;
  }
  // Truncated or damaged.
  const uint64_t expected = at + kIdentityBytes + static_cast<uint64_t>(entries) * entry_size_ + 8;
  if (bytes.size() != expected) return false;
  const size_t end = bytes.size() - 8;
  if (GetLE(bytes, end, 8) != BodyChecksum(bytes, at, end)) return false;
  // The file the seal names vouches for the table; any other is read whole
  // for its fingerprint.
  table_->AcceptSeal(sealed, sum);
  if (table_hash != table_->ContentHash()) return false;
  // Entries in strict order, each record exactly once.
  const char* e = bytes.data() + at + kIdentityBytes;
  std::vector<bool> seen(static_cast<size_t>(count) + 1, false);
  for (uint32_t i = 0; i < entries; ++i) {
    const char* cur = e + static_cast<size_t>(i) * entry_size_;
    if (i > 0 && std::memcmp(cur - entry_size_, cur, entry_size_) >= 0) return false;
    const auto* r = reinterpret_cast<const unsigned char*>(cur + entry_size_ - 4);
    uint32_t recno = (static_cast<uint32_t>(r[0]) << 24) | (static_cast<uint32_t>(r[1]) << 16) |
                     (static_cast<uint32_t>(r[2]) << 8) | r[3];
    if (recno == 0 || recno > count || seen[recno]) return false;
    seen[recno] = true;
  }
  backing_.reset();
  held_.clear();
  blocks_.clear();
  const size_t fill = std::max<size_t>(1, block_capacity_ * 3 / 4);
  for (size_t i = 0; i < entries; i += fill) {
    size_t m = std::min<size_t>(fill, entries - i);
    blocks_.emplace_back(e + i * entry_size_, e + (i + m) * entry_size_);
  }
  size_ = entries;
  ++generation_;
  dirty_ = false;
  NoteOnDisk(bytes.size());
  return true;
}

void IndexImage::WriteBack() {
  if (!dirty_ || FindCachedFile(path_, 1) != this || !table_->exists()) return;
  table_->WriteBack();
  // A large index replaced whole is written as it is serialized, so that
  // its file is never held beside its entries.
  const bool in_place = CanWriteInPlace();
  if (backing_ && in_place) Materialize();
  if ((backing_ || size_ * entry_size_ >= kStreamedPieceBytes) && !in_place) {
    on_disk_.known = false;
    NoteOnDisk(ReplaceStreamed());
    dirty_ = false;
    return;
  }
  const std::string bytes = Serialize();
  if (!WriteInPlace(bytes)) {
    on_disk_.known = false;  // until the replacement is known to be there
    ReplaceFile(path_, bytes);
  }
  NoteOnDisk(bytes.size());
  dirty_ = false;
}

bool IndexImage::WriteInPlace(const std::string& bytes) {
  // Only under a journal, which keeps each page's original until the change
  // is whole, as for a table; without one, a rename is what keeps the old
  // file whole until the new one is. And only over the very file this image
  // last read or wrote: a file changed by anyone else is replaced.
  if (!CanWriteInPlace()) return false;
  const size_t identity_at = HeaderLength(key_.text().size());
  const size_t checksum_at = bytes.size() - 8;
  // The changed entries lie between the blocks untouched since the file was
  // noted at either end; those at the end are where they were only when the
  // number of entries is too, and otherwise everything after the first
  // change has moved.
  size_t changed_at = identity_at + kIdentityBytes;
  for (size_t b = 0; b < first_changed_block_ && b < blocks_.size(); ++b) {
    changed_at += BlockBytes(b);
  }
  size_t changed_end = checksum_at;
  if (bytes.size() == on_disk_.size) {
    const size_t tail = std::min(unchanged_tail_blocks_, blocks_.size());
    for (size_t b = blocks_.size() - tail; b < blocks_.size(); ++b) {
      changed_end -= BlockBytes(b);
    }
  }
  std::vector<StoredFile::Run> runs;
  if (changed_at < changed_end) {
    runs.push_back({changed_at, bytes.data() + changed_at, changed_end - changed_at});
  }
  // The checksum, then the identity: the file names the new table last.
  runs.push_back({checksum_at, bytes.data() + checksum_at, 8});
  runs.push_back({identity_at, bytes.data() + identity_at, kIdentityBytes});
  // A failure part-way leaves the file neither old nor new; the journal
  // undoes it, and until then it is not what this image knows.
  on_disk_.known = false;
  StoredFile file = StoredFile::Open(path_);
  file.Write(runs);
  if (file.Size() > bytes.size()) file.Truncate(bytes.size());
  return true;
}

bool IndexImage::CanWriteInPlace() const {
  return on_disk_.known && ChangesAreObserved(path_) && FileIsAsNoted();
}

void IndexImage::NoteOnDisk(uint64_t size) {
  first_changed_block_ = blocks_.size();
  unchanged_tail_blocks_ = blocks_.size();
  struct stat st {};
  if (::stat(path_.c_str(), &st) != 0 || static_cast<uint64_t>(st.st_size) != size) {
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
  on_disk_.known = false;
  backing_.reset();
  held_.clear();
  blocks_.clear();
  size_ = 0;
  ++generation_;
  if (!table_->exists()) return;
  KeyExpr key = KeyExpr::Compile(key_.text(), table_->layout(), file_name_);
  key_ = std::move(key);
  entry_size_ = static_cast<size_t>(key_.width()) + 4;
  block_capacity_ = std::max<size_t>(16, kBlockBytes / entry_size_);
  if (FileExists(path_)) {
    StoredFile file = StoredFile::Open(path_);
    if (LoadIfMatching(file.ReadAll(kMaxIndexFile))) return;
  }
  Rebuild();
  dirty_ = FileExists(path_) && table_->problems().empty();  // as at Open
}

}  // namespace kav
