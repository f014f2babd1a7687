// Invariants of the write path (the table layer writes only through
// file_store.cpp; this file is the journal that makes a change all-or-none):
//
//  1. While a Transaction is alive on a directory, no byte of a file under it
//     changes before the original of its page is in the journal:
//     StoredFile::Write, Truncate, ReplaceFile and EraseFile call
//     Journal::BeforeChange first, and Journal::BeforeWrite makes the journal
//     durable before the data is written.
//  2. A file's original size (or its absence) is journaled before its first
//     page, so a rollback can cut away what was appended and delete what was
//     created: Journal::BeforeChange.
//  3. Changes held in memory when the Transaction begins are written out
//     first (Transaction::Transaction), so the journal's originals are the
//     files as the program saw them, not older ones.
//  4. Commit writes every pending change, syncs every journaled file, and only
//     then removes the journal: the removal is the commit point
//     (Transaction::Commit). Until then a rollback restores every journaled
//     page, truncates each file to its original size and reloads the open
//     tables and indexes (ApplyJournal, ReloadCachedFiles).
//  5. A journal found when a directory is opened belongs to a change that
//     never committed: it is rolled back before any table is read
//     (RecoverJournal), unless a live program holds its lock.
//  6. Journal records carry a checksum seeded with the journal's nonce; a
//     rollback applies records up to the first one that does not check, which
//     is where a program died while journaling and before writing data.
//     A journal whose records check but name a file outside the directory
//     was made elsewhere and is refused whole (ParseJournal). Only records
//     after the last sync can be torn or lost by a power cut, and none of
//     them protects data already written (invariant 1).
//  7. The journal's own creation is durable (its directory synced) before any
//     data write, and its removal, or the emptying that stands in for it, is
//     synced before Commit returns: Journal::Journal, Journal::Remove.
//  8. Changes made outside any Transaction are written as one too, when the
//     program flushes before a wait for a key or a table's last handle closes
//     (CommitPendingChanges, FlushAllTables, the images' destructors): no
//     power cut leaves a table with records its header does not count.
//  9. Readers beside the program never see a change half-applied: the
//     journal holds the readers' lock exclusively from before it is made
//     until it is removed, and so does a recovery (ReaderLock). A change the
//     user gives up while readers hold that lock ends before its journal is
//     made, with nothing written (ReaderWaitGivenUp). A write-protected
//     directory's journal is left for a program that may write.
// What a power cut can leave at every point of these steps is tried by
// tests/platform/transaction_test.cpp and tests/ledger/power_cut_test.cpp
// (power_cut.h).
#include "platform/storage/transaction.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/values/error.h"
#include "platform/storage/file_store.h"
#include "platform/values/hash64.h"
#include "platform/values/little_endian.h"
#include "platform/storage/reader_lock.h"

namespace kav {

namespace fs = std::filesystem;

namespace {

constexpr char kMagic[8] = {'K', 'A', 'V', 'J', 'R', 'N', 'L', '1'};
constexpr uint32_t kPageSize = 4096;
constexpr char kFileRecord = 'F';
constexpr char kPageRecord = 'P';

// Reads little-endian integers from a byte string, failing past its end.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  bool U16(uint16_t* v) { return Int(v, 2); }
  bool U32(uint32_t* v) { return Int(v, 4); }
  bool U64(uint64_t* v) { return Int(v, 8); }
  bool Bytes(size_t n, std::string_view* v) {
    if (bytes_.size() - pos_ < n) return false;
    *v = bytes_.substr(pos_, n);
    pos_ += n;
    return true;
  }
  bool Char(char* c) {
    if (pos_ >= bytes_.size()) return false;
    *c = bytes_[pos_++];
    return true;
  }
  size_t pos() const { return pos_; }
  std::string_view consumed_from(size_t start) const { return bytes_.substr(start, pos_ - start); }

 private:
  template <typename T>
  bool Int(T* v, size_t n) {
    if (bytes_.size() - pos_ < n) return false;
    T x = 0;
    for (size_t i = 0; i < n; ++i) {
      x |= static_cast<T>(static_cast<uint8_t>(bytes_[pos_ + i])) << (8 * i);
    }
    *v = x;
    pos_ += n;
    return true;
  }
  std::string_view bytes_;
  size_t pos_ = 0;
};

std::string FileNameOf(const fs::path& p) { return p.filename().string(); }

[[noreturn]] void JournalError(const fs::path& path, const std::string& what) {
  throw KavError(ErrorKind::kDos, FileNameOf(path), what);
}

// Past the point where a change is decided there is nothing left to undo,
// so a directory that cannot be synced is not a reason to report failure.
void SyncDirectoryAfterCommit(const fs::path& dir) {
  try {
    internal::SyncDirectory(dir);
  } catch (const KavError&) {
  }
}

struct JournaledFile {
  std::string name;       // relative to the data directory
  int64_t original = -1;  // size when first seen; -1: did not exist
  std::map<uint64_t, std::string> pages;
};

// Whether a journaled name is one this program writes: a path relative to
// the data directory that stays inside it.
bool IsInsideName(std::string_view name) {
  const fs::path path{std::string(name)};
  if (path.empty() || path.has_root_path()) return false;
  for (const fs::path& part : path) {
    if (part == "..") return false;
  }
  return true;
}

// Parses a journal; records after the first damaged one are ignored. Throws
// KavError, before anything is applied, for a journal that names a file
// outside the data directory: its checksums hold, so it was not torn but made
// elsewhere, and rolling it back would change files that are not the ledger's.
bool ParseJournal(std::string_view bytes, std::map<uint32_t, JournaledFile>* files) {
  Reader r(bytes);
  std::string_view magic;
  uint32_t page_size = 0;
  uint64_t nonce = 0, check = 0;
  if (!r.Bytes(8, &magic) || std::memcmp(magic.data(), kMagic, 8) != 0) return false;
  if (!r.U32(&page_size) || !r.U64(&nonce) || !r.U64(&check)) return false;
  if (check != Hash64(bytes.data(), 20, 0) || page_size != kPageSize) return false;
  while (true) {
    size_t start = r.pos();
    char type = 0;
    if (!r.Char(&type)) break;
    uint32_t id = 0;
    if (!r.U32(&id)) break;
    if (type == kFileRecord) {
      uint64_t original = 0;
      uint16_t name_length = 0;
      std::string_view name;
      if (!r.U64(&original) || !r.U16(&name_length) || !r.Bytes(name_length, &name)) break;
      std::string_view body = r.consumed_from(start);
      uint64_t sum = 0;
      if (!r.U64(&sum) || sum != Hash64(body.data(), body.size(), nonce)) break;
      if (!IsInsideName(name)) {
        throw KavError(ErrorKind::kDos, kJournalFileName,
                       "names a file outside the data directory: " + std::string(name));
      }
      JournaledFile& f = (*files)[id];
      f.name = std::string(name);
      f.original = static_cast<int64_t>(original);
    } else if (type == kPageRecord) {
      uint64_t page = 0;
      uint32_t length = 0;
      std::string_view data;
      if (!r.U64(&page) || !r.U32(&length) || length > kPageSize || !r.Bytes(length, &data)) {
        break;
      }
      std::string_view body = r.consumed_from(start);
      uint64_t sum = 0;
      if (!r.U64(&sum) || sum != Hash64(body.data(), body.size(), nonce)) break;
      auto it = files->find(id);
      if (it == files->end()) break;
      it->second.pages.emplace(page, std::string(data));  // the first copy is the original
    } else {
      break;
    }
  }
  return true;
}

// Puts every journaled file back as it was. Throws KavError when a file
// cannot be restored (the journal is then kept for the next attempt).
void ApplyJournal(const fs::path& root, const fs::path& journal_path) {
  std::string bytes;
  {
    int fd = ::open(journal_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st {};
    ::fstat(fd, &st);
    bytes.resize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    bytes.resize(done);
    ::close(fd);
  }
  std::map<uint32_t, JournaledFile> files;
  if (!ParseJournal(bytes, &files)) return;  // never got past its header: nothing changed

  internal::RecoveryScope recovery;
  for (auto& [id, f] : files) {
    fs::path path = root / fs::path(f.name);
    if (f.original < 0) {
      EraseFile(path);
      continue;
    }
    int fd = internal::OpenCreating(path);
    if (fd < 0) JournalError(path, std::string("cannot restore: ") + std::strerror(errno));
    try {
      for (auto& [page, data] : f.pages) {
        internal::AppendRaw(fd, path, page * kPageSize, data.data(), data.size());
      }
      internal::TruncateRaw(fd, path, static_cast<uint64_t>(f.original));
      internal::SyncRaw(fd, path);
    } catch (...) {
      ::close(fd);
      throw;
    }
    ::close(fd);
  }
  internal::SyncDirectory(root);
}

std::map<fs::path, Transaction*>& ActiveTransactions() {
  static std::map<fs::path, Transaction*> active;
  return active;
}

}  // namespace

// The rollback journal of one Transaction: the observer of its directory.
class Journal : public ChangeObserver {
 public:
  // Readers wait while the change is applied: from before the journal is made
  // until it is removed.
  Journal(const fs::path& root)
      : readers_(ReaderLock::Exclusive(root)), root_(root), path_(root / kJournalFileName) {
    // Locked before it is emptied: the journal of a live program is not ours to cut.
    fd_ = internal::OpenCreating(path_);
    if (fd_ < 0) JournalError(path_, std::string("cannot create journal: ") + std::strerror(errno));
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      ::close(fd_);
      fd_ = -1;
      JournalError(path_, "another program is changing this ledger");
    }
    try {
      internal::TruncateRaw(fd_, path_, 0);
    } catch (...) {
      Discard();
      throw;
    }
    std::random_device rd;
    nonce_ = (static_cast<uint64_t>(rd()) << 32) ^ rd() ^
             static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    std::string header(kMagic, 8);
    PutU32(header, kPageSize);
    PutU64(header, nonce_);
    PutU64(header, Hash64(header.data(), header.size(), 0));
    try {
      Append(header);
      Sync();
      internal::SyncDirectory(root_);
    } catch (...) {
      Discard();
      throw;
    }
  }

  ~Journal() override {
    if (fd_ >= 0) ::close(fd_);
  }

  const fs::path& path() const { return path_; }

  void BeforeChange(const fs::path& path, uint64_t offset, uint64_t length) override {
    // Once the journal could not be written, nothing more may change: the
    // change can only be rolled back.
    if (failed_) JournalError(path_, "the journal could not be written; the change is refused");
    try {
      Record(path, offset, length);
    } catch (...) {
      failed_ = true;
      throw;
    }
  }

  void Record(const fs::path& path, uint64_t offset, uint64_t length) {
    fs::path canonical = CanonicalPath(path);
    if (canonical == path_) return;
    auto it = files_.find(canonical.string());
    if (it == files_.end()) {
      FileState fresh;
      fresh.id = static_cast<uint32_t>(files_.size() + 1);
      struct stat st {};
      fresh.original = ::stat(canonical.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
      std::string name = canonical.lexically_relative(root_).generic_string();
      std::string rec(1, kFileRecord);
      PutU32(rec, fresh.id);
      PutU64(rec, static_cast<uint64_t>(fresh.original));
      PutU16(rec, static_cast<uint16_t>(name.size()));
      rec += name;
      PutU64(rec, Hash64(rec.data(), rec.size(), nonce_));
      Append(rec);
      it = files_.emplace(canonical.string(), std::move(fresh)).first;
    }
    FileState& f = it->second;
    if (f.original <= 0 || f.all_saved) return;
    const uint64_t original = static_cast<uint64_t>(f.original);
    if (offset >= original) return;
    uint64_t end = length == kWholeFile || length > original - offset ? original : offset + length;
    uint64_t first = offset / kPageSize, last = (end - 1) / kPageSize;
    int fd = -1;
    for (uint64_t page = first; page <= last; ++page) {
      if (f.saved.count(page)) continue;
      if (fd < 0) {
        fd = ::open(canonical.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) JournalError(path, std::string("cannot journal: ") + std::strerror(errno));
      }
      uint64_t at = page * kPageSize;
      uint32_t want = static_cast<uint32_t>(std::min<uint64_t>(kPageSize, original - at));
      std::string rec(1, kPageRecord);
      PutU32(rec, f.id);
      PutU64(rec, page);
      PutU32(rec, want);
      size_t data_at = rec.size();
      rec.resize(data_at + want);
      ssize_t n = ::pread(fd, rec.data() + data_at, want, static_cast<off_t>(at));
      if (n != static_cast<ssize_t>(want)) {
        ::close(fd);
        JournalError(path, "cannot journal: short read");
      }
      PutU64(rec, Hash64(rec.data(), rec.size(), nonce_));
      try {
        Append(rec);
      } catch (...) {
        ::close(fd);
        throw;
      }
      f.saved.insert(page);
    }
    if (fd >= 0) ::close(fd);
    if (f.saved.size() == (original + kPageSize - 1) / kPageSize) f.all_saved = true;
  }

  void BeforeWrite() override {
    if (failed_) JournalError(path_, "the journal could not be written; the change is refused");
    if (unsynced_) {
      try {
        Sync();
      } catch (...) {
        failed_ = true;
        throw;
      }
    }
  }

  // The files changed so far (canonical paths).
  std::vector<fs::path> Files() const {
    std::vector<fs::path> out;
    for (const auto& [path, f] : files_) out.emplace_back(path);
    return out;
  }

  // Removes the journal: the commit point. A journal that cannot be unlinked
  // is emptied instead, which a rollback reads as "nothing to undo"; the
  // emptying is synced, or a power cut could bring the originals back over a
  // change already reported done.
  void Remove() {
    internal::RecoveryScope recovery;  // past the commit point: never fault it
    if (internal::UnlinkRaw(path_)) {
      SyncDirectoryAfterCommit(root_);
    } else {
      internal::TruncateRaw(fd_, path_, 0);
      internal::SyncRaw(fd_, path_);
    }
    ::close(fd_);
    fd_ = -1;
    readers_.Release();
  }

  // Restores every journaled file, then removes the journal.
  void RollBack() {
    ApplyJournal(root_, path_);
    Remove();
  }

 private:
  struct FileState {
    uint32_t id = 0;
    int64_t original = -1;
    std::set<uint64_t> saved;
    bool all_saved = false;
  };

  void Append(const std::string& bytes) {
    internal::AppendRaw(fd_, path_, end_, bytes.data(), bytes.size());
    end_ += bytes.size();
    unsynced_ = true;
  }

  void Sync() {
    internal::SyncRaw(fd_, path_);
    unsynced_ = false;
  }

  void Discard() {
    internal::UnlinkRaw(path_);
    ::close(fd_);
    fd_ = -1;
  }

  ReaderLock readers_;
  fs::path root_;
  fs::path path_;
  int fd_ = -1;
  uint64_t end_ = 0;
  uint64_t nonce_ = 0;
  bool unsynced_ = false;
  bool failed_ = false;
  std::map<std::string, FileState> files_;
};

Transaction::Transaction(const fs::path& root) : Transaction(CanonicalPath(root), true) {}

Transaction::Transaction(const fs::path& canonical_root, bool write_pending_first)
    : root_(canonical_root) {
  RaiseDeferredError();
  auto& active = ActiveTransactions();
  auto it = active.find(root_);
  if (it != active.end()) {
    outer_ = it->second;
    return;
  }
  if (write_pending_first) WriteBackCachedFiles(root_);
  RecoverJournal(root_);
  journal_ = std::make_unique<Journal>(root_);
  SetChangeObserver(root_, journal_.get());
  active[root_] = this;
}

Transaction::~Transaction() {
  if (outer_) {
    // A joined change abandoned: the whole change goes, now.
    if (!done_) outer_->RollBackNow();
    return;
  }
  RollBackNow();
}

void Transaction::RollBackNow() {
  if (done_) return;
  done_ = true;
  ActiveTransactions().erase(root_);
  SetChangeObserver(root_, nullptr);
  ClearDeferredError();  // failures of writes that are now undone
  try {
    journal_->RollBack();
  } catch (const KavError& e) {
    DeferError(e);  // the journal stays: the next opening of the directory retries
  }
  try {
    ReloadCachedFiles(root_);
  } catch (const KavError& e) {
    DeferError(e);
  }
}

void Transaction::Commit() {
  if (outer_) {
    if (outer_->done_) {
      throw KavError(ErrorKind::kDatabase, "", "the change was abandoned and rolled back");
    }
    done_ = true;
    return;
  }
  if (done_) throw KavError(ErrorKind::kDatabase, "", "the change was abandoned and rolled back");
  // A table closed inside the change whose last writes failed said so only
  // here: committing without them would lose part of the change.
  RaiseDeferredError();
  WriteBackCachedFiles(root_);
  for (const fs::path& p : journal_->Files()) SyncPath(p);
  internal::SyncDirectory(root_);
  ActiveTransactions().erase(root_);
  SetChangeObserver(root_, nullptr);
  done_ = true;
  journal_->Remove();
}

void Transaction::CommitPendingChanges(const fs::path& dir) {
  const fs::path root = CanonicalPath(dir);
  for (const auto& [active_root, t] : ActiveTransactions()) {
    if (IsUnder(root, active_root)) {
      WriteBackCachedFiles(root);
      return;
    }
  }
  Transaction change(root, false);
  change.Commit();
}

bool RecoverJournal(const fs::path& root) {
  fs::path canonical = CanonicalPath(root);
  fs::path path = canonical / kJournalFileName;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  if (ActiveTransactions().count(canonical)) return false;
  // A reader that never writes (kav-report) leaves the journal to the program
  // that may; it refuses the ledger while one is there.
  if (IsWriteProtected(canonical)) return false;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;  // a live program is in the middle of a change
  }
  ReaderLock readers;
  try {
    readers = ReaderLock::Exclusive(canonical);
    ApplyJournal(canonical, path);
  } catch (...) {
    ::close(fd);
    throw;
  }
  internal::UnlinkRaw(path);
  SyncDirectoryAfterCommit(canonical);
  ::close(fd);
  readers.Release();
  {
    internal::RecoveryScope recovery;
    ReloadCachedFiles(canonical);
  }
  return true;
}

}  // namespace kav
