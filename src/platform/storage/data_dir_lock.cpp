/*
 * Keeps the flock on an open descriptor of the directory, so the lock is held just as long as fd_
 * is not negative. TryLock makes one attempt, and when another holder blocks it, FlockHolder
 * searches /proc/locks for the process that InUseMessage then names. Moving a lock hands its
 * descriptor on, so that a single object closes it.
 */
#include "platform/storage/data_dir_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <string_view>
#include <utility>

namespace kav {

DataDirLock DataDirLock::TryLock(const std::filesystem::path& dir) {
  DataDirLock lock;
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return lock;
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
    lock.fd_ = fd;
    return lock;
  }
  // Saved before close, which may overwrite errno, because the test below needs flock's own
  // reason.
  const int error = errno;
  ::close(fd);
  if (error == EWOULDBLOCK) {
    lock.in_use_ = true;
    lock.holder_ = FlockHolder(dir);
  }
  return lock;
}

DataDirLock::DataDirLock(DataDirLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), in_use_(other.in_use_), holder_(other.holder_) {}

DataDirLock& DataDirLock::operator=(DataDirLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    // The source is left with -1, so its destructor cannot close the descriptor this object now
    // owns.
    fd_ = std::exchange(other.fd_, -1);
    in_use_ = other.in_use_;
    holder_ = other.holder_;
  }
  return *this;
}

DataDirLock::~DataDirLock() {
  if (fd_ >= 0) ::close(fd_);  // closing the last descriptor drops the lock
}

std::string DataDirLock::InUseMessage() const { return LedgerInUseMessage(holder_); }

std::string LedgerInUseMessage(long holder) {
  std::string line = "Ledger in use by another KAV session";
  if (holder > 0) line += " (process " + std::to_string(holder) + ")";
  return line;
}

long FlockHolder(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return 0;
  // Lines such as "1: FLOCK  ADVISORY  WRITE 4711 fe:00:5367538 0 EOF": the
  // device as hexadecimal major:minor, then the inode. A waiter's line has
  // "->" after the number and holds nothing.
  std::ifstream locks("/proc/locks");
  std::string line;
  while (std::getline(locks, line)) {
    char kind[16] = {0};
    long pid = 0;
    unsigned major_dev = 0, minor_dev = 0;
    unsigned long inode = 0;
    // The sample line stores FLOCK, 4711, 0xfe, 0 and 5367538, five values; in a waiter's line
    // "->" shifts the words, %ld meets WRITE and the line is skipped.
    if (std::sscanf(line.c_str(), "%*d: %15s %*s %*s %ld %x:%x:%lu", kind, &pid, &major_dev,
                    &minor_dev, &inode) != 5) {
      continue;
    }
    if (std::string_view(kind) != "FLOCK") continue;
    if (major_dev == major(st.st_dev) && minor_dev == minor(st.st_dev) && inode == st.st_ino) {
      return pid > 0 ? pid : 0;
    }
  }
  return 0;
}

}  // namespace kav
