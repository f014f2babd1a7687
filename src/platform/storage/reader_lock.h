// Readers beside the program: a lock, separate from the session lock that
// keeps out a second writer, that a reader of the data directory (the report
// program) takes shared while it loads the tables of one report, and that
// every change takes exclusively while it is applied (a Transaction from its
// journal's start to its commit or rollback, which the flush of pending writes
// before a wait for a key is too). A reader therefore never sees a change
// half-applied, and never waits for a user at a screen.
//
//   {
//     ReaderLock lock = ReaderLock::Shared(dir);
//     ... open and read the report's tables ...
//   }  // released
//
// The lock is a flock on the file kReaderLockFile of the data directory,
// opened read-only where the directory cannot be written, so a reader of a
// read-only directory can take it too.
#pragma once

#include <filesystem>

namespace kav {

inline constexpr const char* kReaderLockFile = "KAVREAD.LCK";

class ReaderLock {
 public:
  // Waits until no change is being applied, then holds the lock shared. A
  // directory without the lock file gives a lock that is not held; the
  // reader goes on.
  static ReaderLock Shared(const std::filesystem::path& dir);
  // As Shared, without waiting: not held while a change is being applied.
  static ReaderLock TryShared(const std::filesystem::path& dir);
  // Waits until no reader is loading, then holds the lock exclusively. Not
  // held when the directory has no lock file (no reader can lock it either).
  static ReaderLock Exclusive(const std::filesystem::path& dir);
  // Makes the lock file of `dir` when it is missing and the directory can be
  // written: done by kav-setup and at each start of kav, so that the file is
  // there before readers come. False when there is none afterwards.
  static bool MakeLockFile(const std::filesystem::path& dir);

  ReaderLock(ReaderLock&& other) noexcept;
  ReaderLock& operator=(ReaderLock&& other) noexcept;
  ReaderLock(const ReaderLock&) = delete;
  ReaderLock& operator=(const ReaderLock&) = delete;
  ~ReaderLock();  // releases it

  bool held() const { return fd_ >= 0; }
  // Releases it before the object ends.
  void Release();

 private:
  ReaderLock() = default;
  static ReaderLock Take(const std::filesystem::path& dir, int operation);
  int fd_ = -1;
};

}  // namespace kav
