// How bank numbers, cheque numbers and references appear on the banking
// screens and reports: numbers with leading zeros, references either as
// their number or as stored, the word for cheques in its columns.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kav {

// `n` right-aligned in `width` digits, filled with leading zeros (7 in 2 gives
// "07", 1001 in 6 "001001"); a negative number keeps its "-" in front.
std::string ZeroFilled(int64_t n, int width);

// `text` right-aligned in `width` columns (cut to its first `width` when
// longer), as the word for cheques stands in labels.
std::string RightAligned(std::string_view text, int width);

// The word for cheques (CHK_ID) padded to the 6 columns of a cheque number,
// as the reports' labels and column heads give it.
std::string ChequeColumn(std::string_view CHK_ID);

// A reference as the statements print it, 6 columns: a reference of digits
// alone (blanks around them allowed) as its number with leading zeros
// ("  1001" gives "001001"); any other, a deposit's "DE0137" say, as stored,
// so that its letters still identify it.
std::string PrintedReference(std::string_view ref);

}  // namespace kav
