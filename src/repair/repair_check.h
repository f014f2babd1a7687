// The check of the transaction file (repair menu B): a printed report of the
// batches whose lines do not add up to zero.
#pragma once

#include <string_view>

#include "shell/session.h"

namespace kav {

// After "Continue", prints every batch of BATFILE whose lines in TRNFILE do
// not add up to zero in whole cents, in batch-number order, one page each:
// its lines numbered from 1 in record order, then its total. Says on the
// message line how many batches were printed, or that none was.
void DOCTRNCK(Session& s, std::string_view name);

}  // namespace kav
