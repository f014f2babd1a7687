// One bank of the bank list (BNKFILE, layout "BNKTMPLT"): its number, names,
// ledger account and the unpresented totals its reconciliation items make
// up. The one place that reads a bank record from the table and writes one
// into it.
#pragma once

#include <string>
#include <string_view>

#include "platform/storage/dbf_table.h"
#include "platform/values/money.h"

namespace kav {

struct BankRecord {
  int BNKID = 0;
  std::string BNKDESCRIP;
  std::string BNKACCINT;  // compact code of the bank's ledger account
  std::string BNKACCEXT;  // the account number at the bank
  std::string BNKSORT;    // the bank's sort code
  Money BNKUNPCHK;        // cheques and direct debits not yet presented
  Money BNKUNPDEP;        // deposits not yet presented

  // The number's field, for a search that reads it alone; an index key
  // ordering the banks by number.
  static constexpr std::string_view kNumberField = "BNKID";
  static constexpr std::string_view kNumberKey = "bnkid";

  bool operator==(const BankRecord&) const = default;

  // The fields of the current record of `banks` (empty values at Eof).
  // Throws KavError when a total does not read as a number.
  static BankRecord Read(const Table& banks);
  // Replaces the fields of the current record of `banks` with these values,
  // writing only those that differ (a field left alone keeps its bytes);
  // text longer than its field is cut, a number too wide for its field is
  // refused with KavError before anything is written.
  void WriteTo(Table& banks) const;
  // Appends a record holding these values, every field written, to `banks`
  // and leaves it current; a number too wide is refused as WriteTo refuses
  // it, after the blank record is appended (the caller's transaction takes
  // it back).
  void AppendTo(Table& banks) const;
};

// Positions `banks` on the first visible record whose BNKID is `BNKID`,
// searching from the top. False, with the table at Eof, when there is none.
bool LocateBank(Table& banks, int BNKID);

}  // namespace kav
