// Closing the open accounting period (the screen is entry/end_of_period.h). Every balance is copied
// into the period-balance table with the period's profit or loss, the banks'
// unpresented totals are recomputed from the reconciliation items, the
// suppliers' outstanding amounts age by one period, and the next period opens.
//
// Invariants, and the one function that keeps each:
//  - a period is closed whole or not at all: the period-balance rows, the
//    "----P&LA" row, the bank totals, the supplier ageing and the new period
//    dates are one change (ClosePeriod, in a kav::Transaction);
//  - a period is closed only once it has ended, with every batch posted,
//    the open period inside the calendar and no table it reads damaged, one
//    period per run: NotClosable is asked by the screen before its questions
//    and again by ClosePeriod inside its transaction, where nothing can
//    change meanwhile;
//  - the profit-and-loss figure counts every amount once and with its sign:
//    the signed sum of the balances of detail accounts of types R, E and O,
//    so that assets + liabilities + that figure is 0 (ClosePeriod).
#pragma once

#include <functional>
#include <string_view>

#include "ledger/books.h"
#include "ledger/profit_and_loss.h"
#include "platform/values/money.h"
#include "platform/values/refusal.h"

namespace kav {

// Told the record being processed (an account code, a bank, a supplier).
using PeriodProgress = std::function<void(std::string_view item)>;

// What ClosePeriod did.
struct [[nodiscard]] ClosedPeriod {
  Refusal refusal;  // why nothing was closed
  int PERIOD = 0;   // the period closed
  Money PANDL;      // its "----P&LA" value: negative is a profit
};

// Why the open period cannot be closed on a session date in period CURPERIOD, in
// the screen's words and in this order: a table it reads is damaged
// (DamageNotice); "End-of-period processing has been done already"; "Cannot
// Close until date is in next period"; "Cannot Continue as there are
// unposted batches". No refusal when it can be.
Refusal NotClosable(const Books& books, int CURPERIOD);

// Closes the open period, PERIOD = WHATPER(SYSLPDATE): one period-balance row
// per chart record with a balance, the "----P&LA" row, BNKENDP, SUPENDP, and
// SYSUPDATE = PEREND(PERIOD), SYSLPDATE = PEREND(PERIOD + 1), as one change.
// Inside that change it first refuses, with nothing written, what
// NotClosable names and an open period before the calendar ("SYSTEM DATE
// ERROR #1 Call your rep."). Throws KavError, with every table as it was,
// when something cannot be written.
ClosedPeriod ClosePeriod(const Books& books, int CURPERIOD, const PeriodProgress& show = {});

// Recomputes every bank's unpresented totals from the items not presented:
// cheques and direct debits into BNKUNPCHK, deposits into BNKUNPDEP.
void BNKENDP(const Books& books, const PeriodProgress& show = {});

// Ages every supplier's outstanding amounts by one period; column 4 keeps
// everything four or more periods old.
void SUPENDP(const Books& books, const PeriodProgress& show = {});

}  // namespace kav
