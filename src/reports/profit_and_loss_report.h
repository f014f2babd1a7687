// The profit and loss statement and the balance sheet (reports menu J), from
// the current balances of the detail accounts of a code range, grouped into
// sections by account type. A section total is the signed sum of its
// balances (debits positive): revenue is negative, so the gross profit is
// REVENUE + EXPENSES and a profit prints as a credit, as end of period
// stores it. The balance sheet adds the profit appropriation of the last
// closed period, which brings its grand total to 0.00 right after an end of
// period.
#pragma once

#include <string>

#include "platform/values/money.h"
#include "shell/report_frame.h"
#include "shell/session.h"

namespace kav {

extern const ReportSpec kProfitAndLossSpec;

// The screen: the range form, the selection into the work table TEMP,
// "Print Report", GETPC, "Profit/Loss, Balance Sheet or Both? (P/B/A)",
// then the printout.
void PLREP(Session& s);

// The figures a printout ended with, for its callers and tests.
struct ProfitAndLossTotals {
  Money REVENUE, EXPENSES, OVERHEADS, ASSETS, LIABILITIE, PANDL;
};

// Selects the detail accounts of the range into the work table TEMP, prints
// the statements p.ANS asks for and the closing form feed (output must be on
// the printer), and erases the work table.
ProfitAndLossTotals PrintProfitAndLoss(Session& s, const ReportParams& p);

}  // namespace kav
