// The rule every repair that reads the ledger's tables keeps: it starts only
// on sound tables. A table whose file disagrees with its header may hide
// records or lack them, and figures worked out from it would be wrong, so
// the check, the fix and the rebuild refuse such a table with its damage and
// the advice to re-index, which mends it and says what it found.
#pragma once

#include <string>
#include <vector>

#include "shell/session.h"

namespace kav {

// Opens each of `tables` that exists, reading only, and when one of them
// lists damage shows the first as
//   "TRN001.DBF is damaged: 4 records beyond the count - use Reindex first"
// on the message line and returns true; nothing is written either way. A
// table that cannot be opened at all is left to the repair's own open, which
// says why.
bool RefusedForDamage(Session& s, const std::vector<std::string>& tables);

}  // namespace kav
