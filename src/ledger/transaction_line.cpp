/*
 * Moves a transaction line between memory and the current record of whichever table is passed in.
 * Read and WriteTo name the same ten fields and must stay matched, since a line copied from table
 * to table passes through both.
 */
#include "ledger/transaction_line.h"

namespace kav {

TransactionLine TransactionLine::Read(const Table& t) {
  TransactionLine l;
  l.TRNLEDGER = t.Str("TRNLEDGER");
  l.TRNBATCHID = static_cast<int>(t.Int("TRNBATCHID"));
  l.TRNTYPE = t.Str("TRNTYPE");
  l.TRNDATE = t.DateOf("TRNDATE");
  l.TRNREF = t.Str("TRNREF");
  l.TRNBANK = static_cast<int>(t.Int("TRNBANK"));
  l.TRNNARR1 = t.Str("TRNNARR1");
  l.TRNNARR2 = t.Str("TRNNARR2");
  l.TRNACC = t.Str("TRNACC");
  l.TRNAMT = t.Cents("TRNAMT");
  return l;
}

void TransactionLine::WriteTo(Table& t) const {
  t.SetStr("TRNLEDGER", TRNLEDGER);
  t.SetInt("TRNBATCHID", TRNBATCHID);
  t.SetStr("TRNTYPE", TRNTYPE);
  t.SetDate("TRNDATE", TRNDATE);
  t.SetStr("TRNREF", TRNREF);
  t.SetInt("TRNBANK", TRNBANK);
  t.SetStr("TRNNARR1", TRNNARR1);
  t.SetStr("TRNNARR2", TRNNARR2);
  t.SetStr("TRNACC", TRNACC);
  t.SetMoney("TRNAMT", TRNAMT);
}

void TransactionLine::AppendTo(Table& t) const {
  // The blank record must come first, or WriteTo would overwrite the line that was current.
  t.AppendBlank();
  WriteTo(t);
}

}  // namespace kav
