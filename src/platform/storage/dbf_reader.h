// Reading the structure of a DBF file from its bytes: the header and field
// descriptors checked against each other and against the file's size, so that
// damaged or foreign files are refused or reported before any record is read.
#pragma once

#include <cstdint>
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
};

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
