// One transaction line, as the work table TEMPTRN, the open-batch lines and
// the history all hold it (one layout, "TRNTMPLT"): the one place that reads
// a line from a record and writes one into a record.
#pragma once

#include <string>

#include "platform/values/date.h"
#include "platform/storage/dbf_table.h"
#include "platform/values/money.h"

namespace kav {

struct TransactionLine {
  std::string TRNLEDGER = "GL";
  int TRNBATCHID = 0;
  std::string TRNTYPE;
  Date TRNDATE;
  std::string TRNREF;
  int TRNBANK = 0;  // the bank of a bank line; 0 on every other line
  std::string TRNNARR1;
  std::string TRNNARR2;
  std::string TRNACC;  // compact account code
  Money TRNAMT;        // debits positive, credits negative

  // The line in the current record of `t` (empty values at Eof).
  static TransactionLine Read(const Table& t);
  // Replaces every field of the current record of `t` with this line.
  void WriteTo(Table& t) const;
  // Appends a record holding this line to `t` and leaves it current.
  void AppendTo(Table& t) const;
};

}  // namespace kav
