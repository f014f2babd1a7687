// Test seam: the files a power cut could leave behind while a recorded
// sequence of disk operations (disk_ops.h) was under way. Unlike a killed
// process, a power cut loses what the page cache held: only what a sync made
// durable is certain to be on disk.
//
// The model: a write or truncation becomes durable with the next sync of the
// same file, a creation, rename or erasure with the next sync of its
// directory. For each stretch between two syncs, the states are what was
// durable when the stretch began, plus each prefix of the operations not yet
// durable (in the order they were issued), plus each such prefix with one of
// its operations dropped, or, for a write, torn (only its first half on disk).
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/storage/data_dir.h"
#include "platform/storage/disk_ops.h"

namespace kav {

// The regular files of a directory tree: relative path ("/" between folders)
// to content; the readers' lock file, which holds nothing, left out.
using FileImages = std::map<std::string, std::string>;
FileImages ReadFileImages(const std::filesystem::path& root);
// Makes `root`, which holds `now`, hold exactly `files`: only the files that
// differ are written or removed.
void WriteFileImages(const std::filesystem::path& root, const FileImages& files,
                     const FileImages& now = {});

// How many states a test tries per operation: a small even sample in the
// ordinary test run, a few thousand when KAV_POWER_CUT_FULL is set in the
// environment (the full run, made by hand).
size_t PowerCutSampleSize();
// A new empty folder for the states to be recovered in, in memory where the
// system offers one (/dev/shm), since recovery syncs every file it restores.
std::filesystem::path PowerCutScratchDir();

class PowerCutStates {
 public:
  // `before` is the directory, all of it durable, when `ops` began.
  PowerCutStates(FileImages before, std::vector<DiskOp> ops);

  size_t size() const { return total_; }
  // The files of state `i` (0 <= i < size()).
  FileImages State(size_t i) const;
  // Which operations state `i` holds, for a failure message.
  std::string Describe(size_t i) const;
  // At most `n` states spread evenly over all of them, the last one always
  // among them; every state when n >= size().
  std::vector<size_t> Sample(size_t n) const;

 private:
  struct Stretch {
    size_t durable_before = 0;     // ops before this index may be durable
    std::vector<size_t> pending;   // ops not yet durable, in order
    std::vector<size_t> first;     // first state of each prefix length, and the end
  };
  struct Choice {
    const Stretch* stretch;
    size_t prefix;
    int variant;  // 0 whole prefix, 1 one dropped, 2 one torn
    size_t which;  // position in the prefix of the dropped or torn operation
  };
  Choice Decode(size_t i) const;
  bool Tearable(size_t op) const;

  FileImages before_;
  std::vector<DiskOp> ops_;
  std::vector<size_t> inode_;        // the file each operation acts on
  std::vector<bool> folder_rename_;  // a rename of a folder, and so of every file in it
  std::vector<size_t> durable_at_;   // index of the sync that makes it durable, or ops_.size()
  std::vector<Stretch> stretches_;
  std::vector<size_t> stretch_first_;  // first state of each stretch
  size_t total_ = 0;
};

// What recovering the sampled states of a change gave.
struct PowerCutTally {
  size_t as_before = 0;  // came back as the files before the change
  size_t as_after = 0;   // as the files after it
  std::vector<std::string> neither;  // Describe() of each that came back as neither
};

// Rebuilds each of PowerCutSampleSize() states spread over `states` in a
// scratch folder, opens it as a data directory (which recovers it) and
// compares its files with `before` and `after`; then `check`, when given,
// looks at the recovered directory (state number and directory) and returns
// false to stop. Stops at the first state that is neither, too.
PowerCutTally RecoverSampledStates(const PowerCutStates& states, const FileImages& before,
                                   const FileImages& after,
                                   const std::function<bool(size_t, const DataDir&)>& check = {});

}  // namespace kav
