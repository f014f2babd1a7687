#include "platform/storage/table_image.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <ctime>

#include "platform/storage/dbf_format.h"
#include "platform/values/error.h"
#include "platform/values/hash64.h"
#include "platform/storage/index_file.h"
#include "platform/storage/transaction.h"

namespace kav {

namespace fs = std::filesystem;

namespace {

bool FileExists(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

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

}  // namespace

std::shared_ptr<TableImage> TableImage::Open(const fs::path& path) {
  if (auto* cached = dynamic_cast<TableImage*>(FindCachedFile(path, 0))) {
    if (!cached->defunct_) {
      if (std::shared_ptr<TableImage> live = cached->weak_from_this().lock()) return live;
    }
    UnregisterCachedFile(cached);
    cached->registered_ = false;
  }
  const std::string name = path.filename().string();
  if (!FileExists(path)) throw KavError(ErrorKind::kDatabase, name, "table does not exist");
  StoredFile file = StoredFile::Open(path);
  std::string bytes = file.ReadAll(kMaxFileSize);
  DbfStructure structure;
  const Refusal read = ReadDbfStructure(bytes, &structure);
  if (read) throw KavError(ErrorKind::kDatabase, name, read.message);
  std::shared_ptr<TableImage> image(new TableImage());
  image->path_ = path;
  image->file_name_ = name;
  image->file_ = std::move(file);
  image->Load(std::move(bytes), structure);
  RegisterCachedFile(image.get());
  image->registered_ = true;
  return image;
}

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
  image->Load(std::move(bytes), structure);
  image->dated_ = true;
  RegisterCachedFile(image.get());
  image->registered_ = true;
  return image;
}

TableImage::~TableImage() {
  if (registered_) {
    try {
      // The last handle's changes go as one journaled change, as at the
      // flush before a wait for a key, so a power cut cannot tear them.
      if (has_pending()) Transaction::CommitPendingChanges(path_.parent_path());
      WriteBack();
    } catch (const KavError& e) {
      DeferError(e);
    }
    UnregisterCachedFile(this);
  }
}

void TableImage::Load(std::string bytes, const DbfStructure& structure) {
  layout_ = structure.layout;
  header_length_ = structure.header_length;
  record_length_ = layout_.record_length();
  count_ = structure.record_count;
  problems_ = structure.problems;
  bytes_ = std::move(bytes);
  if (problems_.empty()) {
    // What lies past the counted records (an end mark, padding) is not
    // kept; the end mark is written with the next change.
    bytes_.resize(header_length_ + static_cast<size_t>(count_) * record_length_);
    bytes_ += static_cast<char>(dbf::kEndOfFile);
  }
  dirty_pages_.assign(bytes_.size() / kPageSize + 1, false);
  dirty_count_ = 0;
  dirty_lo_ = dirty_hi_ = 0;
  hash_valid_ = false;
  defunct_ = false;
  ++generation_;
}

void TableImage::CheckWritable() const {
  if (defunct_) throw KavError(ErrorKind::kDatabase, file_name_, "the table no longer exists");
  if (!problems_.empty()) {
    throw KavError(ErrorKind::kDatabase, file_name_,
                   "damaged (" + problems_.front() + "); repair it before changing it");
  }
  if (!file_.writable()) throw KavError(ErrorKind::kDos, file_name_, "file is read-only");
}

void TableImage::MarkDirty(size_t from, size_t to) {
  if (to <= from) return;
  size_t first = from / kPageSize, last = (to - 1) / kPageSize;
  if (dirty_pages_.size() <= last) dirty_pages_.resize(std::max(last + 1, dirty_pages_.size() * 2));
  if (dirty_count_ == 0) {
    dirty_lo_ = first;
    dirty_hi_ = last;
  } else {
    dirty_lo_ = std::min(dirty_lo_, first);
    dirty_hi_ = std::max(dirty_hi_, last);
  }
  for (size_t p = first; p <= last; ++p) {
    if (!dirty_pages_[p]) {
      dirty_pages_[p] = true;
      ++dirty_count_;
    }
  }
}

void TableImage::Modified() {
  ++generation_;
  for (IndexImage* ix : indexes_) ix->TableChanged();
  if (dated_) return;
  dated_ = true;
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  bytes_[dbf::kUpdateDateOffset] = static_cast<char>(tm.tm_year % 256);
  bytes_[dbf::kUpdateDateOffset + 1] = static_cast<char>(tm.tm_mon + 1);
  bytes_[dbf::kUpdateDateOffset + 2] = static_cast<char>(tm.tm_mday);
  MarkDirty(dbf::kUpdateDateOffset, dbf::kUpdateDateOffset + 3);
  // A file that came without its end mark gets one.
  if (file_.Size() < bytes_.size()) MarkDirty(bytes_.size() - 1, bytes_.size());
}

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
  for (; i + 16 <= n; i += 16) {
    uint64_t x, y;
    std::memcpy(&x, p + i, 8);
    std::memcpy(&y, p + i + 8, 8);
    a = (a ^ x) * 0xFF51AFD7ED558CCDull;
    b = (b ^ y) * 0xC4CEB9FE1A85EC53ull;
    a ^= a >> 32;
    b ^= b >> 32;
  }
  uint64_t tail[2] = {0, 0};
  std::memcpy(tail, p + i, n - i);
  a = (a ^ tail[0]) * 0xFF51AFD7ED558CCDull;
  b = (b ^ tail[1]) * 0xC4CEB9FE1A85EC53ull;
  return Mix64(a ^ ((b << 23) | (b >> 41)) ^ n);
}

uint64_t TableImage::ContentHash() {
  if (!hash_valid_) {
    uint64_t sum = 0;
    for (uint32_t r = 1; r <= count_; ++r) sum += RecordTerm(r);
    hash_sum_ = sum;
    hash_valid_ = true;
  }
  return Mix64(hash_sum_ + Mix64(LayoutHash(layout_) ^ count_));
}

void TableImage::KeysOf(uint32_t recno, std::vector<std::string>* keys) const {
  keys->resize(indexes_.size());
  for (size_t i = 0; i < indexes_.size(); ++i) {
    const KeyExpr& k = indexes_[i]->key();
    (*keys)[i].resize(static_cast<size_t>(k.width()));
    k.Evaluate(record(recno), recno, file_name_, (*keys)[i].data());
  }
}

uint32_t TableImage::AppendBlank() {
  if (!indexes_.empty()) {
    std::string blank(record_length_, ' ');
    AppendRecords(blank.data(), 1);
    return count_;
  }
  // The common case of a table appended without indexes, without a copy.
  CheckWritable();
  if (count_ == UINT32_MAX || bytes_.size() + record_length_ > kMaxFileSize) {
    throw KavError(ErrorKind::kDatabase, file_name_, "table is full");
  }
  const size_t at = header_length_ + static_cast<size_t>(count_) * record_length_;
  bytes_.resize(at + record_length_ + 1, ' ');
  std::memset(bytes_.data() + at, ' ', record_length_);
  bytes_[at + record_length_] = static_cast<char>(dbf::kEndOfFile);
  ++count_;
  PutRecordCount(bytes_.data(), count_);
  MarkDirty(dbf::kRecordCountOffset, dbf::kRecordCountOffset + 4);
  MarkDirty(at, bytes_.size());
  Modified();
  if (hash_valid_) hash_sum_ += RecordTerm(count_);
  MaybeSpill();
  return count_;
}

void TableImage::AppendRecords(const char* records, uint32_t n) {
  CheckWritable();
  if (n == 0) return;
  if (static_cast<uint64_t>(count_) + n > UINT32_MAX ||
      bytes_.size() + static_cast<uint64_t>(n) * record_length_ > kMaxFileSize) {
    throw KavError(ErrorKind::kDatabase, file_name_, "table is full");
  }
  // Keys first, on the new records alone: a record whose key cannot be
  // computed is refused before anything changes.
  std::vector<std::string> keys(indexes_.size() * n);
  if (!indexes_.empty()) {
    for (uint32_t i = 0; i < n; ++i) {
      for (size_t x = 0; x < indexes_.size(); ++x) {
        const KeyExpr& k = indexes_[x]->key();
        std::string& key = keys[i * indexes_.size() + x];
        key.resize(static_cast<size_t>(k.width()));
        k.Evaluate(records + static_cast<size_t>(i) * record_length_, count_ + i + 1, file_name_,
                   key.data());
      }
    }
  }
  const size_t at = header_length_ + static_cast<size_t>(count_) * record_length_;
  const size_t length = static_cast<size_t>(n) * record_length_;
  bytes_.resize(at + length + 1);
  std::memcpy(bytes_.data() + at, records, length);
  bytes_[at + length] = static_cast<char>(dbf::kEndOfFile);
  const uint32_t first = count_ + 1;
  count_ += n;
  PutRecordCount(bytes_.data(), count_);
  MarkDirty(dbf::kRecordCountOffset, dbf::kRecordCountOffset + 4);
  MarkDirty(at, bytes_.size());
  Modified();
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

void TableImage::WriteField(uint32_t recno, int field, const char* bytes) {
  CheckWritable();
  if (recno < 1 || recno > count_ || field < 0 || field >= static_cast<int>(layout_.size())) {
    throw KavError(ErrorKind::kDatabase, file_name_, "no such record or field");
  }
  const size_t width = static_cast<size_t>(layout_.field(field).width);
  char* dest =
      bytes_.data() + header_length_ + (recno - 1) * record_length_ + layout_.offset(field);
  if (std::memcmp(dest, bytes, width) == 0) return;
  const size_t at = static_cast<size_t>(dest - bytes_.data());
  if (indexes_.empty()) {
    if (hash_valid_) hash_sum_ -= RecordTerm(recno);
    std::memcpy(dest, bytes, width);
    if (hash_valid_) hash_sum_ += RecordTerm(recno);
    MarkDirty(at, at + width);
    Modified();
    MaybeSpill();
    return;
  }

  std::vector<IndexImage*> touched;
  for (IndexImage* ix : indexes_) {
    if (ix->key().UsesField(field)) touched.push_back(ix);
  }
  std::vector<std::string> before(touched.size()), after(touched.size());
  for (size_t i = 0; i < touched.size(); ++i) {
    before[i].resize(static_cast<size_t>(touched[i]->key().width()));
    touched[i]->key().Evaluate(record(recno), recno, file_name_, before[i].data());
  }
  // The new keys are computed on a copy, so a key that cannot be computed
  // leaves the record as it was.
  if (!touched.empty()) {
    std::string copy(record(recno), record_length_);
    std::memcpy(copy.data() + layout_.offset(field), bytes, width);
    for (size_t i = 0; i < touched.size(); ++i) {
      after[i].resize(before[i].size());
      touched[i]->key().Evaluate(copy.data(), recno, file_name_, after[i].data());
    }
  }
  if (hash_valid_) hash_sum_ -= RecordTerm(recno);
  std::memcpy(dest, bytes, width);
  if (hash_valid_) hash_sum_ += RecordTerm(recno);
  MarkDirty(at, at + width);
  Modified();
  for (size_t i = 0; i < touched.size(); ++i) {
    if (before[i] != after[i]) {
      touched[i]->Erase(before[i].data(), recno);
      touched[i]->Insert(after[i].data(), recno);
    }
  }
  MaybeSpill();
}

void TableImage::SetFlag(uint32_t recno, char flag) {
  CheckWritable();
  if (recno < 1 || recno > count_) {
    throw KavError(ErrorKind::kDatabase, file_name_, "no such record");
  }
  char* dest = bytes_.data() + header_length_ + (recno - 1) * record_length_;
  if (*dest == flag) return;
  if (hash_valid_) hash_sum_ -= RecordTerm(recno);
  *dest = flag;
  if (hash_valid_) hash_sum_ += RecordTerm(recno);
  const size_t at = static_cast<size_t>(dest - bytes_.data());
  MarkDirty(at, at + 1);
  Modified();
  MaybeSpill();
}

void TableImage::Replace(std::string bytes) {
  ReplaceFile(path_, bytes);
  file_ = StoredFile::Open(path_);
  bytes_ = std::move(bytes);
  dirty_pages_.assign(bytes_.size() / kPageSize + 1, false);
  dirty_count_ = 0;
  dated_ = true;
  hash_valid_ = false;
  ++generation_;
}

void TableImage::Pack() {
  CheckWritable();
  std::string packed(bytes_.data(), header_length_);
  packed.reserve(bytes_.size());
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
  count_ = kept;
  for (IndexImage* ix : indexes_) ix->Rebuild();
}

void TableImage::Zap() {
  CheckWritable();
  std::string empty(bytes_.data(), header_length_);
  empty += static_cast<char>(dbf::kEndOfFile);
  PutRecordCount(empty.data(), 0);
  Replace(std::move(empty));
  count_ = 0;
  for (IndexImage* ix : indexes_) ix->Rebuild();
}

void TableImage::Attach(IndexImage* index) { indexes_.push_back(index); }

void TableImage::Detach(IndexImage* index) {
  indexes_.erase(std::remove(indexes_.begin(), indexes_.end(), index), indexes_.end());
}

void TableImage::WriteBack() {
  // An image nobody changed is never written, not even to drop padding.
  if (defunct_ || dirty_count_ == 0) return;
  // An image cut off from its file (replaced or erased meanwhile) keeps its
  // records for its handles but writes nothing.
  if (FindCachedFile(path_, 0) != this) return;
  std::vector<StoredFile::Run> runs;
  bool header_dirty = false;
  {
    const size_t hi = std::min(dirty_hi_, dirty_pages_.size() - 1);
    for (size_t p = dirty_lo_; p <= hi;) {
      if (!dirty_pages_[p]) {
        ++p;
        continue;
      }
      if (p == 0) {
        header_dirty = true;
        ++p;
        continue;
      }
      size_t q = p;
      while (q <= hi && dirty_pages_[q]) ++q;
      size_t from = p * kPageSize, to = std::min(q * kPageSize, bytes_.size());
      if (from < to) runs.push_back({from, bytes_.data() + from, to - from});
      p = q;
    }
    // The header (with the record count) goes last, so a failure part-way
    // leaves records the header does not count yet rather than a count that
    // promises records not written.
    if (header_dirty) {
      runs.push_back({0, bytes_.data(), std::min(kPageSize, bytes_.size())});
    }
  }
  file_.Write(runs);
  if (file_.Size() > bytes_.size()) file_.Truncate(bytes_.size());
  std::fill(dirty_pages_.begin() + static_cast<long>(dirty_lo_),
            dirty_pages_.begin() + static_cast<long>(std::min(dirty_hi_ + 1, dirty_pages_.size())),
            false);
  dirty_count_ = 0;
}

void TableImage::Sync() {
  WriteBack();
  if (FindCachedFile(path_, 0) == this && !defunct_) file_.Sync();
}

void TableImage::Reload() {
  dirty_count_ = 0;
  std::fill(dirty_pages_.begin(), dirty_pages_.end(), false);
  dated_ = false;
  if (!FileExists(path_)) {
    defunct_ = true;
    count_ = 0;
    ++generation_;
    return;
  }
  StoredFile file = StoredFile::Open(path_);
  std::string bytes = file.ReadAll(kMaxFileSize);
  DbfStructure structure;
  if ((ReadDbfStructure(bytes, &structure))) {
    defunct_ = true;
    count_ = 0;
    ++generation_;
    return;
  }
  file_ = std::move(file);
  Load(std::move(bytes), structure);
}

}  // namespace kav
