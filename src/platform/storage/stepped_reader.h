// A reader of the data directory that holds the readers' lock shared in
// short steps: at each window of records the table layer reads from a file,
// it looks whether a change is waiting for the lock; if one is, it notes the
// directory's fingerprint, stands aside until the change is made, and takes
// the lock again. The same fingerprint: nothing changed, the read goes on.
// Another: what was read is a view that has gone, and the read ends with
// ViewChanged, for the program to start it again.
//
//   try {
//     SteppedReader reading(dir, true);
//     ... open and read the tables, make the report ...
//   } catch (const ViewChanged&) {
//     ... discard what was made, and read again ...
//   }
//
// (app/command_login.h's ReadInSteps is that loop for the reading programs.)
// The change waits at most the time between two read steps; a long stretch
// without one (a sort of work files) holds it as the plain lock would.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "platform/storage/reader_lock.h"
#include "platform/values/pause_point.h"

namespace kav {

// The tables changed while a stepped reader stood aside. Deliberately no
// std::exception nor KavError, so that no handler of the report code that
// turns an error into a message takes it for one.
struct ViewChanged {};

// What the regular files of a data directory are as of a moment: per name,
// the size, the times of the last change of the contents and of the inode,
// and the inode. Any write changes the inode's time, which no program can
// set back, and a file put in place by a rename has another inode.
struct DirFingerprint {
  struct File {
    uint64_t size = 0;
    int64_t mtime_ns = 0;
    int64_t ctime_ns = 0;
    uint64_t inode = 0;
    bool operator==(const File&) const = default;
  };
  std::map<std::string, File> files;
  bool operator==(const DirFingerprint&) const = default;
  // The latest inode time of any file (0 without files).
  int64_t latest_ctime_ns() const;
};
DirFingerprint TakeFingerprint(const std::filesystem::path& dir);

class SteppedReader : private PauseHandler {
 public:
  // How often at most a read step asks whether a change is waiting.
  static constexpr std::chrono::milliseconds kAskEvery{2};

  // Takes the readers' lock of `dir` shared, waiting as ReaderLock::Shared
  // does. With `steps`, this thread's read steps stand aside for a waiting
  // change until the reader ends; without, it holds the lock throughout.
  SteppedReader(const std::filesystem::path& dir, bool steps);
  ~SteppedReader();  // lets the lock go
  SteppedReader(const SteppedReader&) = delete;
  SteppedReader& operator=(const SteppedReader&) = delete;

  bool held() const { return lock_.held(); }
  // Lets the lock go before the reader ends; no more steps aside.
  void Release();
  // How many times it stood aside and found nothing changed.
  int stood_aside() const { return stood_aside_; }

  // A read step of this thread: called by the table layer before it reads
  // a window of records from a file. Throws ViewChanged when the reader
  // stood aside and the directory changed meanwhile. Cheap when no stepped
  // reader is installed, or it asked less than kAskEvery ago.
  static void Step() {
    if (current_ != nullptr) current_->AtStep();
  }

 private:
  void AtStep();
  // A pause point (pause_point.h): as a step, but a change of the directory
  // let through here only marks the view spoiled, for the next step to end
  // the read with ViewChanged. A read that ends without another step read
  // nothing after the change, and stands.
  void AtPause() override;
  // Lets a waiting change through, if one waits; false when the directory
  // changed meanwhile.
  bool LetChangeThrough();
  void Install();
  void Uninstall();

  static thread_local SteppedReader* current_;

  std::filesystem::path dir_;
  ReaderLock lock_;
  bool steps_ = false;
  bool installed_ = false;
  SteppedReader* outer_ = nullptr;
  PauseHandler* outer_pause_ = nullptr;
  bool spoiled_ = false;  // a change was let through at a pause point
  std::chrono::steady_clock::time_point asked_{};
  int steps_since_ask_ = 0;
  int stood_aside_ = 0;
};

}  // namespace kav
