/*
 * Turns cheque numbers into places in a book's use map and moves books between memory and their
 * table. A number's place is its distance from the book's first number, and HasPlace guards both
 * reading and marking it. Marking changes only the copy in memory; WriteMap must follow while the
 * table still stands on that book's record.
 */
#include "ledger/cheque_book.h"

#include <algorithm>

#include "platform/values/text.h"

namespace kav {
namespace {

constexpr char kWritten = 'W';

// Needs a number not below CHKFIRST, since a negative difference would wrap to a huge size_t. In a
// book from 501, number 503 has place 2.
size_t PlaceOf(const ChequeBook& book, int number) {
  return static_cast<size_t>(number - book.CHKFIRST);
}

}  // namespace

ChequeBook ChequeBook::New(int bank, int first, int last) {
  return ChequeBook{bank, first, last, std::string(kChequesPerBook, ' ')};
}

ChequeBook ChequeBook::Read(const Table& books) {
  return ChequeBook{static_cast<int>(books.Int("CHKBANK")), static_cast<int>(books.Int("CHKFIRST")),
                    static_cast<int>(books.Int("CHKLAST")), books.Str("CHKMAP")};
}

void ChequeBook::AppendTo(Table& books) const {
  books.AppendBlank();
  books.SetInt("CHKBANK", CHKBANK);
  books.SetInt("CHKFIRST", CHKFIRST);
  books.SetInt("CHKLAST", CHKLAST);
  books.SetStr("CHKMAP", CHKMAP);
}

void ChequeBook::WriteMap(Table& books) const { books.SetStr("CHKMAP", CHKMAP); }

bool ChequeBook::HasPlace(int number) const {
  return number >= CHKFIRST && PlaceOf(*this, number) < CHKMAP.size();
}

bool ChequeBook::IsUsed(int number) const {
  return HasPlace(number) && CHKMAP[PlaceOf(*this, number)] != ' ';
}

bool ChequeBook::AnyUsed() const { return !IsBlank(CHKMAP); }

bool ChequeBook::MarkWritten(int number) {
  if (!HasPlace(number)) return false;
  CHKMAP[PlaceOf(*this, number)] = kWritten;
  return true;
}

bool LocateChequeBook(Table& books, int bank, int number) {
  return books.Locate([bank, number](const Table& t) {
    return t.Int("CHKBANK") == bank && t.Int("CHKFIRST") <= number && number <= t.Int("CHKLAST");
  });
}

// A start of 999900 would run to 1000149, so that book ends at 999999.
int LastOfBook(int first) { return std::min(first + kChequesPerBook - 1, kLastChequeNumber); }

}  // namespace kav
