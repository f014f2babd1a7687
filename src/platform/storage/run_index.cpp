#include "platform/storage/run_index.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "platform/storage/paths.h"
#include "platform/storage/table_image.h"
#include "platform/storage/transaction.h"
#include "platform/values/error.h"
#include "platform/values/hash64.h"
#include "platform/values/little_endian.h"

namespace kav {

namespace fs = std::filesystem;

namespace {

// The file format (docs/index_format.md, "Run indexes").
constexpr char kMagic[8] = {'K', 'A', 'V', 'R', 'U', 'N', '0', '1'};
constexpr uint32_t kVersion = 1;
constexpr size_t kMaxKeyText = 1024;
constexpr uint64_t kMaxRunFile = uint64_t{1} << 30;
constexpr size_t kRunBytes = 8 + 4 + 4;
// After the header: record count, record length, fingerprint, the seal
// (size and modification time of the table's file, record sum), runs.
constexpr size_t kBodyFixed = 4 + 4 + 8 + 3 * 8 + 4;
// Where the seal's file identity lies in the body, and its length: the one
// part of the file that names a time of the file system, and so the one part
// the body checksum leaves out (a damaged identity only fails to
// match, which costs a reading of the table, never a wrong answer).
constexpr size_t kIdentityAt = 16;
constexpr size_t kIdentityBytes = 2 * 8;

// The body checksum: every byte from `body_at` to `end` but the identity.
uint64_t BodyChecksum(std::string_view b, size_t body_at, size_t end) {
  const size_t cut = body_at + kIdentityAt;
  const uint64_t before = Hash64(b.data() + body_at, kIdentityAt, 1);
  return Hash64(b.data() + cut + kIdentityBytes, end - cut - kIdentityBytes, before);
}

LiveIndexes<RunIndex>& Live() {
  static LiveIndexes<RunIndex> live;
  return live;
}

// The open run index of `path` that still owns its file, if any; any other
// owner of the file (an entry index of it) is cut off from it.
std::shared_ptr<RunIndex> LiveRunIndex(const fs::path& path) {
  if (std::shared_ptr<RunIndex> ix = Live().Of(path)) return ix;
  if (CachedFile* owner = FindCachedFile(path, 1)) UnregisterCachedFile(owner);
  return nullptr;
}

KeyExpr CompileRunKey(std::string_view key_text, const TableImage& table, const std::string& name) {
  KeyExpr key = KeyExpr::Compile(key_text, table.layout(), name);
  if (key.kind() != KeyKind::kNumeric || static_cast<size_t>(key.width()) != 8) {
    throw KavError(ErrorKind::kIndex, name, "a run index needs a numeric key");
  }
  return key;
}

}  // namespace

RunIndex::RunIndex(const fs::path& path, std::shared_ptr<TableImage> table, KeyExpr key)
    : path_(path),
      file_name_(path.filename().string()),
      table_(std::move(table)),
      key_(std::move(key)) {
  table_->Attach(this);
  RegisterCachedFile(this);
}

RunIndex::~RunIndex() {
  try {
    if (has_pending()) Transaction::CommitPendingChanges(path_.parent_path());
    WriteBack();
  } catch (const KavError& e) {
    DeferError(e);
  }
  UnregisterCachedFile(this);
  table_->Detach(this);
}

std::shared_ptr<RunIndex> RunIndex::Open(const fs::path& path, std::shared_ptr<TableImage> table,
                                         std::string_view key_text) {
  if (std::shared_ptr<RunIndex> shared = LiveRunIndex(path)) {
    if (shared->table_ == table) return shared;
    UnregisterCachedFile(shared.get());  // it stays with its own table's handles
  }
  const std::string name = path.filename().string();
  KeyExpr key = CompileRunKey(key_text, *table, name);
  std::string bytes;
  if (FileExists(path)) {
    StoredFile file = StoredFile::Open(path);
    if (file.Size() <= kMaxRunFile) bytes = file.ReadAll(kMaxRunFile);
  }
  std::shared_ptr<RunIndex> ix(new RunIndex(path, table, std::move(key)));
  Live().Add(ix);
  if (!ix->LoadIfMatching(bytes)) {
    ix->Rebuild();
    ix->rebuilt_at_open_ = true;
    if (!table->problems().empty()) {
      ix->dirty_ = false;  // as for an entry index: the file waits for the repair
    } else {
      try {
        ix->WriteBack();
      } catch (const KavError&) {
        ix->dirty_ = false;  // cannot be written (read-only directory): correct in memory
      }
    }
  } else if (!ix->sealed_ && !table->has_changes() && table->problems().empty()) {
    // Sound, but the seal names the file as it was before something wrote
    // it again with the same records (a restore, a repair that found
    // nothing): sealed again, so that the next open need not read it whole.
    try {
      ix->dirty_ = true;
      ix->WriteBack();
    } catch (const KavError&) {
      ix->dirty_ = false;
    }
  }
  return ix;
}

std::shared_ptr<RunIndex> RunIndex::Build(const fs::path& path, std::shared_ptr<TableImage> table,
                                          std::string_view key_text) {
  const std::string name = path.filename().string();
  KeyExpr key = CompileRunKey(key_text, *table, name);
  std::shared_ptr<RunIndex> ix = LiveRunIndex(path);
  if (ix && ix->table_ == table) {
    ix->key_ = std::move(key);
    ix->Rebuild();
  } else {
    if (ix) UnregisterCachedFile(ix.get());
    ix.reset(new RunIndex(path, table, std::move(key)));
    Live().Add(ix);
    ix->Rebuild();
  }
  ix->WriteBack();
  return ix;
}

void RunIndex::Changed() {
  ++generation_;
  dirty_ = true;
}

bool RunIndex::First(IndexPos* pos) const {
  if (runs_.empty()) return false;
  *pos = {0, 0};
  return true;
}

bool RunIndex::Last(IndexPos* pos) const {
  if (runs_.empty()) return false;
  *pos = {runs_.size() - 1, runs_.back().count - 1};
  return true;
}

bool RunIndex::Next(IndexPos* pos) const {
  return StepNext(pos, runs_.size(), [this](size_t b) { return size_t{runs_[b].count}; });
}

bool RunIndex::Prev(IndexPos* pos) const {
  return StepPrev(pos, runs_.size(), [this](size_t b) { return size_t{runs_[b].count}; });
}

uint32_t RunIndex::RecNo(const IndexPos& pos) const {
  return runs_[pos.block].first + static_cast<uint32_t>(pos.slot);
}

std::string_view RunIndex::Key(const IndexPos& pos) const {
  return std::string_view(runs_[pos.block].key, kKeyWidth);
}

bool RunIndex::LowerBound(std::string_view prefix, IndexPos* pos) const {
  const size_t n = std::min(prefix.size(), kKeyWidth);
  auto it = std::partition_point(runs_.begin(), runs_.end(), [&](const Run& r) {
    const int c = std::memcmp(r.key, prefix.data(), n);
    return c < 0 || (c == 0 && prefix.size() > kKeyWidth);
  });
  if (it == runs_.end()) return false;
  *pos = {static_cast<size_t>(it - runs_.begin()), 0};
  return true;
}

size_t RunIndex::LowerRun(const char* key, uint32_t recno) const {
  auto it = std::partition_point(runs_.begin(), runs_.end(), [&](const Run& r) {
    const int c = std::memcmp(r.key, key, kKeyWidth);
    return c < 0 || (c == 0 && r.first + r.count <= recno);
  });
  return static_cast<size_t>(it - runs_.begin());
}

bool RunIndex::Find(const char* key, uint32_t recno, IndexPos* pos) const {
  const size_t at = LowerRun(key, recno);
  if (at == runs_.size()) return false;
  const Run& r = runs_[at];
  if (std::memcmp(r.key, key, kKeyWidth) != 0 || recno < r.first) return false;
  *pos = {at, recno - r.first};
  return true;
}

void RunIndex::Insert(const char* key, uint32_t recno) {
  const size_t at = LowerRun(key, recno);
  auto same = [&](size_t i) { return std::memcmp(runs_[i].key, key, kKeyWidth) == 0; };
  const bool joins_before =
      at > 0 && same(at - 1) && runs_[at - 1].first + runs_[at - 1].count == recno;
  const bool joins_after = at < runs_.size() && same(at) && runs_[at].first == recno + 1;
  if (joins_before && joins_after) {
    runs_[at - 1].count += 1 + runs_[at].count;
    runs_.erase(runs_.begin() + static_cast<long>(at));
  } else if (joins_before) {
    ++runs_[at - 1].count;
  } else if (joins_after) {
    --runs_[at].first;
    ++runs_[at].count;
  } else {
    Run r{};
    std::memcpy(r.key, key, kKeyWidth);
    r.first = recno;
    r.count = 1;
    runs_.insert(runs_.begin() + static_cast<long>(at), r);
  }
  ++size_;
  Changed();
}

void RunIndex::Erase(const char* key, uint32_t recno) {
  IndexPos pos;
  if (!Find(key, recno, &pos)) {
    Rebuild();  // out of step (cannot happen while every change passes here): start again
    return;
  }
  Run& r = runs_[pos.block];
  if (r.count == 1) {
    runs_.erase(runs_.begin() + static_cast<long>(pos.block));
  } else if (recno == r.first) {
    ++r.first;
    --r.count;
  } else if (recno == r.first + r.count - 1) {
    --r.count;
  } else {
    Run after = r;
    after.first = recno + 1;
    after.count = r.first + r.count - recno - 1;
    r.count = recno - r.first;
    runs_.insert(runs_.begin() + static_cast<long>(pos.block) + 1, after);
  }
  --size_;
  Changed();
}

void RunIndex::Rebuild() {
  // One pass in record order, a window of the table at a time; the runs are
  // then put in key order (runs of one key are already in record order).
  runs_.clear();
  const uint32_t n = table_->count();
  char key[kKeyWidth];
  for (uint32_t r = 1; r <= n; ++r) {
    key_.Evaluate(table_->record(r), r, table_->file_name(), key);
    if (!runs_.empty() && std::memcmp(runs_.back().key, key, kKeyWidth) == 0) {
      ++runs_.back().count;
      continue;
    }
    Run run{};
    std::memcpy(run.key, key, kKeyWidth);
    run.first = r;
    run.count = 1;
    runs_.push_back(run);
  }
  std::stable_sort(runs_.begin(), runs_.end(), [](const Run& a, const Run& b) {
    return std::memcmp(a.key, b.key, kKeyWidth) < 0;
  });
  size_ = n;
  Changed();
}

std::string RunIndex::Serialize() {
  std::string out(kMagic, 8);
  PutU32(out, kVersion);
  PutU32(out, static_cast<uint32_t>(key_.text().size()));
  out += key_.text();
  out += static_cast<char>(key_.kind());
  PutU16(out, static_cast<uint16_t>(key_.width()));
  PutU64(out, Hash64(out.data(), out.size(), 0));
  const size_t body_at = out.size();
  out.reserve(body_at + kBodyFixed + runs_.size() * kRunBytes + 8);
  PutU32(out, table_->count());
  PutU32(out, static_cast<uint32_t>(table_->layout().record_length()));
  PutU64(out, table_->ContentHash());
  // The seal: only for a sound table whose file holds what the image does.
  TableImage::FileIdentity id;
  if (table_->problems().empty() && !table_->has_changes()) id = table_->Identity();
  PutU64(out, id.size);
  PutU64(out, static_cast<uint64_t>(id.modified_ns));
  PutU64(out, table_->HashSum());
  PutU32(out, static_cast<uint32_t>(runs_.size()));
  char run[kRunBytes];
  for (const Run& r : runs_) {
    std::memcpy(run, r.key, kKeyWidth);
    PutBE32(run + 8, r.first);
    PutBE32(run + 12, r.count);
    out.append(run, kRunBytes);
  }
  PutU64(out, BodyChecksum(out, body_at, out.size()));
  return out;
}

bool RunIndex::LoadIfMatching(std::string_view b) {
  // The header: magic, version, the key this index is on, its kind and width.
  if (b.size() < 16 || std::memcmp(b.data(), kMagic, 8) != 0) return false;
  if (GetLE(b, 8, 4) != kVersion) return false;
  const size_t key_length = GetLE(b, 12, 4);
  if (key_length == 0 || key_length > kMaxKeyText) return false;
  size_t at = 16 + key_length;
  if (b.size() < at + 3 + 8) return false;
  if (b.substr(16, key_length) != key_.text()) return false;
  if (static_cast<uint8_t>(b[at]) != static_cast<uint8_t>(key_.kind()) ||
      GetLE(b, at + 1, 2) != static_cast<uint64_t>(key_.width())) {
    return false;
  }
  at += 3;
  if (GetLE(b, at, 8) != Hash64(b.data(), at, 0)) return false;
  const size_t body_at = at + 8;
  if (b.size() < body_at + kBodyFixed + 8) return false;
  const uint32_t count = static_cast<uint32_t>(GetLE(b, body_at, 4));
  const uint32_t record_length = static_cast<uint32_t>(GetLE(b, body_at + 4, 4));
  const uint64_t table_hash = GetLE(b, body_at + 8, 8);
  TableImage::FileIdentity sealed;
  sealed.size = GetLE(b, body_at + 16, 8);
  sealed.modified_ns = static_cast<int64_t>(GetLE(b, body_at + 24, 8));
  const uint64_t sum = GetLE(b, body_at + 32, 8);
  const uint32_t run_count = static_cast<uint32_t>(GetLE(b, body_at + 40, 4));
  if (count != table_->count() || record_length != table_->layout().record_length()) return false;
  // Truncated or damaged.
  if (b.size() != body_at + kBodyFixed + static_cast<uint64_t>(run_count) * kRunBytes + 8) {
    return false;
  }
  const size_t end = b.size() - 8;
  if (GetLE(b, end, 8) != BodyChecksum(b, body_at, end)) return false;
  // The file the seal names vouches for the table; any other is read whole
  // for its fingerprint.
  sealed_ = table_->AcceptSeal(sealed, sum);
  if (table_hash != table_->ContentHash()) return false;
  // Runs in strict order, covering every record exactly once.
  std::vector<Run> runs(run_count);
  const char* p = b.data() + body_at + kBodyFixed;
  uint64_t covered = 0;
  for (uint32_t i = 0; i < run_count; ++i, p += kRunBytes) {
    Run& r = runs[i];
    std::memcpy(r.key, p, kKeyWidth);
    r.first = GetBE32(p + 8);
    r.count = GetBE32(p + 12);
    if (r.count == 0 || r.first == 0 || static_cast<uint64_t>(r.first) + r.count - 1 > count) {
      return false;
    }
    if (i > 0) {
      const Run& q = runs[i - 1];
      const int c = std::memcmp(q.key, r.key, kKeyWidth);
      if (c > 0 || (c == 0 && q.first + q.count > r.first)) return false;
    }
    covered += r.count;
  }
  if (covered != count) return false;
  std::vector<std::pair<uint32_t, uint32_t>> spans(run_count);
  for (uint32_t i = 0; i < run_count; ++i) spans[i] = {runs[i].first, runs[i].count};
  std::sort(spans.begin(), spans.end());
  for (uint32_t i = 1; i < run_count; ++i) {
    if (spans[i - 1].first + spans[i - 1].second > spans[i].first) return false;
  }
  runs_ = std::move(runs);
  size_ = count;
  ++generation_;
  dirty_ = false;
  return true;
}

void RunIndex::WriteBack() {
  if (!dirty_ || FindCachedFile(path_, 1) != this || !table_->exists()) return;
  table_->WriteBack();
  // Written whole through a rename: the file is small, and the seal in it
  // must name the table's file as it is once the table's writes are done.
  ReplaceFile(path_, Serialize());
  dirty_ = false;
}

bool RunIndex::has_pending() const {
  return dirty_ && FindCachedFile(path_, 1) == this && table_->exists();
}

void RunIndex::Reload() {
  dirty_ = false;
  runs_.clear();
  size_ = 0;
  ++generation_;
  if (!table_->exists()) return;
  key_ = CompileRunKey(key_.text(), *table_, file_name_);
  if (FileExists(path_)) {
    StoredFile file = StoredFile::Open(path_);
    if (file.Size() <= kMaxRunFile && LoadIfMatching(file.ReadAll(kMaxRunFile))) return;
  }
  Rebuild();
  dirty_ = FileExists(path_) && table_->problems().empty();  // as at Open
}

}  // namespace kav
