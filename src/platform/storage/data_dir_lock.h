// One program per ledger: an exclusive advisory lock (flock) on the data
// directory itself, held for as long as the lock object lives. The kernel
// drops it when the process ends, however it ends, so a crash never leaves a
// ledger locked; and it needs no lock file, so it works on a directory that
// cannot be written as well.
//
//   DataDirLock lock = DataDirLock::TryLock(dir);
//   if (lock.in_use()) { print lock.InUseMessage(); exit non-zero; }
//   ... read and write the ledger while `lock` lives ...
#pragma once

#include <filesystem>
#include <string>

namespace kav {

class DataDirLock {
 public:
  // Takes the lock on the directory `dir` without waiting, before anything
  // in it is read. When another process holds it, in_use() is true and the
  // holder's process id is looked up. A directory that cannot be opened, or
  // a file system that does not lock, gives a lock that is neither held nor
  // in use: the caller goes on and finds out about the directory its own way.
  static DataDirLock TryLock(const std::filesystem::path& dir);

  DataDirLock(DataDirLock&& other) noexcept;
  DataDirLock& operator=(DataDirLock&& other) noexcept;
  DataDirLock(const DataDirLock&) = delete;
  DataDirLock& operator=(const DataDirLock&) = delete;
  ~DataDirLock();  // releases the lock

  bool held() const { return fd_ >= 0; }
  bool in_use() const { return in_use_; }
  // The process holding the lock when in_use(); 0 when it could not be found.
  long holder() const { return holder_; }
  // "Ledger in use by another KAV session (process N)", without the process
  // part when the holder is not known.
  std::string InUseMessage() const;

 private:
  DataDirLock() = default;
  int fd_ = -1;
  bool in_use_ = false;
  long holder_ = 0;
};

// "Ledger in use by another KAV session (process N)" for the holder N, or
// without the process part when `holder` is 0 (not known).
std::string LedgerInUseMessage(long holder);

// The process that holds a flock on the file or directory `path`, read from
// /proc/locks by the device and inode of `path` (a lookup that writes
// nothing); 0 when none is listed or it cannot be read.
long FlockHolder(const std::filesystem::path& path);

}  // namespace kav
