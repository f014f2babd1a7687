// Proves a change of a data directory all-or-nothing by failing each of its
// writes in turn, as a failing disk would: after every run the files are
// byte for byte as they were before it, or, when the change says it was
// made, as after an unfaulted run, and what the change says matches what it
// left. Header-only (platform layer and GoogleTest only), so that the tests
// of every layer can use it.
//
//   ExpectAllOrNothing({.root = dir()}, [&] {
//     PostBatch(s(), tables, 2, day);   // a KavError out of it: "not made"
//     return true;                      // or false: the change said "not made"
//   });
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/storage/dbf_format.h"
#include "platform/values/error.h"
#include "platform/storage/file_store.h"

namespace kav::testing {

// The files under a directory with their bytes, by path relative to it.
using DirImage = std::map<std::string, std::string>;

struct WriteSweep {
  // The data directory whose files are compared.
  std::filesystem::path root;
  // Files (by relative path) outside the comparison, and never put back: the
  // print spool, the work files of a screen. Nothing is left out by default.
  std::function<bool(const std::string& relative)> ignore = {};
  // Runs after each run of the change with faults off, before the files are
  // compared: fixes what differs from one run to the next (a salted hash).
  std::function<void()> settle = {};
  // A change of more writes than this has them sampled evenly, its first and
  // last write always among them.
  int max_runs = 40;
};

// Every file under the sweep's root that it compares, with its bytes.
inline DirImage ReadDirImage(const WriteSweep& sweep) {
  DirImage files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(sweep.root)) {
    if (!entry.is_regular_file()) continue;
    const std::string rel = std::filesystem::relative(entry.path(), sweep.root).string();
    if (sweep.ignore && sweep.ignore(rel)) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    files[rel] = bytes.str();
  }
  return files;
}

// The files that differ between two images, or that are in one only.
inline std::vector<std::string> ChangedFiles(const DirImage& a, const DirImage& b) {
  std::vector<std::string> names;
  for (const auto& [name, bytes] : a) {
    auto it = b.find(name);
    if (it == b.end() || it->second != bytes) names.push_back(name);
  }
  for (const auto& [name, bytes] : b) {
    if (!a.count(name)) names.push_back(name);
  }
  return names;
}

namespace internal {

// The image with the seal of each run index blanked: it names the table's
// file by its modification time, which a table written again with the same
// bytes (a table made again outside a change) does not keep.
inline DirImage Unsealed(DirImage files) {
  for (auto& [name, bytes] : files) {
    if (bytes.size() < 16) continue;
    const bool runs = bytes.compare(0, 8, "KAVRUN01") == 0;
    if (!runs && bytes.compare(0, 8, "KAVIDX01") != 0) continue;
    const size_t key = static_cast<uint8_t>(bytes[12]) | static_cast<uint8_t>(bytes[13]) << 8;
    // After the header (an entry index's also gives its entry size) and the
    // record count, record length and fingerprint.
    const size_t identity = 16 + key + 3 + (runs ? 0 : 4) + 8 + 16;
    if (bytes.size() >= identity + 16) std::fill_n(bytes.begin() + identity, 16, '\0');
  }
  return files;
}

// The image with the date of last update of each table blanked: two runs on
// either side of midnight write different dates and the same change.
inline DirImage Undated(DirImage files) {
  files = Unsealed(std::move(files));
  for (auto& [name, bytes] : files) {
    std::string ext = std::filesystem::path(name).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), ::toupper);
    if (ext != ".DBF" || bytes.size() < dbf::kHeaderSize) continue;
    for (size_t i = 0; i < 3; ++i) bytes[dbf::kUpdateDateOffset + i] = '\0';
  }
  return files;
}

inline std::string Joined(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

// Makes the files `now` hold what `image` holds again, past the table layer
// (no write counted or faulted), and makes the open tables read them again.
inline void PutBack(const WriteSweep& sweep, const DirImage& image, const DirImage& now) {
  const std::vector<std::string> changed = ChangedFiles(image, now);
  for (const std::string& name : changed) {
    auto it = image.find(name);
    if (it == image.end()) {
      std::filesystem::remove(sweep.root / name);
    } else {
      std::ofstream(sweep.root / name, std::ios::binary | std::ios::trunc) << it->second;
    }
  }
  if (!changed.empty()) ReloadCachedFiles(CanonicalPath(sweep.root));
}

// The write numbers to fail: all of 1..writes, or an even sample of them.
inline std::vector<int64_t> FaultPoints(int64_t writes, int max_runs) {
  std::vector<int64_t> points;
  if (writes <= max_runs) {
    for (int64_t n = 1; n <= writes; ++n) points.push_back(n);
    return points;
  }
  for (int i = 0; i < max_runs; ++i) {
    points.push_back(1 + (writes - 1) * i / (max_runs - 1));
  }
  return points;
}

struct RunResult {
  bool said_made = false;
  std::string error;   // what a KavError out of the change said
  int64_t writes = 0;  // attempted, the failed one included
};

inline RunResult RunOnce(const WriteSweep& sweep, const std::function<bool()>& change,
                         int64_t fail_at) {
  RunResult r;
  const int64_t start = WriteFaults::Count();
  if (fail_at > 0) WriteFaults::FailNthWrite(fail_at);
  try {
    r.said_made = change();
  } catch (const KavError& e) {
    r.error = e.what();
  }
  WriteFaults::Clear();
  r.writes = WriteFaults::Count() - start;
  if (sweep.settle) sweep.settle();
  return r;
}

}  // namespace internal

// Runs `change` once without a fault, which must make it, then again with
// its N-th write failing for each N of that run's writes (or an even sample),
// the files put back as they were before each run. `change` returns true
// when it says it made the change, false (or a KavError out of it) when it
// says it did not. Returns the number of writes of the unfaulted run.
inline int64_t ExpectAllOrNothing(const WriteSweep& sweep, const std::function<bool()>& change) {
  using namespace internal;
  WriteFaults::Clear();
  const DirImage before = ReadDirImage(sweep);
  const RunResult clean = RunOnce(sweep, change, 0);
  EXPECT_TRUE(clean.said_made) << "the change, unfaulted, was not made: " << clean.error;
  DirImage now = ReadDirImage(sweep);
  const DirImage after = Undated(now);
  EXPECT_FALSE(ChangedFiles(before, now).empty()) << "the change wrote nothing";
  EXPECT_GT(clean.writes, 0);
  for (int64_t n : FaultPoints(clean.writes, sweep.max_runs)) {
    SCOPED_TRACE("write " + std::to_string(n) + " of " + std::to_string(clean.writes) + " failing");
    PutBack(sweep, before, now);
    const RunResult run = RunOnce(sweep, change, n);
    now = ReadDirImage(sweep);
    const bool as_before = ChangedFiles(Unsealed(before), Unsealed(now)).empty();
    const bool as_after = ChangedFiles(after, Undated(now)).empty();
    if (!as_before && !as_after) {
      ADD_FAILURE() << "left half-made; differ from before: " << Joined(ChangedFiles(before, now))
                    << "; from after: " << Joined(ChangedFiles(after, Undated(now)));
      return clean.writes;
    }
    if (run.said_made != as_after) {
      ADD_FAILURE() << (run.said_made ? "said made, left as before"
                                      : "said not made, left made: " + run.error);
      return clean.writes;
    }
    if (run.writes < n) {
      EXPECT_TRUE(as_after) << "fewer writes than the unfaulted run";
    }
  }
  // After all the failures the change still comes out the same.
  PutBack(sweep, before, now);
  const RunResult last = RunOnce(sweep, change, 0);
  EXPECT_TRUE(last.said_made) << last.error;
  EXPECT_EQ(Joined(ChangedFiles(after, Undated(ReadDirImage(sweep)))), "")
      << "the change made after the failed runs differs from the first";
  return clean.writes;
}

}  // namespace kav::testing
