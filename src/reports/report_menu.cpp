#include "reports/report_menu.h"

#include <string>

#include "reports/account_scan.h"
#include "reports/batch_report.h"
#include "reports/batch_status.h"
#include "reports/chart_report.h"
#include "reports/level_reports.h"
#include "reports/profit_and_loss_report.h"
#include "reports/transactions_report.h"
#include "reports/trial_balance.h"
#include "shell/access_window.h"
#include "shell/frame.h"
#include "shell/letter_menu.h"
#include "shell/prompts.h"

namespace kav {
namespace {

// Letter, row, column, label, procedure.
constexpr ReportMenuEntry kEntries[] = {
    {'A', 8, 4, "Print Chart of Accounts", CHARTACC},
    {'B', 10, 4, "Print Batch Report", BATREP},
    {'C', 12, 4, "Print Batch Status Report", BATSTAT},
    {'D', 14, 4, "Print Summary Level Transactions", ATSUMLEV},
    {'E', 16, 4, "Print Heading Level Transactions", ATHEDLEV},
    {'F', 8, 45, "Print Account Level Trans", ATACCLEV},
    {'G', 10, 45, "Print Detail Level Trans", TRANSREP},
    {'H', 12, 45, "Print Account Scan Report", ACCSCAN},
    {'I', 14, 45, "Print Trial Balance", TRIALBAL},
    {'J', 16, 45, "Profit & Loss/Balance Sheet", PLREP},
};

}  // namespace

std::span<const ReportMenuEntry> ReportMenuEntries() { return kEntries; }

void GLREPORT(Session& s) {
  RunLetterMenu(
      s, "GENERAL  LEDGER  REPORTS  MENU", "SYSTEM MAIN", ReportMenuEntries(),
      [](const ReportMenuEntry& e) { return e.label; },
      [&s](const ReportMenuEntry&) {
        GETACTION(s, s.OPT, s.ACTION, kReportMenuAccessOffset);
        return s.OPT != " ";  // GETACTION said why not
      });
}

}  // namespace kav
