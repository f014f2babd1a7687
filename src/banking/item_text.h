// How bank numbers and item references appear on the reconciliation screen
// and statements: numbers with leading zeros, and references either as
// their number or as stored.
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

// A reference as the statements print it, 6 columns: a reference of digits
// alone (blanks around them allowed) as its number with leading zeros
// ("  1001" gives "001001"); any other, a deposit's "DE0137" say, as stored,
// so that its letters still identify it.
std::string PrintedReference(std::string_view ref);

}  // namespace kav
