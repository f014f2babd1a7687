// The OFX reader: OFX 1.x in SGML (a block of "KEY:VALUE" header lines,
// then tags of which the leaves are seldom closed) and OFX 2.x in XML, QFX
// (Quicken's OFX) included. Bank and credit-card statements are read:
// BANKACCTFROM or CCACCTFROM, LEDGERBAL and the STMTTRN entries.
#pragma once

#include <string_view>

#include "banking/statement.h"

namespace kav {

// True when `bytes` (the start of a file is enough) are OFX of either kind.
bool LooksLikeOfx(std::string_view bytes);

// Reads an OFX file. Throws StatementError with the line of the first fault.
StatementFile ReadOfx(std::string_view bytes);

}  // namespace kav
