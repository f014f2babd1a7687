// One batch of the batch register (BATFILE, layout "BATTMPLT"): its number,
// type, dates and whether it is closed and posted. The one place that reads
// a batch record from the table and writes one into it.
#pragma once

#include <string>
#include <string_view>

#include "platform/storage/dbf_table.h"
#include "platform/values/date.h"

namespace kav {

struct BatchRecord {
  int BATID = 0;
  std::string BATTYPE;  // the batch screen's letter, padded to 1
  Date BATDATE;         // the date the batch was opened with
  Date BATDATEPST;      // the date it was posted; empty until then
  bool BATPOST = false;
  bool BATCLOSED = false;

  // An index key ordering the batches by type, then by number.
  static constexpr std::string_view kNumberField = "BATID";
  static constexpr std::string_view kTypeNumberKey = "battype+STR(batid,5,0)";

  bool operator==(const BatchRecord&) const = default;

  // The fields of the current record of `batches` (empty values at Eof).
  static BatchRecord Read(const Table& batches);
  // Replaces the fields of the current record of `batches` with these values,
  // writing only those that differ (a field left alone keeps its bytes);
  // text longer than its field is cut, a number too wide for its field is
  // refused with KavError before anything is written.
  void WriteTo(Table& batches) const;
  // Appends a record holding these values, every field written, to `batches`
  // and leaves it current; a number too wide is refused as WriteTo refuses
  // it, after the blank record is appended (the caller's transaction takes
  // it back).
  void AppendTo(Table& batches) const;
};

}  // namespace kav
