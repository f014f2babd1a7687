// Numbers as text: STR and VAL as the ledger uses them.
#pragma once

#include <string>
#include <string_view>

#include "platform/values/money.h"

namespace kav {

// n right-aligned in `width` characters, rounded to `decimals` places (halves
// away from zero, on the number as written: 2.675 gives 2.68). When the number
// does not fit, `width` asterisks. Widths above 255 are taken as 255.
std::string STR(double n, int width = 10, int decimals = 0);
std::string STR(Money m, int width, int decimals = 2);

// The leading number of a text: optional blanks, a sign, digits, a decimal
// point and digits; 0 when there is none ("12AB" is 12, "AB" is 0).
double VAL(std::string_view text);
// The same, exactly in cents (extra decimals rounded, halves away from zero;
// beyond 10^15 units saturates).
Money VALMONEY(std::string_view text);

}  // namespace kav
