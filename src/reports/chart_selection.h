// The chart records an account-range report lists: the accounts, headings
// and sub-headings whose codes lie in the range, and the heading and
// sub-heading records of the start code, so that a range starting inside a
// heading still prints that heading's captions.
#pragma once

#include <string>

#include "platform/storage/dbf_table.h"
#include "shell/session.h"

namespace kav {

// The record filter on ACCNUMBER for the compact range CODESTART to
// CODEFINISH (inclusive), heading and sub-heading of CODESTART included.
RecordPredicate ChartRangeWithCaptions(const std::string& CODESTART,
                                       const std::string& CODEFINISH);

// ACCFILE by account number, filtered with ChartRangeWithCaptions, at its
// first record.
Table OpenChartRange(Session& s, const std::string& CODESTART, const std::string& CODEFINISH);

// How a chart record is printed: a heading, a sub-heading or an account.
enum class ChartRecordKind { kHeading, kSubHeading, kAccount };
ChartRecordKind KindOf(std::string_view ACCNUMBER);

}  // namespace kav
