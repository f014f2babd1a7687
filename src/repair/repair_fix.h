// The fix of the transaction file (repair menu C): the amounts of the lines
// of a batch that does not add up to zero, corrected one by one.
#pragma once

#include <string_view>

#include "shell/session.h"

namespace kav {

// Asks for a batch that does not add up to zero, then for the number of one
// of its lines (1 for its first in TRNFILE) and that line's new amount, until
// Esc; each amount is written at once, as one change. The balances posted
// from the lines are not adjusted: the rebuild of balances does that.
void DOCTRNFX(Session& s, std::string_view name);

}  // namespace kav
