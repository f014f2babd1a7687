// Test seam: the sequence of disk operations the table layer issues under one
// directory (writes, truncations, syncs, creations, renames, erasures), in the
// order it issues them, so that a test can rebuild the files a power cut at
// any point could have left (power_cut.h). Recording costs nothing while off.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kav {

struct DiskOp {
  enum Kind {
    kCreate,    // `path` made (or emptied) as a new file
    kWrite,     // `data` written at `offset` of `path`
    kTruncate,  // `path` cut or extended to `offset` bytes
    kSync,      // the content of `path` made durable
    kRename,    // `path` (a file, or a folder with its files) renamed over `to`
    kUnlink,    // `path` erased
    kSyncDir,   // the entries of the directory `path` made durable
  };
  Kind kind;
  std::string path;  // relative to the recorded directory, "/" between folders; "." for it
  std::string to;
  uint64_t offset = 0;
  std::string data;
};

class DiskOpLog {
 public:
  // Starts recording the operations on files under `root`, forgetting any
  // recorded before.
  static void Start(const std::filesystem::path& root);
  // Stops and returns what was recorded.
  static std::vector<DiskOp> Stop();
};

namespace internal {
// Called by file_store for every operation that reaches the disk; a path
// outside the recorded directory, or no recording, is ignored.
bool DiskOpLogActive();
void LogDiskOp(DiskOp::Kind kind, const std::filesystem::path& path, uint64_t offset = 0,
               std::string_view data = {}, const std::filesystem::path& to = {});
}  // namespace internal

}  // namespace kav
