/*
 * Describes the general ledger reports in one table that serves both the letter menu and the
 * command line. Each row joins a menu entry, with its place on the screen, access number and
 * screen function, to the commands that print the same report without the screen. Most commands
 * run through one template, which fills the report's form from the typed options, switches output
 * to the printer and calls the printout. The menu function passes the table on with a label and a
 * permission check, so a new report needs a row here and no change to the menu code.
 */
#include "reports/report_menu.h"

#include <string>
#include <vector>

#include "reports/account_scan.h"
#include "reports/batch_report.h"
#include "reports/batch_status.h"
#include "reports/chart_report.h"
#include "reports/level_reports.h"
#include "reports/profit_and_loss_report.h"
#include "reports/transactions_report.h"
#include "reports/trial_balance.h"
#include "shell/console_io.h"
#include "shell/letter_menu.h"
#include "shell/report_arguments.h"

namespace kav {
namespace {

// kav-report's run of a report of the common frame: its form `Spec` filled
// from the options, its defaults where none is given, then its printout
// with Print. ANS, when not 0, is the statement choice of the profit and
// loss report.
template <const ReportSpec* Spec, void (*Print)(Session&, const ReportParams&), char ANS = 0>
Refusal Framed(Session& s, const ReportOptions& o) {
  // The defaults go in first, so that an option left out keeps the value the form would have
  // shown.
  ReportParams p = DefaultReportParams(s, Spec->ranges);
  // A refusal is returned before the output is switched to the printer, so a wrong option leaves
  // nothing half printed.
  if (Refusal refused = FillReportForm(s, *Spec, p, o.typed)) return refused;
  // Paging needs both a report that asks the paged question and the option; asking for it on a
  // report without the question has no effect.
  p.PAGED = Spec->paged_question && o.paged;
  // The character becomes the one-letter string the printout compares with: 'B' gives "B", which
  // prints the balance sheet alone. With 0 the default answer is left as it is.
  if (ANS != 0) p.ANS = std::string(1, ANS);
  // Must come before Print, since the printouts expect the output to be on the printer already.
  SetDevicePrinter(s, true);
  Print(s, p);
  // An empty refusal tells the caller that the report was printed.
  return {};
}

// The profit and loss report prints its totals, which the command line
// does not need.
void PrintStatementsOfAccounts(Session& s, const ReportParams& p) { PrintProfitAndLoss(s, p); }

using F = FileNames;

const std::vector<ReportRow>& Rows() {
  // Built once, on the first call, and kept until the program ends. J is the row with two
  // commands: its screen asks which statement to print, while each command fixes the answer as a
  // template argument, and only the balance sheet lists ABLFILE, where the appropriation is read.
  // The account scan has a runner of its own in place of the template.
  static const std::vector<ReportRow> rows = {
      {.letter = 'I',
       .row = 14,
       .col = 45,
       .label = "Print Trial Balance",
       .access = 21,
       .run = TRIALBAL,
       .commands = {{.name = "trial-balance",
                     .what = "every account of a code range, debit and credit columns",
                     .options = {"from CODE", "to CODE"},
                     .paged = false,
                     .tables = {&F::ACCFILE},
                     .run = Framed<&kTrialBalanceSpec, PrintTrialBalance>}}},
      {.letter = 'J',
       .row = 16,
       .col = 45,
       .label = "Profit & Loss/Balance Sheet",
       .access = 22,
       .run = PLREP,
       .commands = {{.name = "profit-loss",
                     .what = "the profit and loss statement of a code range",
                     .options = {"from CODE", "to CODE"},
                     .paged = true,
                     .tables = {&F::ACCFILE},
                     .run = Framed<&kProfitAndLossSpec, PrintStatementsOfAccounts, 'P'>},
                    {.name = "balance-sheet",
                     .what = "the balance sheet of a code range",
                     .options = {"from CODE", "to CODE"},
                     .paged = true,
                     .tables = {&F::ACCFILE, &F::ABLFILE},
                     .run = Framed<&kProfitAndLossSpec, PrintStatementsOfAccounts, 'B'>}}},
      {.letter = 'A',
       .row = 8,
       .col = 4,
       .label = "Print Chart of Accounts",
       .access = 13,
       .run = CHARTACC,
       .commands = {{.name = "chart",
                     .what = "the chart of accounts of a code range",
                     .options = {"from CODE", "to CODE"},
                     .paged = false,
                     .tables = {&F::ACCFILE},
                     .run = Framed<&kChartSpec, PrintChart>}}},
      {.letter = 'B',
       .row = 10,
       .col = 4,
       .label = "Print Batch Report",
       .access = 14,
       .run = BATREP,
       .commands = {{.name = "batches",
                     .what = "the lines of the batches of a date and batch range",
                     .options = {"start DATE", "finish DATE", "from-batch N", "to-batch N"},
                     .paged = true,
                     .tables = {&F::BATFILE, &F::TRNFILE, &F::ATNFILE},
                     .run = Framed<&kBatchReportSpec, PrintBatchReport>}}},
      {.letter = 'C',
       .row = 12,
       .col = 4,
       .label = "Print Batch Status Report",
       .access = 15,
       .run = BATSTAT,
       .commands = {{.name = "batch-status",
                     .what = "the batch numbers of a range by kind: posted, closed or open",
                     .options = {"start DATE", "finish DATE", "from-batch N", "to-batch N"},
                     .paged = false,
                     .tables = {&F::BATFILE},
                     .run = Framed<&kBatchStatusSpec, PrintBatchStatus>}}},
      {.letter = 'D',
       .row = 14,
       .col = 4,
       .label = "Print Summary Level Transactions",
       .access = 16,
       .run = ATSUMLEV,
       .commands = {{.name = "summary",
                     .what = "the heading balances by reporting level",
                     .options = {"from HEADING", "to HEADING"},
                     .paged = true,
                     .tables = {&F::ACCFILE, &F::RPLFILE},
                     .run = Framed<&kSummaryLevelSpec, PrintSummaryLevels>}}},
      {.letter = 'E',
       .row = 16,
       .col = 4,
       .label = "Print Heading Level Transactions",
       .access = 17,
       .run = ATHEDLEV,
       .commands = {{.name = "headings",
                     .what = "the sub-heading balances by reporting level, heading totals",
                     .options = {"from HEADING-SUB", "to HEADING-SUB"},
                     .paged = true,
                     .tables = {&F::ACCFILE, &F::RPLFILE},
                     .run = Framed<&kHeadingLevelSpec, PrintHeadingLevels>}}},
      {.letter = 'F',
       .row = 8,
       .col = 45,
       .label = "Print Account Level Trans",
       .access = 18,
       .run = ATACCLEV,
       .commands = {{.name = "accounts",
                     .what =
                         "the account balances by reporting level, sub-heading and heading totals",
                     .options = {"from CODE", "to CODE"},
                     .paged = true,
                     .tables = {&F::ACCFILE, &F::RPLFILE},
                     .run = Framed<&kAccountLevelSpec, PrintAccountLevels>}}},
      {.letter = 'G',
       .row = 10,
       .col = 45,
       .label = "Print Detail Level Trans",
       .access = 19,
       .run = TRANSREP,
       .commands = {{.name = "transactions",
                     .what = "every posted line of a date and account range, by level and account",
                     .options = {"start DATE", "finish DATE", "from CODE", "to CODE"},
                     .paged = false,
                     .tables = {&F::TRNFILE, &F::BATFILE, &F::ACCFILE, &F::RPLFILE},
                     .run = Framed<&kTransactionsSpec, PrintTransactions>}}},
      {.letter = 'H',
       .row = 12,
       .col = 45,
       .label = "Print Account Scan Report",
       .access = 20,
       .run = ACCSCAN,
       .commands = {{.name = "account-scan",
                     .what = "the accounts matching a pattern: balance at a period end, or its "
                             "change between two",
                     .options = {"match PATTERN", "start DATE", "finish DATE", "from CODE",
                                 "to CODE"},
                     .paged = true,
                     .tables = {&F::ACCFILE, &F::ABLFILE, &F::RPLFILE},
                     .run = AccountScanFromOptions}}},
  };
  return rows;
}

}  // namespace

// The span points into the static table, so callers may keep it, but they cannot change the rows
// through it.
std::span<const ReportRow> ReportMenuEntries() { return Rows(); }

void GLREPORT(Session& s) {
  // The whole table is handed over, with the rows the user may not run included; the second
  // function tells for each row whether this session allows it.
  RunLetterMenu(
      s, "GENERAL  LEDGER  REPORTS  MENU", "SYSTEM MAIN", ReportMenuEntries(),
      [](const ReportRow& r) { return r.label; },
      [&s](const ReportRow& r) { return RowAllowed(s, r); });
}

}  // namespace kav
