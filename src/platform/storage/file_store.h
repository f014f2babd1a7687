// The one path by which the table layer changes files on disk. Every write,
// truncation, replacement and erasure of a table, an index or the journal
// passes through here, which gives two seams: a Transaction sees each change
// before it is made (and journals the original bytes), and tests make writes
// fail as a failing or full disk would.
//
// It also keeps the list of files whose content the layer holds in memory
// (CachedFile), so that pending changes can be written out, or thrown away
// after a rollback, for a whole data directory at once.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/storage/paths.h"
#include "platform/values/error.h"

namespace kav {

// Test seam: makes the layer's writes fail as a failing or full disk would.
class WriteFaults {
 public:
  // The n-th write from now (1 = the next one) fails, once.
  static void FailNthWrite(int64_t n);
  // Writes fail with "disk full" once files would grow by more than `bytes`
  // in all from now on.
  static void LimitSpace(int64_t bytes);
  static void Clear();
  // Writes attempted since the program started (each run, truncation,
  // replacement, erasure and journal append counts one).
  static int64_t Count();
};

// Sees every change to files under one directory before it is made.
class ChangeObserver {
 public:
  virtual ~ChangeObserver() = default;
  // Bytes [offset, offset + length) of `path` are about to change; a length
  // of kWholeFile means the file is about to be created, replaced or erased.
  virtual void BeforeChange(const std::filesystem::path& path, uint64_t offset,
                            uint64_t length) = 0;
  // Called after the BeforeChange calls of a batch and before its data is
  // written: what was recorded must be on disk first.
  virtual void BeforeWrite() = 0;
  static constexpr uint64_t kWholeFile = ~uint64_t{0};
};

// Installs (or with nullptr removes) the observer of the files under `root`.
void SetChangeObserver(const std::filesystem::path& root, ChangeObserver* observer);
// Whether a change to `path` made now is seen first by an observer (inside a
// Transaction: journaled, so it can be undone whatever a power cut leaves).
bool ChangesAreObserved(const std::filesystem::path& path);

// While alive, the files under `root` are read-only whatever the file
// system permits: they are opened for reading only, and every write,
// replacement or erasure under it throws KavError(kDos) before anything is
// touched. A program that only reads a ledger (a report run from the command
// line) protects the data directory this way, so that no path of the layer
// (an index rebuilt at open, a pending flush) can change it: an index rebuilt
// at open is then kept in memory only.
class WriteProtection {
 public:
  explicit WriteProtection(const std::filesystem::path& root);
  ~WriteProtection();
  WriteProtection(const WriteProtection&) = delete;
  WriteProtection& operator=(const WriteProtection&) = delete;

 private:
  std::filesystem::path root_;  // canonical
};
// True when `path` lies under the root of a live WriteProtection.
bool IsWriteProtected(const std::filesystem::path& path);

// An open file that the layer writes. Failures throw KavError(kDos) naming
// the file.
class StoredFile {
 public:
  StoredFile() = default;
  // Opens an existing file, for writing where the file system permits.
  static StoredFile Open(const std::filesystem::path& path);
  StoredFile(StoredFile&& other) noexcept;
  StoredFile& operator=(StoredFile&& other) noexcept;
  StoredFile(const StoredFile&) = delete;
  StoredFile& operator=(const StoredFile&) = delete;
  ~StoredFile();

  bool is_open() const { return fd_ >= 0; }
  bool writable() const { return writable_; }
  const std::filesystem::path& path() const { return path_; }
  uint64_t Size() const { return size_; }

  // The whole file; a file larger than `limit` bytes throws.
  std::string ReadAll(uint64_t limit) const;
  // Bytes [offset, offset + length), all of them: a file that ends before
  // throws KavError(kDatabase) "changed by another program", the file having
  // been cut short under the program.
  void ReadAt(uint64_t offset, char* to, size_t length) const;

  struct Run {
    uint64_t offset;
    const char* data;
    size_t length;
  };
  // Writes the runs in order, after the observer of the directory has seen
  // them all.
  void Write(const std::vector<Run>& runs);
  void Truncate(uint64_t size);
  void Sync();

 private:
  int fd_ = -1;
  bool writable_ = false;
  uint64_t size_ = 0;
  std::filesystem::path path_;
};

// Makes `content` the whole content of `path` at once: written to a new file
// beside it (`path` + kReplacementSuffix), which is then renamed over the old
// one.
void ReplaceFile(const std::filesystem::path& path, std::string_view content);
inline constexpr std::string_view kReplacementSuffix = ".KAVNEW";
// The same for a content of `size` bytes that `produce` hands over in pieces,
// in order, through the sink it is given, so that a large file is never held
// whole. A content of another length than `size` is not put in place.
using ContentSink = std::function<void(std::string_view)>;
void ReplaceFileFrom(const std::filesystem::path& path, uint64_t size,
                     const std::function<void(const ContentSink&)>& produce);
// Erases the replacements that a program which died, or lost power, left
// half-written in `dir` (not its subfolders). Returns how many there were.
int RemoveUnfinishedReplacements(const std::filesystem::path& dir);
// Erases `path`; false when there was none.
bool EraseFile(const std::filesystem::path& path);
// Makes what was written to `path` durable (fsync); a missing file is skipped.
void SyncPath(const std::filesystem::path& path);

// The canonical path of `path`, a table or index of the data directory whose
// root is `root`, checked to be a file of that directory: throws
// KavError(kDos) naming it when `path` is itself a symbolic link, or when the
// file lies (links on the way resolved) outside the directory, since its
// changes would pass the directory's journal by. A file not there yet is
// judged by where it would be made.
std::filesystem::path FileOfDataDir(const std::filesystem::path& path,
                                    const std::filesystem::path& root);

// A file whose content the layer keeps in memory with changes not yet on disk.
class CachedFile {
 public:
  virtual ~CachedFile() = default;
  virtual const std::filesystem::path& cached_path() const = 0;  // canonical
  // Lower ranks are written first (tables before their indexes).
  virtual int flush_rank() const = 0;
  // Writes the pending changes; throws KavError on failure.
  virtual void WriteBack() = 0;
  // Whether WriteBack has anything to write.
  virtual bool has_pending() const = 0;
  // Throws away what is in memory and reads the file again (after a rollback).
  virtual void Reload() = 0;
};

void RegisterCachedFile(CachedFile* file);
void UnregisterCachedFile(CachedFile* file);
// The cached file of that canonical path and rank, or nullptr.
CachedFile* FindCachedFile(const std::filesystem::path& canonical, int rank);
// Write back / reload every cached file under `canonical_root` (every one when
// the root is empty), lower ranks first.
void WriteBackCachedFiles(const std::filesystem::path& canonical_root);
// The folders holding a cached file with pending changes (canonical).
std::vector<std::filesystem::path> FoldersWithPendingChanges();
void ReloadCachedFiles(const std::filesystem::path& canonical_root);

// A failure that could not be thrown where it happened (while closing a table
// in a destructor) is kept and thrown by the next call of RaiseDeferredError,
// which the layer makes at its entry points.
void DeferError(const KavError& error);
void RaiseDeferredError();
// Forgets a kept failure: a rollback undoes the writes it was about.
void ClearDeferredError();

namespace internal {
// While alive, writes pass no observer and no injected fault: a rollback
// must be able to restore what it journaled.
class RecoveryScope {
 public:
  RecoveryScope();
  ~RecoveryScope();
  RecoveryScope(const RecoveryScope&) = delete;
  RecoveryScope& operator=(const RecoveryScope&) = delete;
};
// The journal's own writes: counted and faulted like every write, never
// observed. Failures throw KavError(kDos) naming `path`.
void AppendRaw(int fd, const std::filesystem::path& path, uint64_t offset, const char* data,
               size_t length);
void TruncateRaw(int fd, const std::filesystem::path& path, uint64_t size);
void SyncRaw(int fd, const std::filesystem::path& path);
// A write this layer does not make itself (a file copied for a backup, a
// folder renamed) is counted and faulted like its own: throws the injected
// fault naming `path`. `growth` is how many bytes it adds to the disk.
void CountWrite(const std::filesystem::path& path, uint64_t growth);
// Unlinks `path`; false when it could not (a missing file counts as done).
bool UnlinkRaw(const std::filesystem::path& path);
// Opens `path` for reading and writing, creating it when missing; -1 with
// errno set on failure, ELOOP when `path` is a symbolic link (the journal
// and the files it restores are the directory's own, never written through
// a link).
int OpenCreating(const std::filesystem::path& path);
// Makes the entries of the directory `dir` durable (files created, renamed
// or erased in it). Throws KavError(kDos) when the directory cannot be
// opened or synced.
void SyncDirectory(const std::filesystem::path& dir);
}  // namespace internal

}  // namespace kav
