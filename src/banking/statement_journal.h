// Statement lines the ledger holds nothing for (bank charges, interest, a
// standing order not entered yet) made into a new open journal batch: each
// line one reference, the bank's ledger account for the line's amount
// against the account the user gives it. The batch waits to be closed and
// posted as every batch does; nothing is posted here.
//
// The batch (CreateBatch) and each of its references with its statement line
// remembered as applied (ReplaceReference), so that the same file read again
// offers the line to no second batch, are one change: a refusal or a failure
// part-way leaves no batch and no reference behind.
#pragma once

#include <string>
#include <vector>

#include "banking/statement_import.h"
#include "shell/session.h"

namespace kav {

// One statement line of the review and the compact account it is set
// against.
struct JournalLine {
  size_t line = 0;
  std::string account;
};

struct [[nodiscard]] JournalOutcome {
  int references = 0;  // references written; 0 when nothing was
  std::string error;   // why the batch was not made
  bool ok() const { return error.empty(); }
};

// The number after the highest batch of BATFILE (1 for none).
int NextBatchNumber(Session& s);

// Why `account` (compact) cannot take a journal line: "Missing account", a
// heading or sub-heading; empty when it can.
std::string JournalAccountFault(Session& s, std::string_view account);

// Makes journal batch BATCHID, dated the session date, of `lines`: line i's
// reference is "BS" and its number (BS0001 ...), the statement's text its
// first narration and the statement's date its second. Refused whole, with
// nothing written, for a batch number in use, a line applied already, an
// account that cannot take a line, or a bank without a ledger account.
JournalOutcome JournalFromLines(Session& s, const StatementReview& review, int BATCHID,
                                const std::vector<JournalLine>& lines);

}  // namespace kav
