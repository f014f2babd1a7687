/*
 * Serves a file of fixed-length records through windows: blocks of whole records read when first
 * touched, changed in memory and written back later. Open and Create register one live image per
 * path, which its handles share. A change takes a pointer from MutableRecord, marks the bytes with
 * MarkDirty, then calls Modified and passes new keys to the attached indexes. WriteBack sends the
 * marked ranges, the end mark and the header to disk. A running sum of record hashes is adjusted
 * with each append or edit, so the fingerprint rarely needs a full read.
 */
#include "platform/storage/table_image.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <ctime>

#include "platform/storage/dbf_format.h"
#include "platform/storage/paths.h"
#include "platform/storage/stepped_reader.h"
#include "platform/storage/table_index.h"
#include "platform/storage/transaction.h"
#include "platform/values/error.h"
#include "platform/values/hash64.h"

namespace kav {

namespace fs = std::filesystem;

namespace {

// Each name is closed by a zero byte so that its letters cannot run into the type that follows.
// The width takes two bytes, low one first: 300 gives 44 and then 1.
uint64_t LayoutHash(const RecordLayout& layout) {
  std::string d;
  for (const FieldDef& f : layout.fields()) {
    d += f.name;
    d += '\0';
    d += static_cast<char>(f.type);
    d += static_cast<char>(f.width & 0xFF);
    d += static_cast<char>(f.width >> 8);
    d += static_cast<char>(f.decimals);
  }
  return Hash64(d.data(), d.size(), 0x5EED);
}

// What every table's windows may hold, and how large a window is.
size_t g_cache_bytes = TableImage::kDefaultCacheBytes;
size_t g_window_bytes = TableImage::kDefaultWindowBytes;
size_t g_cached_bytes = 0;  // held by every table, clean and changed

}  // namespace

// A window is allocated at full size even when the table ends inside it, so that appended records
// fit without moving the data.
struct TableImage::Window {
  std::unique_ptr<char[]> data;
  size_t capacity = 0;
  // The stamp LoadWindow last took from use_clock_; among the clean windows, the lowest is evicted
  // first.
  uint64_t last_use = 0;
  // The changed bytes, relative to the window's first record; empty when
  // the window is as in the file.
  size_t dirty_lo = 0, dirty_hi = 0;
  // The range is half open, so equal bounds mean nothing is changed.
  bool dirty() const { return dirty_hi > dirty_lo; }
};

// The window size reaches an image only when Start runs, because the position of a record depends
// on per_window_ staying fixed while windows are held. The cache limit applies from the next
// eviction.
void TableImage::SetCacheLimits(size_t cache_bytes, size_t window_bytes) {
  g_cache_bytes = cache_bytes;
  g_window_bytes = std::max<size_t>(1, window_bytes);
}

size_t TableImage::CachedBytes() { return g_cached_bytes; }

namespace {

void CheckTableFile(const fs::path& path, const std::string& name) {
  if (!FileExists(path)) throw KavError(ErrorKind::kDatabase, name, "table does not exist");
}

}  // namespace

// An image already registered is shared if it still has an owner and its file was not lost.
// Otherwise it is taken out of the registry, and clearing registered_ keeps its destructor from
// writing to the path or unregistering its successor.
std::shared_ptr<TableImage> TableImage::Open(const fs::path& path) {
  if (auto* cached = dynamic_cast<TableImage*>(FindCachedFile(path, 0))) {
    if (!cached->defunct_) {
      if (std::shared_ptr<TableImage> live = cached->weak_from_this().lock()) return live;
    }
    UnregisterCachedFile(cached);
    cached->registered_ = false;
  }
  const std::string name = path.filename().string();
  CheckTableFile(path, name);
  std::shared_ptr<TableImage> image(new TableImage());
  image->path_ = path;
  image->file_name_ = name;
  image->file_ = StoredFile::Open(path);
  if (image->file_.Size() > kMaxFileSize) {
    throw KavError(ErrorKind::kDos, name, "file too large");
  }
  const Refusal read = image->LoadFromFile();
  if (read) throw KavError(ErrorKind::kDatabase, name, read.message);
  // Registered only after the load succeeded, so a refused table leaves no entry behind.
  RegisterCachedFile(image.get());
  image->registered_ = true;
  return image;
}

// `records` must hold exactly `count` records of the layout, each with its flag byte, since the
// header is built from `count` alone.
std::shared_ptr<TableImage> TableImage::Create(const fs::path& path, const RecordLayout& layout,
                                               std::string_view records, uint32_t count) {
  std::string bytes = BuildDbfHeader(layout, count);
  const size_t header_length = bytes.size();
  bytes.append(records);
  return CreateFromBytes(path, layout, std::move(bytes), header_length, count);
}

std::shared_ptr<TableImage> TableImage::CreateFromBytes(const fs::path& path,
                                                        const RecordLayout& layout,
                                                        std::string bytes, size_t header_length,
                                                        uint32_t count) {
  // The extra byte is the end mark added below.
  if (bytes.size() + 1 > kMaxFileSize) {
    throw KavError(ErrorKind::kDatabase, path.filename().string(),
                   "table is full (a table holds at most 2 GiB)");
  }
  bytes += static_cast<char>(dbf::kEndOfFile);
  ReplaceFile(path, bytes);
  // Handles of the file just replaced keep their image, cut off from the disk.
  if (auto* old = dynamic_cast<TableImage*>(FindCachedFile(path, 0))) {
    UnregisterCachedFile(old);
    old->registered_ = false;
  }
  std::shared_ptr<TableImage> image(new TableImage());
  image->path_ = path;
  image->file_name_ = path.filename().string();
  image->file_ = StoredFile::Open(path);
  DbfStructure structure;
  structure.layout = layout;
  structure.header_length = header_length;
  structure.header_count = count;
  structure.record_count = count;
  std::string header = bytes.substr(0, header_length);
  // Frees the whole-file string; the records come back from the disk a window at a time when asked
  // for.
  bytes = std::string();
  image->Start(structure, std::move(header));
  // Keeps Modified from stamping the update date again in a header just written.
  image->dated_ = true;
  RegisterCachedFile(image.get());
  image->registered_ = true;
  return image;
}

// Only a registered image writes on its way out; one cut off from its path just frees its windows.
TableImage::~TableImage() {
  if (registered_) {
    try {
      // The last handle's changes go as one journaled change, as at the
      // flush before a wait for a key, so a power cut cannot tear them.
      if (has_pending()) Transaction::CommitPendingChanges(path_.parent_path());
      WriteBack();
    } catch (const KavError& e) {
      // An exception leaving a destructor would end the program, so the error is kept for later.
      DeferError(e);
    }
    // This must follow the write: WriteBack does nothing for an image the registry no longer finds
    // under its path.
    UnregisterCachedFile(this);
  }
  DropWindows();
}

// Reads the structure and header only; records wait for LoadWindow. On a refusal it returns before
// Start, so the members keep their earlier values.
Refusal TableImage::LoadFromFile() {
  const StoredFile& file = file_;
  DbfSource source{file.Size(),
                   [&file](uint64_t at, char* to, size_t n) { file.ReadAt(at, to, n); }};
  DbfStructure structure;
  // The deletion flags are read when first asked for (problems()), so that
  // a seal can spare reading the whole file.
  const Refusal read = ReadDbfStructure(source, &structure, false);
  if (read) return read;
  std::string header(structure.header_length, '\0');
  file.ReadAt(0, header.data(), header.size());
  Start(structure, std::move(header));
  return read;
}

// Resets everything that depends on the file's contents, for a first load and for a reload alike.
// Unsaved changes are dropped without being written.
void TableImage::Start(const DbfStructure& structure, std::string header) {
  DropWindows();
  layout_ = structure.layout;
  header_length_ = structure.header_length;
  record_length_ = layout_.record_length();
  count_ = structure.record_count;
  structure_ = structure;
  header_ = std::move(header);
  // Windows hold whole records: 65536 bytes with records of 100 give 655 records. A record longer
  // than the window size still gets a window of its own.
  per_window_ = static_cast<uint32_t>(std::max<size_t>(1, g_window_bytes / record_length_));
  // Hashes of the earlier contents would make LoadWindow refuse the new ones as changed by another
  // program.
  seen_.clear();
  dirty_count_ = 0;
  header_dirty_ = end_dirty_ = false;
  hash_valid_ = false;
  defunct_ = false;
  ++generation_;
}

// The first call may read through the whole file, and as each read is a step, ViewChanged can come
// out of it. After AcceptSeal it answers without reading.
const std::vector<std::string>& TableImage::problems() const {
  if (!structure_.flags_checked) {
    const StoredFile& file = file_;
    DbfSource source{file.Size(), [&file](uint64_t at, char* to, size_t n) {
                       SteppedReader::Step();
                       file.ReadAt(at, to, n);
                     }};
    CheckDbfFlags(source, &structure_);
  }
  return structure_.problems;
}

// Asks about the path rather than the open handle, so a file that has since been put in its place
// shows up as different.
TableImage::FileIdentity TableImage::Identity() const {
  struct stat st {};
  if (!file_.is_open() || ::stat(path_.c_str(), &st) != 0) return {};
  auto ns = [](const struct timespec& t) {
    return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
  };
  return FileIdentity{static_cast<uint64_t>(st.st_size), ns(st.st_mtim)};
}

// Takes over a hash sum computed earlier, if the file still has the size and modification time
// noted with it. Refused when there are unsaved changes, known problems, or a sum already computed
// here that disagrees. Once accepted, neither the hash nor the deletion flags need a pass over the
// records.
bool TableImage::AcceptSeal(const FileIdentity& sealed, uint64_t hash_sum) {
  if (defunct_ || has_changes() || !structure_.problems.empty()) return false;
  if (sealed.modified_ns == 0 || !(Identity() == sealed) || sealed.size != file_.Size()) {
    return false;
  }
  if (hash_valid_ && hash_sum_ != hash_sum) return false;
  hash_sum_ = hash_sum;
  hash_valid_ = true;
  structure_.flags_checked = true;
  return true;
}

// ContentHash is called only to make hash_sum_ valid. The plain sum is what AcceptSeal takes back,
// without the layout and count mixed in.
uint64_t TableImage::HashSum() {
  ContentHash();
  return hash_sum_;
}

// Changed windows go too, so a caller must have written them or mean to lose them, and must reset
// dirty_count_ itself. Pointers into records are dead afterwards.
void TableImage::DropWindows() {
  for (auto& w : windows_) {
    if (w) g_cached_bytes -= w->capacity;
  }
  windows_.clear();
  held_.clear();
  hot_window_ = UINT32_MAX;
  hot_data_ = nullptr;
}

// With 300 records to a window and 1000 in the table, window 3 holds 100 and window 4 none. The
// product is taken in 64 bits so that a high window number cannot wrap.
uint32_t TableImage::RecordsIn(uint32_t w) const {
  const uint64_t first = static_cast<uint64_t>(w) * per_window_;
  if (first >= count_) return 0;
  return static_cast<uint32_t>(std::min<uint64_t>(per_window_, count_ - first));
}

// Seeded with the window number, so the same bytes in another window hash differently. The unused
// tail is left out.
uint64_t TableImage::WindowHash(uint32_t w, uint32_t records) const {
  return Hash64(windows_[w]->data.get(), static_cast<size_t>(records) * record_length_, w);
}

// Makes window `w` held and hot and returns its data. Loading a window may evict others, so a
// pointer got earlier for a clean window must not be used after this call.
const char* TableImage::LoadWindow(uint32_t w) const {
  if (w >= windows_.size()) windows_.resize(w + 1);
  std::unique_ptr<Window>& slot = windows_[w];
  if (!slot) {
    SteppedReader::Step();  // before the window is read: it may throw
    auto win = std::make_unique<Window>();
    win->capacity = static_cast<size_t>(per_window_) * record_length_;
    win->data = std::make_unique<char[]>(win->capacity);
    const uint32_t records = RecordsIn(w);
    // Every record of a window not held is in the file: appended records
    // keep their window held until they are written.
    const size_t length = static_cast<size_t>(records) * record_length_;
    // An append may open a window that has no records yet. With 300 to a window and 600 records,
    // record 601 needs window 2 before the count grows, and nothing is read for it.
    if (length > 0) {
      const uint64_t at = header_length_ + static_cast<uint64_t>(w) * win->capacity;
      file_.ReadAt(at, win->data.get(), length);
    }
    // Counted and stored only after the read, so a read that throws leaves held_ and
    // g_cached_bytes as they were.
    g_cached_bytes += win->capacity;
    slot = std::move(win);
    held_.push_back(w);
    if (seen_.size() <= w) seen_.resize(w + 1);
    Seen& seen = seen_[w];
    // Records read before and let go come back as the same bytes, or the
    // table is refused: another program changed the file under this one.
    if (seen.records > 0 &&
        (records < seen.records ||
         Hash64(slot->data.get(), static_cast<size_t>(seen.records) * record_length_, w) !=
             seen.hash)) {
      // Undoes the three steps above, so the refused bytes are not served by a later call.
      g_cached_bytes -= slot->capacity;
      slot.reset();
      held_.pop_back();
      throw KavError(ErrorKind::kDatabase, file_name_, "changed by another program");
    }
    if (records > 0) seen = Seen{WindowHash(w, records), records};
    EvictBeyondBudget(w);
  }
  slot->last_use = ++use_clock_;
  hot_window_ = w;
  hot_data_ = slot->data.get();
  return hot_data_;
}

// Drops this table's least recently used clean windows until they fit the cache limit. Changed
// windows are neither counted nor dropped, since their bytes exist only in memory; MaybeSpill
// bounds those. `keep` stays because the caller is about to use it. The seen_ entry outlives the
// window, so that a second read can be checked against it.
void TableImage::EvictBeyondBudget(uint32_t keep) const {
  size_t clean = 0;
  for (uint32_t w : held_) {
    if (!windows_[w]->dirty()) clean += windows_[w]->capacity;
  }
  while (clean > g_cache_bytes) {
    size_t oldest = held_.size();
    for (size_t i = 0; i < held_.size(); ++i) {
      const Window& win = *windows_[held_[i]];
      if (held_[i] == keep || win.dirty()) continue;
      if (oldest == held_.size() || win.last_use < windows_[held_[oldest]]->last_use) oldest = i;
    }
    // No candidate was found: what remains is `keep` or changed, and the limit is exceeded for
    // now.
    if (oldest == held_.size()) return;
    const uint32_t w = held_[oldest];
    clean -= windows_[w]->capacity;
    g_cached_bytes -= windows_[w]->capacity;
    windows_[w].reset();
    // Filling the gap from the end is cheap but leaves held_ in no order, which is why WriteBack
    // sorts.
    held_[oldest] = held_.back();
    held_.pop_back();
    // Otherwise hot_data_ would point into freed memory.
    if (hot_window_ == w) {
      hot_window_ = UINT32_MAX;
      hot_data_ = nullptr;
    }
  }
}

// Record numbers start at 1: with 300 to a window, record 650 is at index 49 of window 2. A caller
// that changes bytes must call MarkDirty before another window is loaded, or an eviction could
// lose the change.
char* TableImage::MutableRecord(uint32_t recno) {
  const uint32_t w = (recno - 1) / per_window_;
  LoadWindow(w);
  return windows_[w]->data.get() + ((recno - 1) % per_window_) * record_length_;
}

// `from` and `to` are offsets within the record, `to` excluded, and the record's window must be
// held. A window keeps one range, so two distant changes also cover the bytes between them.
void TableImage::MarkDirty(uint32_t recno, size_t from, size_t to) {
  if (to <= from) return;
  const uint32_t w = (recno - 1) / per_window_;
  Window& win = *windows_[w];
  const size_t base = ((recno - 1) % per_window_) * record_length_;
  const uint64_t window_at = header_length_ + static_cast<uint64_t>(w) * win.capacity;
  auto pages = [&](size_t lo, size_t hi) -> size_t {
    if (hi <= lo) return 0;
    // Counts the file pages the range touches. With pages of 4096 bytes, file bytes 4000 to 4099
    // touch pages 0 and 1, so 2.
    return static_cast<size_t>((window_at + hi - 1) / kPageSize - (window_at + lo) / kPageSize + 1);
  };
  const size_t before = pages(win.dirty_lo, win.dirty_hi);
  if (!win.dirty()) {
    win.dirty_lo = base + from;
    win.dirty_hi = base + to;
  } else {
    win.dirty_lo = std::min(win.dirty_lo, base + from);
    win.dirty_hi = std::max(win.dirty_hi, base + to);
  }
  // The range only grows, so the difference is never negative.
  dirty_count_ += pages(win.dirty_lo, win.dirty_hi) - before;
}

// The first change to a table may read all its deletion flags here, through problems().
void TableImage::CheckWritable() const {
  if (defunct_) throw KavError(ErrorKind::kDatabase, file_name_, "the table no longer exists");
  if (!problems().empty()) {
    throw KavError(ErrorKind::kDatabase, file_name_,
                   "damaged (" + problems().front() + "); repair it before changing it");
  }
  if (!file_.writable()) throw KavError(ErrorKind::kDos, file_name_, "file is read-only");
}

// Called after the bytes have changed and before index entries are inserted or erased. The date is
// stamped once, until Reload clears dated_.
void TableImage::Modified() {
  ++generation_;
  for (TableIndex* ix : indexes_) ix->TableChanged();
  if (dated_) return;
  dated_ = true;
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  // tm_year counts from 1900 and tm_mon from 0, so year 124 is stored as it is and March, month 2,
  // as 3.
  header_[dbf::kUpdateDateOffset] = static_cast<char>(tm.tm_year % 256);
  header_[dbf::kUpdateDateOffset + 1] = static_cast<char>(tm.tm_mon + 1);
  header_[dbf::kUpdateDateOffset + 2] = static_cast<char>(tm.tm_mday);
  header_dirty_ = true;
  // A file that came without its end mark gets one.
  if (file_.Size() < header_length_ + static_cast<uint64_t>(count_) * record_length_ + 1) {
    end_dirty_ = true;
  }
}

// Changed windows cannot be evicted, so a long run of changes is written out here once its pages
// pass the limit. Callers do this last, when the indexes have followed the change.
void TableImage::MaybeSpill() {
  if (dirty_count_ * kPageSize > kSpillBytes) WriteBack();
}

uint64_t TableImage::RecordTerm(uint32_t recno) const {
  // Two interleaved multiply lanes over the record's words, seeded with its
  // number so that swapped records change the sum: a third of the cost of
  // Hash64 on records this short, and hashing every record is what opening
  // a table with its indexes costs.
  const unsigned char* p = reinterpret_cast<const unsigned char*>(record(recno));
  const size_t n = record_length_;
  uint64_t a = 0x9E3779B97F4A7C15ull * (recno + 1), b = 0xC2B2AE3D27D4EB4Full ^ recno;
  size_t i = 0;
  // A record of 37 bytes takes two rounds of 16 and leaves 5 for the tail.
  for (; i + 16 <= n; i += 16) {
    uint64_t x, y;
    std::memcpy(&x, p + i, 8);
    std::memcpy(&y, p + i + 8, 8);
    a = (a ^ x) * 0xFF51AFD7ED558CCDull;
    b = (b ^ y) * 0xC4CEB9FE1A85EC53ull;
    a ^= a >> 32;
    b ^= b >> 32;
  }
  // The zeros pad the tail; the length mixed in at the end tells a padded record from one that
  // really ends in zeros.
  uint64_t tail[2] = {0, 0};
  std::memcpy(tail, p + i, n - i);
  a = (a ^ tail[0]) * 0xFF51AFD7ED558CCDull;
  b = (b ^ tail[1]) * 0xC4CEB9FE1A85EC53ull;
  return Mix64(a ^ ((b << 23) | (b >> 41)) ^ n);
}

// A plain sum lets one record change without rereading the rest: terms 5, 7 and 9 give 21, and
// replacing 7 by 4 gives 18. Wrapping at 64 bits does no harm, as subtraction wraps the same way.
// Layout and count are mixed in only on return, so hash_sum_ stays adjustable.
uint64_t TableImage::ContentHash() {
  if (!hash_valid_) {
    uint64_t sum = 0;
    for (uint32_t r = 1; r <= count_; ++r) sum += RecordTerm(r);
    hash_sum_ = sum;
    hash_valid_ = true;
  }
  return Mix64(hash_sum_ + Mix64(LayoutHash(layout_) ^ count_));
}

// Gives one key per attached index, in the order of indexes_, from the record as it stands now.
void TableImage::KeysOf(uint32_t recno, std::vector<std::string>* keys) const {
  keys->resize(indexes_.size());
  for (size_t i = 0; i < indexes_.size(); ++i) {
    const KeyExpr& k = indexes_[i]->key();
    (*keys)[i].resize(static_cast<size_t>(k.width()));
    k.Evaluate(record(recno), recno, file_name_, (*keys)[i].data());
  }
}

// A space in the first byte marks the record as not deleted.
uint32_t TableImage::AppendBlank() {
  std::string blank(record_length_, ' ');
  AppendRecords(blank.data(), 1);
  return count_;
}

void TableImage::AppendRecords(const char* records, uint32_t n) {
  CheckWritable();
  if (n == 0) return;
  // Checked for the whole batch, end mark included, so a batch that does not fit adds nothing.
  if (static_cast<uint64_t>(count_) + n > UINT32_MAX ||
      header_length_ + (static_cast<uint64_t>(count_) + n) * record_length_ + 1 > kMaxFileSize) {
    throw KavError(ErrorKind::kDatabase, file_name_, "table is full (a table holds at most 2 GiB)");
  }
  // Keys first, on the new records alone: a record whose key cannot be
  // computed is refused before anything changes.
  std::vector<std::string> keys(indexes_.size() * n);
  if (!indexes_.empty()) {
    for (uint32_t i = 0; i < n; ++i) {
      for (size_t x = 0; x < indexes_.size(); ++x) {
        const KeyExpr& k = indexes_[x]->key();
        // Keys lie record by record: with 3 indexes, the key of the third record (i = 2) for index
        // 1 is at 2 * 3 + 1 = 7.
        std::string& key = keys[i * indexes_.size() + x];
        key.resize(static_cast<size_t>(k.width()));
        k.Evaluate(records + static_cast<size_t>(i) * record_length_, count_ + i + 1, file_name_,
                   key.data());
      }
    }
  }
  const uint32_t first = count_ + 1;
  for (uint32_t i = 0; i < n; ++i) {
    // The window is made held before the count grows, so that a window
    // read from the file reads only records that are there.
    char* dest = MutableRecord(count_ + 1);
    std::memcpy(dest, records + static_cast<size_t>(i) * record_length_, record_length_);
    ++count_;
    // Marked at once, because loading the next window may evict clean ones and this record is not
    // in the file yet.
    MarkDirty(count_, 0, record_length_);
  }
  PutRecordCount(header_.data(), count_);
  header_dirty_ = true;
  end_dirty_ = true;
  Modified();
  // Without a valid sum nothing is added; the next ContentHash sums every record anyway.
  if (hash_valid_) {
    for (uint32_t r = first; r <= count_; ++r) hash_sum_ += RecordTerm(r);
  }
  for (uint32_t i = 0; i < n; ++i) {
    for (size_t x = 0; x < indexes_.size(); ++x) {
      indexes_[x]->Insert(keys[i * indexes_.size() + x].data(), first + i);
    }
  }
  MaybeSpill();
}

// `bytes` must hold the field's full width. Writing the value already there changes nothing, not
// even the generation or the date.
void TableImage::WriteField(uint32_t recno, int field, const char* bytes) {
  CheckWritable();
  if (recno < 1 || recno > count_ || field < 0 || field >= static_cast<int>(layout_.size())) {
    throw KavError(ErrorKind::kDatabase, file_name_, "no such record or field");
  }
  const size_t width = static_cast<size_t>(layout_.field(field).width);
  const size_t offset = layout_.offset(field);
  char* rec = MutableRecord(recno);
  if (std::memcmp(rec + offset, bytes, width) == 0) return;

  std::vector<TableIndex*> touched;
  // Only indexes whose key uses the field can need a new entry.
  for (TableIndex* ix : indexes_) {
    if (ix->key().UsesField(field)) touched.push_back(ix);
  }
  std::vector<std::string> before(touched.size()), after(touched.size());
  // The new keys are computed on a copy, so a key that cannot be computed
  // leaves the record as it was.
  if (!touched.empty()) {
    std::string copy(rec, record_length_);
    for (size_t i = 0; i < touched.size(); ++i) {
      before[i].resize(static_cast<size_t>(touched[i]->key().width()));
      touched[i]->key().Evaluate(copy.data(), recno, file_name_, before[i].data());
    }
    std::memcpy(copy.data() + offset, bytes, width);
    for (size_t i = 0; i < touched.size(); ++i) {
      after[i].resize(before[i].size());
      touched[i]->key().Evaluate(copy.data(), recno, file_name_, after[i].data());
    }
  }
  // The old term must be taken off while the record still has its old bytes.
  if (hash_valid_) hash_sum_ -= RecordTerm(recno);
  // Fetched again, since a pointer into a window is good only while that window stays held.
  rec = MutableRecord(recno);
  std::memcpy(rec + offset, bytes, width);
  MarkDirty(recno, offset, offset + width);
  if (hash_valid_) hash_sum_ += RecordTerm(recno);
  Modified();
  for (size_t i = 0; i < touched.size(); ++i) {
    // An unchanged key keeps its entry, because the record number is the same.
    if (before[i] != after[i]) {
      touched[i]->Erase(before[i].data(), recno);
      touched[i]->Insert(after[i].data(), recno);
    }
  }
  MaybeSpill();
}

// The flag is the record's first byte. No index entry moves: a deleted record keeps its place
// until Pack.
void TableImage::SetFlag(uint32_t recno, char flag) {
  CheckWritable();
  if (recno < 1 || recno > count_) {
    throw KavError(ErrorKind::kDatabase, file_name_, "no such record");
  }
  char* rec = MutableRecord(recno);
  if (*rec == flag) return;
  if (hash_valid_) hash_sum_ -= RecordTerm(recno);
  rec = MutableRecord(recno);
  *rec = flag;
  MarkDirty(recno, 0, 1);
  if (hash_valid_) hash_sum_ += RecordTerm(recno);
  Modified();
  MaybeSpill();
}

// Puts a complete new file in place, with a header of the same length. count_ still has the old
// value on return, so the caller must set it before any record is read, and then rebuild the
// indexes.
void TableImage::Replace(std::string bytes) {
  ReplaceFile(path_, bytes);
  file_ = StoredFile::Open(path_);
  DropWindows();
  seen_.clear();
  header_ = bytes.substr(0, header_length_);
  dirty_count_ = 0;
  header_dirty_ = end_dirty_ = false;
  dated_ = true;
  hash_valid_ = false;
  ++generation_;
}

// Copies the kept records in order and so renumbers them: with record 2 of 3 deleted, record 3
// becomes 2. Index entries hold record numbers, hence the full rebuild. The packed file is built
// in memory before the old one is replaced.
void TableImage::Pack() {
  CheckWritable();
  std::string packed = header_;
  uint32_t kept = 0;
  for (uint32_t r = 1; r <= count_; ++r) {
    const char* rec = record(r);
    if (*rec == dbf::kDeletedFlag) continue;
    packed.append(rec, record_length_);
    ++kept;
  }
  packed += static_cast<char>(dbf::kEndOfFile);
  PutRecordCount(packed.data(), kept);
  Replace(std::move(packed));
  // Set before the rebuild, which goes by the table's new count.
  count_ = kept;
  for (TableIndex* ix : indexes_) ix->Rebuild();
}

// Keeps the header, and with it the fields, but no records.
void TableImage::Zap() {
  CheckWritable();
  std::string empty = header_;
  empty += static_cast<char>(dbf::kEndOfFile);
  PutRecordCount(empty.data(), 0);
  Replace(std::move(empty));
  count_ = 0;
  for (TableIndex* ix : indexes_) ix->Rebuild();
}

// The image does not own the index, which must be detached before it is destroyed.
void TableImage::Attach(TableIndex* index) { indexes_.push_back(index); }

void TableImage::Detach(TableIndex* index) {
  indexes_.erase(std::remove(indexes_.begin(), indexes_.end(), index), indexes_.end());
}

void TableImage::WriteBack() {
  // An image nobody changed is never written, not even to drop padding.
  if (defunct_ || (dirty_count_ == 0 && !header_dirty_ && !end_dirty_)) return;
  // An image cut off from its file (replaced or erased meanwhile) keeps its
  // records for its handles but writes nothing.
  if (FindCachedFile(path_, 0) != this) return;
  std::vector<uint32_t> dirty;
  for (uint32_t w : held_) {
    if (windows_[w]->dirty()) dirty.push_back(w);
  }
  std::sort(dirty.begin(), dirty.end());
  std::vector<StoredFile::Run> runs;
  for (uint32_t w : dirty) {
    const Window& win = *windows_[w];
    const uint64_t at = header_length_ + static_cast<uint64_t>(w) * win.capacity;
    // The runs point straight into the windows, so no window may be dropped until the write is
    // done.
    runs.push_back({at + win.dirty_lo, win.data.get() + win.dirty_lo, win.dirty_hi - win.dirty_lo});
  }
  static const char kEnd = static_cast<char>(dbf::kEndOfFile);
  const uint64_t end = header_length_ + static_cast<uint64_t>(count_) * record_length_;
  if (end_dirty_) runs.push_back({end, &kEnd, 1});
  // The header (with the record count) goes last, so a failure part-way
  // leaves records the header does not count yet rather than a count that
  // promises records not written.
  if (header_dirty_) runs.push_back({0, header_.data(), header_.size()});
  file_.Write(runs);
  // Cuts whatever follows the end mark. A header of 97 bytes and 3 records of 20 put the mark at
  // 157, so the file ends at 158 bytes.
  if (file_.Size() > end + 1) file_.Truncate(end + 1);
  // Marks are cleared only once the write has returned; if it throws, everything stays marked for
  // another attempt.
  for (uint32_t w : dirty) {
    Window& win = *windows_[w];
    win.dirty_lo = win.dirty_hi = 0;
    if (seen_.size() <= w) seen_.resize(w + 1);
    const uint32_t records = RecordsIn(w);
    // The bytes just written are what a later read of this window must find.
    seen_[w] = Seen{WindowHash(w, records), records};
  }
  dirty_count_ = 0;
  header_dirty_ = end_dirty_ = false;
  // The windows just written are clean now and count towards the limit.
  EvictBeyondBudget(hot_window_);
}

// Asks for the disk sync even when WriteBack had nothing to write, as earlier writes may not have
// reached the disk yet.
void TableImage::Sync() {
  WriteBack();
  if (FindCachedFile(path_, 0) == this && !defunct_) file_.Sync();
}

// Takes the file as it is now and drops unsaved changes. If the file is gone, too large or
// refused, the image becomes defunct with no records, so existing handles see an empty table and
// CheckWritable turns changes away. A later successful reload revives it, as Start clears
// defunct_.
void TableImage::Reload() {
  DropWindows();
  dirty_count_ = 0;
  header_dirty_ = end_dirty_ = false;
  dated_ = false;
  if (!FileExists(path_)) {
    defunct_ = true;
    count_ = 0;
    ++generation_;
    return;
  }
  file_ = StoredFile::Open(path_);
  bool read = false;
  try {
    // LoadFromFile returns a refusal, which tests true when the load failed, hence the negation.
    read = file_.Size() <= kMaxFileSize && !LoadFromFile();
  } catch (const KavError&) {
    read = false;
  }
  if (!read) {
    defunct_ = true;
    count_ = 0;
    ++generation_;
  }
}

}  // namespace kav
