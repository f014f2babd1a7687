#include "platform/storage/stepped_reader.h"

#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <exception>
#include <system_error>
#include <thread>

namespace kav {
namespace fs = std::filesystem;

namespace {

int64_t Nanoseconds(const struct timespec& t) {
  return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The file system stamps a write with the coarse clock. Once that clock has
// passed every inode time of the fingerprint, any later write stamps a later
// time, so a file written in the same tick as its last change cannot pass
// for untouched. False when the clock does not get there soon (it was set
// back): the reader then holds on rather than trust the times.
bool ClockPastEveryChange(const DirFingerprint& f) {
  const int64_t latest = f.latest_ctime_ns();
  for (int i = 0; i < 50; ++i) {
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    if (Nanoseconds(now) > latest) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

}  // namespace

thread_local SteppedReader* SteppedReader::current_ = nullptr;

int64_t DirFingerprint::latest_ctime_ns() const {
  int64_t latest = 0;
  for (const auto& [name, file] : files) latest = std::max(latest, file.ctime_ns);
  return latest;
}

DirFingerprint TakeFingerprint(const fs::path& dir) {
  DirFingerprint f;
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(dir, ec)) {
    struct stat st {};
    if (::lstat(e.path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    f.files[e.path().filename().string()] = {static_cast<uint64_t>(st.st_size),
                                             Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim),
                                             static_cast<uint64_t>(st.st_ino)};
  }
  return f;
}

SteppedReader::SteppedReader(const fs::path& dir, bool steps)
    : dir_(dir), lock_(ReaderLock::Shared(dir)), steps_(steps) {
  if (steps_ && lock_.held()) Install();
}

SteppedReader::~SteppedReader() { Release(); }

void SteppedReader::Release() {
  Uninstall();
  lock_.Release();
}

void SteppedReader::Install() {
  outer_ = current_;
  current_ = this;
  outer_pause_ = SetPauseHandler(this);
  installed_ = true;
  asked_ = std::chrono::steady_clock::now();
}

void SteppedReader::Uninstall() {
  if (!installed_) return;
  if (current_ == this) current_ = outer_;
  SetPauseHandler(outer_pause_);
  installed_ = false;
}

void SteppedReader::AtStep() {
  // While an exception unwinds, a destructor may read: never throw then.
  if (spoiled_ && std::uncaught_exceptions() == 0) throw ViewChanged{};
  // A report in an index's order reads a window for nearly every record:
  // the clock is read at every 16th step only, a few microseconds apart.
  if (++steps_since_ask_ < 16) return;
  steps_since_ask_ = 0;
  const auto now = std::chrono::steady_clock::now();
  if (now - asked_ < kAskEvery) return;
  asked_ = now;
  if (std::uncaught_exceptions() > 0) return;
  if (!LetChangeThrough()) throw ViewChanged{};
}

void SteppedReader::AtPause() {
  const auto now = std::chrono::steady_clock::now();
  if (now - asked_ < kAskEvery) return;
  asked_ = now;
  if (!LetChangeThrough()) spoiled_ = true;
}

bool SteppedReader::LetChangeThrough() {
  if (!lock_.ChangeWaiting()) return true;
  const DirFingerprint before = TakeFingerprint(dir_);
  if (!ClockPastEveryChange(before)) return true;
  lock_.StandAside();
  asked_ = std::chrono::steady_clock::now();
  if (TakeFingerprint(dir_) != before) return false;
  ++stood_aside_;
  return true;
}

}  // namespace kav
