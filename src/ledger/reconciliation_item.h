// One reconciliation item: a cheque (BRCFILE), a deposit (BRDFILE) or a
// direct debit (BRBFILE), the three sharing one layout, "BRFTMPLT". The one
// place that reads an item from a table and writes one into a table.
#pragma once

#include <string>
#include <string_view>

#include "platform/storage/dbf_table.h"
#include "platform/values/date.h"
#include "platform/values/money.h"

namespace kav {

struct ReconciliationItem {
  int BRFBANK = 0;
  std::string BRFREF;   // the line's reference: a cheque number, padded to 6
  std::string BRFNARR;  // the line's first narration
  Date BRFDATE;
  Money BRFAMT;  // as posted: debits positive, credits negative
  bool BRFPRESENT = false;

  // The amount, which totals are summed over.
  static constexpr std::string_view kAmountField = "BRFAMT";
  // The bank, the date and whether presented, which a walk over the items
  // tests on every item it passes, where reading each whole would cost.
  static constexpr std::string_view kBankField = "BRFBANK";
  static constexpr std::string_view kDateField = "BRFDATE";
  static constexpr std::string_view kPresentedField = "BRFPRESENT";

  bool operator==(const ReconciliationItem&) const = default;

  // The fields of the current record of `items` (empty values at Eof).
  // Throws KavError when the amount does not read as a number.
  static ReconciliationItem Read(const Table& items);
  // Replaces the fields of the current record of `items` with these values,
  // writing only those that differ (a field left alone keeps its bytes);
  // text longer than its field is cut, a number too wide for its field is
  // refused with KavError before anything is written.
  void WriteTo(Table& items) const;
  // Appends a record holding these values, every field written, to `items`
  // and leaves it current; a number too wide is refused as WriteTo refuses
  // it, after the blank record is appended (the caller's transaction takes
  // it back).
  void AppendTo(Table& items) const;
};

}  // namespace kav
