// Finding and stepping through the records of a chart (the ledger chart or
// the budget chart) in account-number order: the exact search on a whole
// code, and the steps of the heading and account screens, which skip the
// records of the other kind.
#pragma once

#include <string>
#include <string_view>

#include "platform/storage/dbf_table.h"

namespace kav {

// The chart's ACCNUMBER of the current record (8 characters, padded).
std::string ChartCode(const Table& chart);

// Seeks the whole 8-character code (padded with blanks): true on the record
// whose ACCNUMBER is exactly that code; otherwise false with the chart at end
// of file, even where a longer code begins with it.
bool SeekCode(Table& chart, std::string_view code);

// Skips `direction` (1 or -1) records at a time until a record meets `stop`,
// or end or beginning of the table is reached.
void SkipUntil(Table& chart, int direction, const RecordPredicate& stop);

// From the top, the first record that meets `stop` (end of file when none).
void FirstWhere(Table& chart, const RecordPredicate& stop);

// For a `code` the chart no longer holds (deleted, or never saved): the
// record meeting `stop` that follows (direction 1) or precedes (-1) the place
// the code would have in account-number order, or end or beginning of table.
void StepFromGap(Table& chart, std::string_view code, int direction, const RecordPredicate& stop);

}  // namespace kav
