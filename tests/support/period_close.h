// End of period as the main menu offers it, for tests that post and close
// through the functions themselves: the open period closed on a session date
// in the period after it.
#pragma once

#include "ledger/books.h"
#include "ledger/period_close.h"
#include "ledger/periods.h"
#include "support/books_fixture.h"

namespace kav {

inline ClosedPeriod CloseOpenPeriod(const Books& books) {
  const Date after = StoredSystemRecord(books).SYSLPDATE + 1;
  return ClosePeriod(books, WHATPER(books.cal, after));
}

}  // namespace kav
