// A bank statement as read from the bank's file, whatever its format: the
// account it is for, its balances and its lines, amounts in integer cents
// (positive: money in, negative: money out, as the bank line posts to the
// bank's ledger account), texts already in code page 437.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/values/date.h"
#include "platform/values/money.h"

namespace kav {

enum class StatementFormat { kOfx, kCamt053, kMt940, kCsv };

// "OFX", "camt.053", "MT940" or "CSV".
const char* StatementFormatName(StatementFormat format);

// The day as YYYY-MM-DD, as reasons and listings give it; empty for the
// empty date.
std::string IsoDate(Date day);

struct StatementLine {
  Date date;              // booking date (value date where no other is given)
  Money amount;           // in: positive, out: negative
  std::string cheque;     // cheque number, digits only; empty when none
  std::string reference;  // the payer's or payee's reference
  std::string bank_id;    // the bank's own id of the line (FITID, AcctSvcrRef)
  std::string text;       // name, memo, remittance text, joined
  int source_line = 0;    // line of the file the entry starts on
};

struct Statement {
  std::string account;           // the account as the file names it
  std::string bank_code;         // the bank's sorting code or id, when named
  std::optional<Money> opening;  // opening (booked) balance, when stated
  std::optional<Money> closing;  // closing (booked) balance, when stated
  Date closing_date;             // the day of the closing balance
  std::vector<StatementLine> lines;
};

// Everything one file holds: one statement or several (camt.053 and MT940
// may carry one per day or per account).
struct StatementFile {
  StatementFormat format{};
  std::vector<Statement> statements;
};

}  // namespace kav
