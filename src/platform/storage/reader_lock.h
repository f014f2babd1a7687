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
// A change waits for readers kReaderPatience at the most on its own; then the
// ReaderWait its program installed (the session's: a line on the screen, and
// Esc) decides whether it goes on waiting. Anyone who can open the file can
// hold it shared, so no change waits on it silently for longer.
//
// The lock is a flock on the file kReaderLockFile of the data directory,
// opened read-only where the directory cannot be written, so a reader of a
// read-only directory can take it too. A change that waits for the lock says
// so first by a shared open-file-description lock (fcntl F_OFD_SETLK) on its
// first byte, held until the change lets the lock go: a reader that reads in
// steps (stepped_reader.h) sees it and stands aside. Such locks are apart
// from flock and conflict between two descriptors even of one process.
#pragma once

#include <chrono>
#include <filesystem>

#include "platform/values/error.h"

namespace kav {

inline constexpr const char* kReaderLockFile = "KAVREAD.LCK";

// How long a change waits for readers before it tells the user.
inline constexpr std::chrono::milliseconds kReaderPatience{3000};

// What a change does once readers have held it up for kReaderPatience.
class ReaderWait {
 public:
  virtual ~ReaderWait() = default;
  // The wait has gone on past the patience: tell the user.
  virtual void Begin() = 0;
  // Asked about ten times a second while the readers still hold the lock;
  // false: the user gave up, and the change is not made.
  virtual bool KeepWaiting() = 0;
  // The wait is over, either way (only after Begin).
  virtual void End() = 0;
};

// Makes `wait` the one asked from now on, in front of any installed before;
// it must stay alive until it is removed again.
void InstallReaderWait(ReaderWait* wait);
// Takes `wait` away; the one installed before it is asked again.
void RemoveReaderWait(ReaderWait* wait);

// The change was given up while readers held the lock: nothing was changed.
class ReaderWaitGivenUp : public KavError {
 public:
  ReaderWaitGivenUp();
};

class ReaderLock {
 public:
  // Waits until no change is being applied, then holds the lock shared. A
  // directory without the lock file gives a lock that is not held; the
  // reader goes on.
  static ReaderLock Shared(const std::filesystem::path& dir);
  // As Shared, without waiting: not held while a change is being applied.
  static ReaderLock TryShared(const std::filesystem::path& dir);
  // Says a change is waiting (see ChangeWaiting), then waits until no reader
  // is loading and holds the lock exclusively: past kReaderPatience as long
  // as the installed ReaderWait says (without one, until the readers are
  // done). Throws ReaderWaitGivenUp when the user gave up. Not held when the
  // directory has no lock file (no reader can lock it either).
  static ReaderLock Exclusive(const std::filesystem::path& dir);
  // As Exclusive, without waiting: not held while a reader holds it.
  static ReaderLock TryExclusive(const std::filesystem::path& dir);
  // Makes the lock file of `dir` when it is missing and the directory can be
  // written: done by kav-setup and at each start of kav, so that the file is
  // there before readers come. False when there is none afterwards.
  static bool MakeLockFile(const std::filesystem::path& dir);

  ReaderLock() = default;  // not held
  ReaderLock(ReaderLock&& other) noexcept;
  ReaderLock& operator=(ReaderLock&& other) noexcept;
  ReaderLock(const ReaderLock&) = delete;
  ReaderLock& operator=(const ReaderLock&) = delete;
  ~ReaderLock();  // releases it

  bool held() const { return fd_ >= 0; }
  // Releases it before the object ends.
  void Release();

  // Whether a change (Exclusive) is waiting for the lock or holds it; asked
  // by a shared holder, about others. False when not held.
  bool ChangeWaiting() const;
  // For a shared holder: lets the lock go, waits until no change waits for
  // it or holds it, and takes it shared again (as Shared, waiting for a
  // change that came in between). Nothing is read meanwhile, so what was
  // read before may be stale afterwards: the caller finds out.
  void StandAside();

 private:
  static ReaderLock Take(const std::filesystem::path& dir, int operation);
  int fd_ = -1;
};

}  // namespace kav
