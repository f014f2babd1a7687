// The SWIFT MT940 reader (customer statement message), as banks deliver it
// in files: one statement or several, each from :20: on, optionally inside
// the SWIFT blocks {1:...}{2:...}{4: ... -}. :25: names the account, :60F:
// or :60M: and :62F: or :62M: the balances, and each :61: line with the
// :86: text under it (over several lines) is one statement line.
#pragma once

#include <string_view>

#include "banking/statement.h"

namespace kav {

// True when `bytes` (the start of a file is enough) look like MT940.
bool LooksLikeMt940(std::string_view bytes);

// Reads an MT940 file. Throws StatementError with the line of the first
// fault.
StatementFile ReadMt940(std::string_view bytes);

}  // namespace kav
