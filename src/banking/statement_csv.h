// The reader of banks' CSV exports. Every bank lays its export out its own
// way, so the reader follows a mapping kept per bank: which column holds the
// date (and in what order its parts stand), the amount or a debit and a
// credit column, the reference, the cheque number and the text; the
// delimiter, the decimal separator and the lines to skip before the entries.
#pragma once

#include <string>
#include <string_view>

#include "banking/statement.h"

namespace kav {

struct CsvMapping {
  char delimiter = ';';
  char decimal = ',';
  int skip = 1;                            // lines before the first entry
  int date_column = 1;                     // columns count from 1; 0: none
  std::string date_format = "DD.MM.YYYY";  // DD, MM, YY or YYYY, any separator
  int amount_column = 0;                   // signed amount; 0 when debit and credit are apart
  int debit_column = 0;                    // money out, written without a sign or with '-'
  int credit_column = 0;                   // money in
  int reference_column = 0;
  int cheque_column = 0;
  int text_column = 0;
};

// Empty when `m` can read a file; otherwise the few words that say why not
// (no date column, neither an amount nor a debit and a credit column, a
// date format without a day, a month and a year).
std::string MappingFault(const CsvMapping& m);

// Reads a CSV export by `mapping`. Throws StatementError with the line of
// the first fault: a quote left open, a mapped column missing on a line, a
// date or an amount that does not parse.
StatementFile ReadCsv(std::string_view bytes, const CsvMapping& mapping);

}  // namespace kav
