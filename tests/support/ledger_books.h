// The ledger layer's own fixture: a ledger laid down without a session
// (books_fixture.h) with the small chart (chart.h) and the record helpers of
// ledger_records.h on its Books. Header-only.
#pragma once

#include "support/books_fixture.h"
#include "support/chart.h"
#include "support/ledger_records.h"

namespace kav {

class LedgerBooks : public BooksFixture, public LedgerRecords {
 public:
  LedgerBooks() : LedgerRecords(books(), dir()) { PutChart(books(), SmallChart()); }
  explicit LedgerBooks(const LedgerOptions& o) : BooksFixture(o), LedgerRecords(books(), dir()) {
    PutChart(books(), SmallChart());
  }
  using LedgerRecords::Open;
};

}  // namespace kav
