// Reading the structure of a DBF file from its bytes: the header and field
// descriptors checked against each other and against the file's size, so that
// damaged or foreign files are refused or reported before any record is read.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/values/refusal.h"
#include "platform/storage/record_layout.h"

namespace kav {

struct DbfStructure {
  RecordLayout layout;
  size_t header_length = 0;
  uint32_t header_count = 0;  // the record count the header claims
  uint32_t record_count = 0;  // whole records present and readable
  // Damage that leaves the records readable (a count that disagrees with the
  // file, a torn last record, a bad deletion flag): one line each. A table
  // with problems is read as it is and refuses changes until repaired.
  std::vector<std::string> problems;
  // False when the deletion flags are still to be checked (CheckDbfFlags).
  bool flags_checked = true;
};

// Where ReadDbfStructure reads a file: its size, and a reader of `n` bytes at
// `at` (always inside the size) that fills them all or throws KavError.
struct DbfSource {
  uint64_t size = 0;
  std::function<void(uint64_t at, char* to, size_t n)> read;
};
// The structure check reads records and what lies past them this many bytes
// at a time, so that checking a large table holds one window of it.
inline constexpr size_t kDbfWindowBytes = size_t{1} << 16;

// The same as below, reading the file through `file` a window at a time;
// without `check_flags` the last phase is left to CheckDbfFlags.
Refusal ReadDbfStructure(const DbfSource& file, DbfStructure* out, bool check_flags = true);
// The last phase of the check, on a structure read without it: the bad
// deletion flags are added to out->problems.
void CheckDbfFlags(const DbfSource& file, DbfStructure* out);

// Checks `file` (the whole file) and fills `out`, in four phases: the fixed
// header, the field descriptors, the records present against the count, the
// deletion flags. Accepted for a readable table, with its damage in
// out->problems; refused with why it is not a valid table (too short, a field
// descriptor that is garbage or runs past the record, lengths of 0, no 0x0D,
// unsupported field types), `out` then untouched. Never reads outside `file`.
Refusal ReadDbfStructure(std::string_view file, DbfStructure* out);

// Header and descriptors (ending with 0x0D) of a table with `layout` holding
// `count` records, dated today.
std::string BuildDbfHeader(const RecordLayout& layout, uint32_t count);

// Stores a new record count into a header built by BuildDbfHeader.
void PutRecordCount(char* header, uint32_t count);

}  // namespace kav
