#include "platform/storage/reader_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>
#include <utility>
#include <vector>

namespace kav {

namespace {

std::vector<ReaderWait*>& InstalledWaits() {
  static std::vector<ReaderWait*> waits;
  return waits;
}

ReaderWait* CurrentWait() {
  const std::vector<ReaderWait*>& waits = InstalledWaits();
  return waits.empty() ? nullptr : waits.back();
}

// The mark of a change waiting: a read lock on the first byte, as an
// open-file-description lock, so that closing any other descriptor of the
// program's file keeps it, and a descriptor opened read-only can hold it.
struct flock WaitingMark(short type) {
  struct flock mark {};
  mark.l_type = type;
  mark.l_whence = SEEK_SET;
  mark.l_start = 0;
  mark.l_len = 1;
  return mark;
}

void MarkChangeWaiting(int fd) {
  struct flock mark = WaitingMark(F_RDLCK);
  // Nobody takes a write lock on the byte, so this cannot conflict; a file
  // system without such locks leaves readers that step waited for as before.
  (void)::fcntl(fd, F_OFD_SETLK, &mark);
}

bool Lock(int fd, int operation) {
  int rc;
  do {
    rc = ::flock(fd, operation);
  } while (rc != 0 && errno == EINTR);
  return rc == 0;
}

// Ends the installed wait's Begin with its End, whichever way the wait ends.
class ToldUser {
 public:
  explicit ToldUser(ReaderWait* wait) : wait_(wait) { wait_->Begin(); }
  ~ToldUser() { wait_->End(); }
  ToldUser(const ToldUser&) = delete;
  ToldUser& operator=(const ToldUser&) = delete;

 private:
  ReaderWait* wait_;
};

// The exclusive lock on `fd`: polled for kReaderPatience, then as long as the
// installed wait allows. False when the user gave up. Polled often at first,
// while a reader that steps aside is letting go of it.
bool LockExclusively(int fd) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  const Clock::time_point patience_ends = start + kReaderPatience;
  while (Clock::now() < patience_ends) {
    if (Lock(fd, LOCK_EX | LOCK_NB)) return true;
    const bool early = Clock::now() - start < std::chrono::milliseconds(200);
    std::this_thread::sleep_for(std::chrono::milliseconds(early ? 1 : 20));
  }
  ReaderWait* wait = CurrentWait();
  if (wait == nullptr) return Lock(fd, LOCK_EX);  // nobody to ask: wait for the readers
  ToldUser told(wait);
  for (;;) {
    if (Lock(fd, LOCK_EX | LOCK_NB)) return true;
    if (!wait->KeepWaiting()) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

}  // namespace

void InstallReaderWait(ReaderWait* wait) { InstalledWaits().push_back(wait); }

void RemoveReaderWait(ReaderWait* wait) {
  std::vector<ReaderWait*>& waits = InstalledWaits();
  const auto it = std::find(waits.rbegin(), waits.rend(), wait);
  if (it != waits.rend()) waits.erase(std::next(it).base());
}

ReaderWaitGivenUp::ReaderWaitGivenUp()
    : KavError(ErrorKind::kDos, kReaderLockFile, "a report was reading the ledger") {}

ReaderLock ReaderLock::Take(const std::filesystem::path& dir, int operation) {
  ReaderLock lock;
  const std::filesystem::path path = dir / kReaderLockFile;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return lock;
  if (!Lock(fd, operation)) {
    ::close(fd);
    return lock;
  }
  lock.fd_ = fd;
  return lock;
}

ReaderLock ReaderLock::Shared(const std::filesystem::path& dir) { return Take(dir, LOCK_SH); }

ReaderLock ReaderLock::TryShared(const std::filesystem::path& dir) {
  return Take(dir, LOCK_SH | LOCK_NB);
}

ReaderLock ReaderLock::Exclusive(const std::filesystem::path& dir) {
  ReaderLock lock;
  const std::filesystem::path path = dir / kReaderLockFile;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return lock;
  MarkChangeWaiting(fd);
  bool locked = false;
  try {
    locked = LockExclusively(fd);
  } catch (...) {
    ::close(fd);
    throw;
  }
  if (!locked) {
    ::close(fd);
    throw ReaderWaitGivenUp();
  }
  lock.fd_ = fd;
  return lock;
}

ReaderLock ReaderLock::TryExclusive(const std::filesystem::path& dir) {
  return Take(dir, LOCK_EX | LOCK_NB);
}

bool ReaderLock::MakeLockFile(const std::filesystem::path& dir) {
  const std::filesystem::path path = dir / kReaderLockFile;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return ::access(path.c_str(), F_OK) == 0;
  ::close(fd);
  return true;
}

ReaderLock::ReaderLock(ReaderLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

ReaderLock& ReaderLock::operator=(ReaderLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

ReaderLock::~ReaderLock() { Release(); }

void ReaderLock::Release() {
  // Closing the descriptor drops the lock and a change's mark with it.
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

bool ReaderLock::ChangeWaiting() const {
  if (fd_ < 0) return false;
  struct flock probe = WaitingMark(F_WRLCK);
  if (::fcntl(fd_, F_OFD_GETLK, &probe) != 0) return false;
  return probe.l_type != F_UNLCK;
}

void ReaderLock::StandAside() {
  if (fd_ < 0) return;
  Lock(fd_, LOCK_UN);
  while (ChangeWaiting()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  Lock(fd_, LOCK_SH);
}

}  // namespace kav
