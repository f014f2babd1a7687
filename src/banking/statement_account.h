// Whether a statement belongs to a bank of the ledger: the account the
// statement names (OFX ACCTID, the IBAN or account of camt.053, MT940 :25:)
// against the bank's own account number BNKACCEXT and sorting code BNKSORT.
// A statement for another account is never applied without the user's word.
#pragma once

#include <string>
#include <string_view>

#include "banking/statement.h"

namespace kav {

struct [[nodiscard]] AccountCheck {
  bool same = false;
  std::string warning;  // why not, in one line of the message line; empty when same
};

// Compares by digits, leading zeros aside: the statement's account must be
// the bank's account number or end in it (an IBAN ends in the account), and
// a sorting code the statement names must be the bank's, or stand in its
// IBAN. A bank without an account number matches nothing; a statement that
// names no account (most CSV exports) is taken as the bank's.
AccountCheck CheckStatementAccount(const Statement& st, int bank, std::string_view BNKACCEXT,
                                   std::string_view BNKSORT);

}  // namespace kav
