// The cheque-book map: a book is a range of at most 250 consecutive cheque
// numbers of one bank with a use map, one character per number, blank while
// unused and "W" once cheque entry has written it. Cheque entry, the
// cheque-book screen and the demo ledger all read and mark books here.
#pragma once

#include <string>

#include "platform/storage/dbf_table.h"

namespace kav {

// The most numbers a book holds, and the width of its use map.
inline constexpr int kChequesPerBook = 250;
// The highest cheque number the six-digit reference holds.
inline constexpr int kLastChequeNumber = 999'999;

// One record of CHKFILE.
struct ChequeBook {
  int CHKBANK = 0;
  int CHKFIRST = 0;
  int CHKLAST = 0;
  std::string CHKMAP;

  // A new book from `first` to `last` with every number unused.
  static ChequeBook New(int bank, int first, int last);
  // The record on which `books` stands.
  static ChequeBook Read(const Table& books);
  // Appends the book as a new record of `books`.
  void AppendTo(Table& books) const;
  // Stores the map into the record on which `books` stands.
  void WriteMap(Table& books) const;

  bool Holds(int bank, int number) const {
    return CHKBANK == bank && CHKFIRST <= number && number <= CHKLAST;
  }
  // Whether the map has a place for `number` (a damaged record may hold a
  // map shorter than its range).
  bool HasPlace(int number) const;
  // Whether `number`, which the book holds, has been written.
  bool IsUsed(int number) const;
  // Whether any number of the book has been written.
  bool AnyUsed() const;
  // Marks `number` written; false, changing nothing, when the map has no
  // place for it.
  bool MarkWritten(int number);
};

// Positions `books` on the first book from the top that holds cheque
// `number` of `bank`, the one cheque entry uses; false (at Eof) when none does.
bool LocateChequeBook(Table& books, int bank, int number);

// The last number of a new book starting at `first`: a full book, or fewer
// at the top of the number range.
int LastOfBook(int first);

}  // namespace kav
