// The ISO 20022 camt.053 reader (bank-to-customer statement): every version
// by its namespace, urn:iso:std:iso:20022:tech:xsd:camt.053.001.NN. Each
// Stmt gives a statement with its account (IBAN or other id), its booked
// opening and closing balances (OPBD, CLBD) and its entries; an entry that
// batches several transactions (NtryDtls/TxDtls with their own amounts)
// gives one line per transaction.
#pragma once

#include <string_view>

#include "banking/statement.h"

namespace kav {

// True when `bytes` (the start of a file is enough) are a camt.053 document.
bool LooksLikeCamt053(std::string_view bytes);

// Reads a camt.053 file. Throws StatementError with the line of the first
// fault.
StatementFile ReadCamt053(std::string_view bytes);

}  // namespace kav
