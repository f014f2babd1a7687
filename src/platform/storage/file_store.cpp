/*
 * Changes files through POSIX calls and keeps the process-wide lists that decide how a change is
 * treated. An ordinary change passes the read-only check first, then the observer covering the
 * path, then the fault counter, and only then reaches the disk and the operation log. That order
 * lets a refusal or a failing observer stop the change while the file is still untouched. The raw
 * functions at the end skip the observer, because the journal that an observer writes goes through
 * them. A separate registry of in-memory files is walked by rank to write them back or reload
 * them, and one postponed error waits there for the next caller that asks.
 */
#include "platform/storage/file_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

#include "platform/storage/disk_ops.h"
#include "platform/values/text.h"

namespace kav {

namespace fs = std::filesystem;

namespace {

// Fault injection state (tests only change it through WriteFaults).
int64_t g_write_count = 0;
// An absolute value of g_write_count, not a countdown; -1 means no failure is armed.
int64_t g_fail_at = -1;
// Bytes by which files may still grow; a negative value means no limit.
int64_t g_space_left = -1;
// A depth rather than a flag, so that ending an inner RecoveryScope does not end the outer one.
int g_recovery_depth = 0;

// The root is stored canonical, since lookups compare it with canonical paths. The observer is not
// owned and must be removed before it is destroyed.
struct ObserverEntry {
  fs::path root;
  ChangeObserver* observer;
};
std::vector<ObserverEntry>& Observers() {
  static std::vector<ObserverEntry> observers;
  return observers;
}

// Holds one entry for each live WriteProtection, so the same root may appear more than once.
std::vector<fs::path>& ProtectedRoots() {
  static std::vector<fs::path> roots;
  return roots;
}

std::vector<CachedFile*>& Cached() {
  static std::vector<CachedFile*> cached;
  return cached;
}

std::optional<KavError>& Deferred() {
  static std::optional<KavError> deferred;
  return deferred;
}

std::string FileName(const fs::path& path) { return path.filename().string(); }

void RefuseIfProtected(const fs::path& path) {
  if (IsWriteProtected(path)) {
    throw KavError(ErrorKind::kDos, FileName(path), "file is read-only");
  }
}

// Takes the error number as an argument so that a caller can save errno before cleanup calls
// overwrite it.
[[noreturn]] void ThrowErrno(const fs::path& path, const std::string& what, int err) {
  throw KavError(ErrorKind::kDos, FileName(path), what + ": " + std::strerror(err));
}

// One write is about to happen: counts it and applies the injected faults.
// `growth` is how many bytes it adds to the disk.
void CheckFault(const fs::path& path, uint64_t growth) {
  // Recovery writes are not even counted, so a rollback does not use up an armed failure or the
  // space limit.
  if (g_recovery_depth > 0) return;
  ++g_write_count;
  if (g_fail_at >= 0 && g_write_count == g_fail_at) {
    // Disarmed before the throw, so the failure happens once and a retry gets through.
    g_fail_at = -1;
    throw KavError(ErrorKind::kDos, FileName(path), "write error (injected)");
  }
  if (g_space_left >= 0) {
    // With 100 bytes left, a growth of 60 leaves 40; a growth of 50 then throws and sets the rest
    // to 0. Writes that add nothing still pass after that, since 0 is not greater than 0.
    if (static_cast<int64_t>(growth) > g_space_left) {
      g_space_left = 0;
      throw KavError(ErrorKind::kDos, FileName(path), "disk full");
    }
    g_space_left -= static_cast<int64_t>(growth);
  }
}

ChangeObserver* ObserverFor(const fs::path& path) {
  // Returns before the path is resolved when nothing can match. In recovery there is no observer,
  // so restoring journaled bytes is not journaled again.
  if (g_recovery_depth > 0 || Observers().empty()) return nullptr;
  fs::path canonical = CanonicalPath(path);
  // The first matching root in order of registration wins, even if a later one is nested deeper.
  for (const ObserverEntry& e : Observers()) {
    if (IsUnder(canonical, e.root)) return e.observer;
  }
  return nullptr;
}

void WriteFully(int fd, const fs::path& path, uint64_t offset, const char* data, size_t length) {
  // Logged once for the whole range, before the loop, however many partial writes the system makes
  // of it.
  internal::LogDiskOp(DiskOp::kWrite, path, offset, std::string_view(data, length));
  while (length > 0) {
    ssize_t n = ::pwrite(fd, data, length, static_cast<off_t>(offset));
    if (n < 0) {
      // An interrupted call wrote nothing, so the same range is tried again.
      if (errno == EINTR) continue;
      ThrowErrno(path, "cannot write", errno);
    }
    data += n;
    length -= static_cast<size_t>(n);
    offset += static_cast<uint64_t>(n);
  }
}

}  // namespace

// With 5 writes counted, n = 2 arms 7: the sixth write passes and the seventh fails. Zero or a
// negative n disarms.
void WriteFaults::FailNthWrite(int64_t n) { g_fail_at = n > 0 ? g_write_count + n : -1; }
void WriteFaults::LimitSpace(int64_t bytes) { g_space_left = bytes; }
void WriteFaults::Clear() {
  g_fail_at = -1;
  g_space_left = -1;
}
int64_t WriteFaults::Count() { return g_write_count; }

void SetChangeObserver(const fs::path& root, ChangeObserver* observer) {
  fs::path canonical = CanonicalPath(root);
  auto& list = Observers();
  // Any earlier observer of the same root goes first, so a root has at most one and a null
  // observer simply removes it.
  list.erase(std::remove_if(list.begin(), list.end(),
                            [&](const ObserverEntry& e) { return e.root == canonical; }),
             list.end());
  if (observer) list.push_back({canonical, observer});
}

bool ChangesAreObserved(const fs::path& path) { return ObserverFor(path) != nullptr; }

WriteProtection::WriteProtection(const fs::path& root) : root_(CanonicalPath(root)) {
  ProtectedRoots().push_back(root_);
}

WriteProtection::~WriteProtection() {
  auto& roots = ProtectedRoots();
  const auto at = std::find(roots.begin(), roots.end(), root_);
  // Erases a single entry, so another live protection of the same root stays in force.
  if (at != roots.end()) roots.erase(at);
}

bool IsWriteProtected(const fs::path& path) {
  if (ProtectedRoots().empty()) return false;
  const fs::path canonical = CanonicalPath(path);
  for (const fs::path& root : ProtectedRoots()) {
    if (IsUnder(canonical, root)) return true;
  }
  return false;
}

fs::path FileOfDataDir(const fs::path& path, const fs::path& root) {
  struct stat st {};
  // lstat looks at the link itself. This has to come before CanonicalPath, which would resolve the
  // link and hide it. A path that does not exist passes on to the next check.
  if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    throw KavError(ErrorKind::kDos, FileName(path), "a link, not a file of the data directory");
  }
  fs::path canonical = CanonicalPath(path);
  if (!IsUnder(canonical, CanonicalPath(root))) {
    throw KavError(ErrorKind::kDos, FileName(path), "lies outside the data directory");
  }
  return canonical;
}

StoredFile StoredFile::Open(const fs::path& path) {
  StoredFile f;
  f.path_ = path;
  const bool protect = IsWriteProtected(path);
  // A protected path is never opened for writing; the -1 leads to the read-only open below.
  f.fd_ = protect ? -1 : ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  // Must be set before the read-only open, which also yields a valid descriptor.
  f.writable_ = f.fd_ >= 0;
  if (protect || (f.fd_ < 0 && (errno == EACCES || errno == EROFS || errno == EPERM))) {
    f.fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  }
  if (f.fd_ < 0) ThrowErrno(path, "cannot open", errno);
  struct stat st {};
  // A throw from here on destroys f, whose destructor closes the descriptor.
  if (::fstat(f.fd_, &st) != 0) ThrowErrno(path, "cannot read", errno);
  if (!S_ISREG(st.st_mode)) {
    throw KavError(ErrorKind::kDos, FileName(path), "not a regular file");
  }
  // Read from the system only here; afterwards Write and Truncate keep it up to date themselves.
  f.size_ = static_cast<uint64_t>(st.st_size);
  return f;
}

StoredFile::StoredFile(StoredFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      writable_(other.writable_),
      size_(other.size_),
      path_(std::move(other.path_)) {}

StoredFile& StoredFile::operator=(StoredFile&& other) noexcept {
  // Without this test, self-assignment would close the descriptor and then keep its number.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    writable_ = other.writable_;
    size_ = other.size_;
    path_ = std::move(other.path_);
  }
  return *this;
}

StoredFile::~StoredFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::string StoredFile::ReadAll(uint64_t limit) const {
  // Checked before the buffer is allocated, so the limit also bounds the memory taken.
  if (size_ > limit) {
    throw KavError(ErrorKind::kDos, FileName(path_), "file too large");
  }
  std::string bytes(size_, '\0');
  uint64_t done = 0;
  while (done < size_) {
    ssize_t n = ::pread(fd_, bytes.data() + done, size_ - done, static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowErrno(path_, "cannot read", errno);
    }
    if (n == 0) break;  // shrunk under us: keep what is there
    done += static_cast<uint64_t>(n);
  }
  bytes.resize(done);
  return bytes;
}

void StoredFile::ReadAt(uint64_t offset, char* to, size_t length) const {
  while (length > 0) {
    ssize_t n = ::pread(fd_, to, length, static_cast<off_t>(offset));
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowErrno(path_, "cannot read", errno);
    }
    // Unlike ReadAll, which accepts a shorter file, the caller here asked for an exact range and
    // must not get a partly filled buffer.
    if (n == 0) {
      throw KavError(ErrorKind::kDatabase, FileName(path_), "changed by another program");
    }
    to += n;
    length -= static_cast<size_t>(n);
    offset += static_cast<uint64_t>(n);
  }
}

void StoredFile::Write(const std::vector<Run>& runs) {
  if (runs.empty()) return;
  if (!writable_) throw KavError(ErrorKind::kDos, FileName(path_), "file is read-only");
  if (ChangeObserver* observer = ObserverFor(path_)) {
    // All runs are announced before the first is written, so one BeforeWrite covers the batch and
    // an observer that throws leaves the file unchanged.
    for (const Run& r : runs) observer->BeforeChange(path_, r.offset, r.length);
    observer->BeforeWrite();
  }
  for (const Run& r : runs) {
    uint64_t end = r.offset + r.length;
    // Only bytes past the present end count as growth: in a file of 100 bytes, a run of 30 at
    // offset 90 ends at 120 and adds 20.
    CheckFault(path_, end > size_ ? end - size_ : 0);
    WriteFully(fd_, path_, r.offset, r.data, r.length);
    // Updated after each run, so that if a later one fails the size still covers the runs already
    // written.
    size_ = std::max(size_, end);
  }
}

void StoredFile::Truncate(uint64_t size) {
  if (size == size_) return;
  if (!writable_) throw KavError(ErrorKind::kDos, FileName(path_), "file is read-only");
  if (ChangeObserver* observer = ObserverFor(path_)) {
    // The affected range lies between the two sizes, whichever is larger: cutting 100 to 40 and
    // extending 40 to 100 both report offset 40, length 60.
    uint64_t lo = std::min(size, size_);
    observer->BeforeChange(path_, lo, std::max(size, size_) - lo);
    observer->BeforeWrite();
  }
  CheckFault(path_, size > size_ ? size - size_ : 0);
  if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) ThrowErrno(path_, "cannot write", errno);
  internal::LogDiskOp(DiskOp::kTruncate, path_, size);
  size_ = size;
}

void StoredFile::Sync() {
  if (fd_ < 0 || !writable_) return;
  if (::fsync(fd_) != 0) ThrowErrno(path_, "cannot write", errno);
  internal::LogDiskOp(DiskOp::kSync, path_);
}

void ReplaceFile(const fs::path& path, std::string_view content) {
  // The view is not copied into a buffer; the callback runs before ReplaceFileFrom returns, so the
  // caller's content is still alive.
  ReplaceFileFrom(path, content.size(), [content](const ContentSink& put) { put(content); });
}

void ReplaceFileFrom(const fs::path& path, uint64_t size,
                     const std::function<void(const ContentSink&)>& produce) {
  RefuseIfProtected(path);
  if (ChangeObserver* observer = ObserverFor(path)) {
    observer->BeforeChange(path, 0, ChangeObserver::kWholeFile);
    observer->BeforeWrite();
  }
  fs::path temp = path;
  temp += kReplacementSuffix;
  // The full size counts as growth, because the old file stays on disk until the rename.
  CheckFault(path, size);
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) ThrowErrno(path, "cannot create", errno);
  internal::LogDiskOp(DiskOp::kCreate, temp);
  // Whatever goes wrong here, including an exception from produce itself, removes the temporary
  // file and leaves the old one in place.
  try {
    uint64_t at = 0;
    produce([&](std::string_view piece) {
      WriteFully(fd, temp, at, piece.data(), piece.size());
      at += piece.size();
    });
    // A wrong total has no errno of its own and is reported as EIO. Thrown inside the try, it
    // takes the same cleanup path.
    if (at != size) ThrowErrno(path, "cannot create", EIO);
  } catch (...) {
    ::close(fd);
    ::unlink(temp.c_str());
    throw;
  }
  ::close(fd);
  // Both names are in one directory, so the rename swaps the file in one step. Syncing is left to
  // the caller.
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    // Saved first, since unlink may overwrite errno.
    int err = errno;
    ::unlink(temp.c_str());
    ThrowErrno(path, "cannot create", err);
  }
  internal::LogDiskOp(DiskOp::kRename, temp, 0, {}, path);
}

int RemoveUnfinishedReplacements(const fs::path& dir) {
  std::error_code ec;
  int removed = 0;
  // Errors go to ec instead of being thrown, so a directory that cannot be read ends the loop and
  // gives 0.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // A file named exactly like the suffix replaces nothing and is left alone.
    if (name.size() <= kReplacementSuffix.size()) continue;
    if (!EndsWithIgnoringCase(name, kReplacementSuffix) || !it->is_regular_file(ec)) continue;
    if (internal::UnlinkRaw(it->path())) ++removed;
  }
  if (removed > 0) {
    try {
      internal::SyncDirectory(dir);
    } catch (const KavError&) {
      // Only leftovers went; the next opening removes them again if need be.
    }
  }
  return removed;
}

bool EraseFile(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  RefuseIfProtected(path);
  if (ChangeObserver* observer = ObserverFor(path)) {
    observer->BeforeChange(path, 0, ChangeObserver::kWholeFile);
    observer->BeforeWrite();
  }
  CheckFault(path, 0);
  if (::unlink(path.c_str()) != 0) {
    // The file vanished between stat and unlink, which counts as not having been there.
    if (errno == ENOENT) return false;
    ThrowErrno(path, "cannot erase", errno);
  }
  internal::LogDiskOp(DiskOp::kUnlink, path);
  return true;
}

void SyncPath(const fs::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  int rc = ::fsync(fd);
  int err = errno;
  ::close(fd);
  // EINVAL and EBADF mean that this kind of file cannot be synced; they are not reported, and no
  // sync is logged.
  if (rc != 0 && err != EINVAL && err != EBADF) ThrowErrno(path, "cannot write", err);
  if (rc == 0) internal::LogDiskOp(DiskOp::kSync, path);
}

// The list does not own the pointer: the object must unregister before it is destroyed.
void RegisterCachedFile(CachedFile* file) { Cached().push_back(file); }

void UnregisterCachedFile(CachedFile* file) {
  auto& list = Cached();
  list.erase(std::remove(list.begin(), list.end(), file), list.end());
}

CachedFile* FindCachedFile(const fs::path& canonical, int rank) {
  for (CachedFile* f : Cached()) {
    // Both must match, so a file of another rank under the same path is not returned.
    if (f->flush_rank() == rank && f->cached_path() == canonical) return f;
  }
  return nullptr;
}

namespace {

template <typename Fn>
void ForCachedUnder(const fs::path& root, Fn fn) {
  // A copy: writing back may open or close other cached files.
  std::vector<CachedFile*> files = Cached();
  // Stable, so files of equal rank keep their order of registration.
  std::stable_sort(files.begin(), files.end(),
                   [](CachedFile* a, CachedFile* b) { return a->flush_rank() < b->flush_rank(); });
  for (CachedFile* f : files) {
    auto& live = Cached();
    // An earlier call may have destroyed this file, so its pointer is looked up in the live list
    // before it is used. Files registered during the walk are not visited.
    if (std::find(live.begin(), live.end(), f) == live.end()) continue;
    if (IsUnder(f->cached_path(), root)) fn(f);
  }
}

}  // namespace

void WriteBackCachedFiles(const fs::path& root) {
  // A WriteBack that throws ends the walk, leaving the files after it still pending.
  ForCachedUnder(root, [](CachedFile* f) { f->WriteBack(); });
}

std::vector<fs::path> FoldersWithPendingChanges() {
  std::vector<fs::path> folders;
  for (CachedFile* f : Cached()) {
    if (!f->has_pending()) continue;
    fs::path folder = f->cached_path().parent_path();
    if (std::find(folders.begin(), folders.end(), folder) == folders.end()) {
      folders.push_back(std::move(folder));
    }
  }
  return folders;
}

void ReloadCachedFiles(const fs::path& root) {
  ForCachedUnder(root, [](CachedFile* f) { f->Reload(); });
}

void DeferError(const KavError& error) {
  // The first failure is kept and later ones are dropped until it is raised or cleared.
  if (!Deferred()) Deferred() = error;
}

void RaiseDeferredError() {
  if (Deferred()) {
    // Copied and cleared before the throw, so the error is raised only once.
    KavError e = *Deferred();
    Deferred().reset();
    throw e;
  }
}

void ClearDeferredError() { Deferred().reset(); }

namespace internal {

RecoveryScope::RecoveryScope() { ++g_recovery_depth; }
RecoveryScope::~RecoveryScope() { --g_recovery_depth; }

void CountWrite(const fs::path& path, uint64_t growth) { CheckFault(path, growth); }

void AppendRaw(int fd, const fs::path& path, uint64_t offset, const char* data, size_t length) {
  // Counts the full length as growth, even where the offset lies inside the file.
  CheckFault(path, length);
  WriteFully(fd, path, offset, data, length);
}

void TruncateRaw(int fd, const fs::path& path, uint64_t size) {
  CheckFault(path, 0);
  if (::ftruncate(fd, static_cast<off_t>(size)) != 0) ThrowErrno(path, "cannot write", errno);
  LogDiskOp(DiskOp::kTruncate, path, size);
}

void SyncRaw(int fd, const fs::path& path) {
  if (::fdatasync(fd) != 0) ThrowErrno(path, "cannot write", errno);
  LogDiskOp(DiskOp::kSync, path);
}

bool UnlinkRaw(const fs::path& path) {
  if (::unlink(path.c_str()) == 0) {
    LogDiskOp(DiskOp::kUnlink, path);
    return true;
  }
  // An already missing file gives true but is not logged, as nothing was removed.
  return errno == ENOENT;
}

int OpenCreating(const fs::path& path) {
  struct stat st {};
  // Asked before the open, since O_CREAT does not tell whether it made the file, and only a real
  // creation is logged.
  const bool existed = ::stat(path.c_str(), &st) == 0;
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd >= 0 && !existed) LogDiskOp(DiskOp::kCreate, path);
  return fd;
}

void SyncDirectory(const fs::path& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Stricter than SyncPath, which returns quietly when the open fails.
  if (fd < 0) ThrowErrno(dir, "cannot open", errno);
  const int rc = ::fsync(fd);
  const int err = errno;
  ::close(fd);
  // Some file systems cannot sync a directory at all; theirs is not a failure to report.
  if (rc != 0 && err != EINVAL && err != EBADF) ThrowErrno(dir, "cannot write", err);
  LogDiskOp(DiskOp::kSyncDir, dir);
}

}  // namespace internal

}  // namespace kav
