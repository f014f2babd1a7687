#include "platform/storage/reader_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <utility>

namespace kav {

ReaderLock ReaderLock::Take(const std::filesystem::path& dir, int operation) {
  ReaderLock lock;
  const std::filesystem::path path = dir / kReaderLockFile;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return lock;
  int rc;
  do {
    rc = ::flock(fd, operation);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    ::close(fd);
    return lock;
  }
  lock.fd_ = fd;
  return lock;
}

ReaderLock ReaderLock::Shared(const std::filesystem::path& dir) {
  return Take(dir, LOCK_SH);
}

ReaderLock ReaderLock::TryShared(const std::filesystem::path& dir) {
  return Take(dir, LOCK_SH | LOCK_NB);
}

ReaderLock ReaderLock::Exclusive(const std::filesystem::path& dir) {
  return Take(dir, LOCK_EX);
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
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));  // closing the descriptor drops the lock
}

}  // namespace kav
