// Sorting the entries of an index (index_file.h): the order of entries held
// in memory, and for an index too large to sort at once, sorted runs of them
// in scratch files, read back a buffer at a time for the merge that writes
// the index file. An entry is compared as unsigned bytes, as the index
// orders it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kav {

// An entry's place in a sort: its first 16 bytes as two numbers beside its
// number among the entries sorted, which settles nearly every comparison
// without touching the entries themselves.
struct SortItem {
  uint64_t a, b;
  uint32_t i;
};

// The order of the `n` entries of `esize` bytes at `base`, ascending.
std::vector<SortItem> SortedOrder(const char* base, size_t n, size_t esize);

// A sorted run of entries in a scratch file of `folder`. The file is
// unlinked as soon as it is made, so that nothing of it outlives the sort,
// whatever ends the program. Failures throw KavError (kDos) naming
// `index_name`, the index being sorted.
class SortRun {
 public:
  SortRun(const std::filesystem::path& folder, const std::string& index_name);
  ~SortRun();
  SortRun(const SortRun&) = delete;
  SortRun& operator=(const SortRun&) = delete;

  // Appends `length` bytes.
  void Write(const char* data, size_t length, const std::string& index_name);
  // Up to `length` bytes from `at`; how many were read.
  size_t Read(uint64_t at, char* to, size_t length, const std::string& index_name) const;
  uint64_t size() const { return size_; }

 private:
  int fd_ = -1;
  uint64_t size_ = 0;
};

// Reads a run back a buffer at a time, one entry current.
struct RunCursor {
  const SortRun* run = nullptr;
  uint64_t next_at = 0;  // where the buffer's next fill starts
  std::vector<char> buffer;
  size_t held = 0, at = 0;
  const char* entry() const { return buffer.data() + at; }
  // Reads the next buffer of entries; false at the end of the run.
  bool Fill(size_t esize, const std::string& index_name);
  // Moves to the next entry; false at the end of the run.
  bool Advance(size_t esize, const std::string& index_name);
};

}  // namespace kav
