/*
 * Prints the chart of accounts by walking a filtered table once, each record going both to the
 * page and to the row output. CHARTACC asks for the range and then switches output to the printer,
 * while PrintChart expects it there already; both open the selection and hand it to PrintRecords.
 * The page heads are printed from inside the loop, so an empty selection prints none.
 */
#include "reports/chart_report.h"

#include "ledger/account_code.h"
#include "ledger/chart_record.h"
#include "platform/values/text.h"
#include "reports/chart_selection.h"
#include "shell/console_io.h"
#include "shell/report_page.h"
#include "shell/report_print.h"
#include "shell/report_rows.h"

namespace kav {

const ReportSpec kChartSpec{"ACCOUNTING:  GENERAL  LEDGER:  CHART OF ACCOUNTS",
                            14,
                            "Print Chart of Accounts",
                            false,
                            "CHART OF ACCOUNTS",
                            2,
                            10,
                            ReportRanges::kAccounts};

namespace {

void PrintRecords(Session& s, const ReportParams& p, Table& chart) {
  ReportPages pages(s, kChartSpec);
  int& LINE = pages.LINE;
  bool DOPRINT = false;  // a sub-heading has been printed under the current heading
  RowColumns(s, {"row", "account", "description"});
  for (chart.GoTop(); !chart.Eof(); chart.Skip()) {
    if (pages.Full()) {
      PRTITLE(s, kChartSpec.name, pages.PAGE);
      Say(s, 4, 2, AccountRangeLine(s, p.CODESTART, p.CODEFINISH));
      Say(s, 6, 0, "  Account");
      Say(s, 7, 0, "  Number      Account Description");
      Say(s, 8, 0, "  ----------  -------------------------");
      ++pages.PAGE;
      LINE = 9;
    }
    const ChartRecord record = ChartRecord::Read(chart);
    const std::string& code = record.ACCNUMBER;
    switch (KindOf(code)) {
      case ChartRecordKind::kHeading:
        // Leaves a blank line above the heading: on a fresh page LINE goes from 9 to 10.
        ++LINE;
        DOPRINT = false;
        Say(s, LINE, 2, ACCHED(code));
        Say(s, LINE, 14, s.PGRN + UpperCp437(record.ACCDESCRIP) + s.PBLK);
        RowOut(s, {"heading", ACCHED(code), RowText(UpperCp437(record.ACCDESCRIP))});
        break;
      case ChartRecordKind::kSubHeading:
        // Only the second and later sub-headings under a heading get a blank line above. With a
        // heading on 10, the first sub-heading takes 11, an account 12, and the next sub-heading
        // 14.
        if (DOPRINT) ++LINE;
        DOPRINT = true;
        Say(s, LINE, 2, ACCSHD(code));
        Say(s, LINE, 14, UpperCp437(record.ACCDESCRIP));
        RowOut(s, {"subheading", ACCSHD(code), RowText(UpperCp437(record.ACCDESCRIP))});
        break;
      case ChartRecordKind::kAccount:
        Say(s, LINE, 2, EXPACC(code));
        Say(s, LINE, 14, record.ACCDESCRIP);
        RowOut(s, {"account", EXPACC(code), RowText(record.ACCDESCRIP)});
        break;
    }
    ++LINE;
  }
  // Without a started page there is nothing to eject, so an empty range feeds no paper.
  if (pages.Started()) Eject(s);
}

}  // namespace

void PrintChart(Session& s, const ReportParams& p) {
  Table chart = OpenChartRange(s, p.CODESTART, p.CODEFINISH);
  PrintRecords(s, p, chart);
}

void CHARTACC(Session& s) {
  ReportParams p = DefaultReportParams(s, ReportRanges::kAccounts);
  RunReport(s, {}, [&] {
    // Declining the form leaves before the chart is opened or the printer selected.
    if (!AskReport(s, kChartSpec, p)) return;
    PleaseWait(s, true);
    Table chart = OpenChartRange(s, p.CODESTART, p.CODEFINISH);
    PleaseWait(s, false);
    SetDevicePrinter(s, true);
    PrintRecords(s, p, chart);
  });
}

}  // namespace kav
