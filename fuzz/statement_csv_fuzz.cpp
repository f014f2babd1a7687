// Reads arbitrary bytes as a bank's CSV export, under a layout with a debit
// and a credit column and one with a signed amount; the first byte also picks
// the delimiter. Nothing may crash, hang or read out of bounds.
#include <cstdint>
#include <string_view>

#include "banking/statement_csv.h"
#include "banking/statement_file.h"
#include "banking/statement_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  kav::CsvMapping split;
  split.skip = 2;
  split.reference_column = 2;
  split.cheque_column = 3;
  split.text_column = 4;
  split.debit_column = 5;
  split.credit_column = 6;
  kav::CsvMapping signed_amount;
  signed_amount.delimiter = size > 0 && (data[0] & 1) ? ',' : '\t';
  signed_amount.decimal = '.';
  signed_amount.skip = 0;
  signed_amount.date_format = "MM/DD/YYYY";
  signed_amount.amount_column = 3;
  for (const kav::CsvMapping* m : {&split, &signed_amount}) {
    try {
      (void)kav::ReadCsv(bytes, *m);
    } catch (const kav::StatementError&) {
    }
    const kav::StatementRead read = kav::ReadStatementBytes(bytes, "FUZZ", m);
    if (read.ok() == !read.error.empty()) __builtin_trap();
  }
  return 0;
}
