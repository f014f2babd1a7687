#include "app/report_commands.h"

#include "app/main_menu.h"
#include "banking/banking_menu.h"
#include "banking/cheque_books.h"
#include "reports/batch_report.h"
#include "reports/account_scan.h"
#include "reports/batch_status.h"
#include "reports/chart_report.h"
#include "reports/level_reports.h"
#include "reports/profit_and_loss_report.h"
#include "reports/report_menu.h"
#include "reports/transactions_report.h"
#include "reports/trial_balance.h"
#include "shell/console_io.h"

namespace kav {
namespace {

// The report's form filled from the options, its defaults where none is
// given; then the printout with `print`.
template <typename Print>
Refusal FramedReport(Session& s, const ReportSpec& spec, const ReportOptions& o,
                                   std::string_view ANS, Print print) {
  ReportParams p = DefaultReportParams(s, spec.ranges);
  if (Refusal refused = FillReportForm(s, spec, p, o.typed)) return refused;
  p.PAGED = spec.paged_question && o.paged;
  if (!ANS.empty()) p.ANS = std::string(ANS);
  SetDevicePrinter(s, true);
  print(s, p);
  return {};
}

Refusal TrialBalance(Session& s, const ReportOptions& o) {
  return FramedReport(s, kTrialBalanceSpec, o, "", PrintTrialBalance);
}

Refusal ProfitAndLoss(Session& s, const ReportOptions& o) {
  return FramedReport(s, kProfitAndLossSpec, o, "P", PrintProfitAndLoss);
}

Refusal BalanceSheet(Session& s, const ReportOptions& o) {
  return FramedReport(s, kProfitAndLossSpec, o, "B", PrintProfitAndLoss);
}

Refusal Chart(Session& s, const ReportOptions& o) {
  return FramedReport(s, kChartSpec, o, "", PrintChart);
}

Refusal Batches(Session& s, const ReportOptions& o) {
  return FramedReport(s, kBatchReportSpec, o, "", PrintBatchReport);
}

Refusal BatchStatus(Session& s, const ReportOptions& o) {
  return FramedReport(s, kBatchStatusSpec, o, "", PrintBatchStatus);
}

Refusal SummaryLevels(Session& s, const ReportOptions& o) {
  return FramedReport(s, kSummaryLevelSpec, o, "", PrintSummaryLevels);
}

Refusal HeadingLevels(Session& s, const ReportOptions& o) {
  return FramedReport(s, kHeadingLevelSpec, o, "", PrintHeadingLevels);
}

Refusal AccountLevels(Session& s, const ReportOptions& o) {
  return FramedReport(s, kAccountLevelSpec, o, "", PrintAccountLevels);
}

Refusal Transactions(Session& s, const ReportOptions& o) {
  return FramedReport(s, kTransactionsSpec, o, "", PrintTransactions);
}

Refusal AccountScan(Session& s, const ReportOptions& o) {
  ScanForm form(s);
  ScanParams p;
  ReportParams frame = DefaultReportParams(s, kAccountScanSpec.ranges);
  if (Refusal refused = FillReportForm(s, kAccountScanSpec, frame, o.typed, form.Prompts(p),
                                       {"match", "start", "finish", "from", "to"})) {
    return refused;
  }
  form.Accept(p);
  p.PAGED = o.paged;
  SetDevicePrinter(s, true);
  PrintAccountScan(s, p);
  return {};
}

const std::vector<std::string> kUnusedChequeOptions = {"from-bank", "to-bank", "from-cheque",
                                                       "to-cheque"};

Refusal UnusedCheques(Session& s, const ReportOptions& o) {
  UnusedChequeRanges r = DefaultUnusedChequeRanges();
  ReportParams p = DefaultReportParams(s, ReportRanges::kNone);
  const ReportSpec spec = UnusedChequeSpec("", "");
  if (Refusal refused =
          FillReportForm(s, spec, p, o.typed, UnusedChequePrompts(s, r), kUnusedChequeOptions)) {
    return refused;
  }
  SetDevicePrinter(s, true);
  PrintUnusedCheques(s, r);
  return {};
}

using F = FileNames;

const std::vector<ReportCommand>& Commands() {
  static const std::vector<ReportCommand> commands = {
      {"trial-balance", 'D', 'I', "every account of a code range, debit and credit columns",
       {"from CODE", "to CODE"}, false, {&F::ACCFILE}, TrialBalance},
      {"profit-loss", 'D', 'J', "the profit and loss statement of a code range",
       {"from CODE", "to CODE"}, true, {&F::ACCFILE}, ProfitAndLoss},
      {"balance-sheet", 'D', 'J', "the balance sheet of a code range",
       {"from CODE", "to CODE"}, true, {&F::ACCFILE, &F::ABLFILE}, BalanceSheet},
      {"chart", 'D', 'A', "the chart of accounts of a code range", {"from CODE", "to CODE"},
       false, {&F::ACCFILE}, Chart},
      {"batches", 'D', 'B', "the lines of the batches of a date and batch range",
       {"start DATE", "finish DATE", "from-batch N", "to-batch N"}, true,
       {&F::BATFILE, &F::TRNFILE, &F::ATNFILE}, Batches},
      {"batch-status", 'D', 'C', "the batch numbers of a range by kind: posted, closed or open",
       {"start DATE", "finish DATE", "from-batch N", "to-batch N"}, false, {&F::BATFILE},
       BatchStatus},
      {"summary", 'D', 'D', "the heading balances by reporting level",
       {"from HEADING", "to HEADING"}, true, {&F::ACCFILE, &F::RPLFILE}, SummaryLevels},
      {"headings", 'D', 'E', "the sub-heading balances by reporting level, heading totals",
       {"from HEADING-SUB", "to HEADING-SUB"}, true, {&F::ACCFILE, &F::RPLFILE}, HeadingLevels},
      {"accounts", 'D', 'F', "the account balances by reporting level, sub-heading and heading "
       "totals", {"from CODE", "to CODE"}, true, {&F::ACCFILE, &F::RPLFILE}, AccountLevels},
      {"transactions", 'D', 'G', "every posted line of a date and account range, by level and "
       "account", {"start DATE", "finish DATE", "from CODE", "to CODE"}, false,
       {&F::TRNFILE, &F::BATFILE, &F::ACCFILE, &F::RPLFILE}, Transactions},
      {"account-scan", 'D', 'H', "the accounts matching a pattern: balance at a period end, or "
       "its change between two", {"match PATTERN", "start DATE", "finish DATE", "from CODE",
       "to CODE"}, true, {&F::ACCFILE, &F::ABLFILE, &F::RPLFILE}, AccountScan},
      {"unused-cheques", 'K', 'C', "the runs of unused numbers of the cheque books",
       {"from-bank N", "to-bank N", "from-cheque N", "to-cheque N"}, false,
       {&F::CHKFILE, &F::BNKFILE}, UnusedCheques},
  };
  return commands;
}

}  // namespace

std::span<const ReportCommand> ReportCommands() { return Commands(); }

const ReportCommand* FindReportCommand(std::string_view name) {
  for (const ReportCommand& c : Commands()) {
    if (c.name == name) return &c;
  }
  return nullptr;
}

int MenuAccessPosition(const ReportCommand& c) {
  for (const MainMenuEntry& e : MainMenuEntries()) {
    if (e.letter == c.menu) return e.access;
  }
  return 0;
}

int ReportAccessPosition(const ReportCommand& c) {
  const int offset = c.menu == 'K' ? kBankingMenuAccessOffset : kReportMenuAccessOffset;
  return c.letter - 'A' + offset;
}

}  // namespace kav
