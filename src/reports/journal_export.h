// The general journal of a date range for the accountant's own programs:
// every posted line of the history (a line of a batch not yet posted is left
// out; one whose batch is missing from the register counts as posted) as
//   - journal-csv: one row per line, RFC 4180, UTF-8, the columns of
//     kJournalCsvColumns;
//   - ledger: a plain-text journal for ledger-cli and hledger;
//   - beancount: the same for beancount (bean-check).
// The two journals hold one transaction per reference (consecutive lines of
// one batch, reference and date), accounts named by code and description
// under the root of their type, and first the opening balances of the range
// as one transaction: each account's balance less its posted lines dated on
// or after the start, so that every account's balance in the journal at the
// end of a range that reaches the last line is its balance in the chart.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/values/date.h"
#include "shell/session.h"

namespace kav {

enum class JournalFormat { kCsv, kLedger, kBeancount };

inline constexpr std::string_view kJournalCsvColumns =
    "date,batch,kind,reference,account,account_name,narration1,narration2,debit,credit";

struct JournalRange {
  Date start;   // first day, inclusive
  Date finish;  // last day, inclusive
  // The commodity of every amount in the two journals ("USD"): capitals,
  // digits and "'._-", starting with a capital, as beancount wants it.
  std::string commodity = "USD";
};

// Whether `code` may stand as the commodity of JournalRange.
bool IsCommodityCode(std::string_view code);

// Writes the journal of `range` in `format` to `out` from the ledger of `s`
// (read only) and returns the number of lines written; 0 when the range
// holds no posted line (what was written is then only the heads). Throws
// KavError when a table cannot be read.
int64_t WriteJournal(Session& s, JournalFormat format, const JournalRange& range,
                     std::ostream& out);

// The name of an account in each journal, from its compact code, its
// description (code page 437) and its type (ACCTYPE): the root
// ("Assets", "Liabilities", "Income", "Expenses") and then the code and the
// description, with what the format would read otherwise made harmless.
std::string LedgerAccountName(std::string_view code, std::string_view description,
                              std::string_view type);
std::string BeancountAccountName(std::string_view code, std::string_view description,
                                 std::string_view type);

// A text field of a CSV row a spreadsheet opens as text: a leading "=",
// "+", "-", "@", tab or carriage return gets an apostrophe before it.
std::string SpreadsheetSafeText(std::string text);

}  // namespace kav
