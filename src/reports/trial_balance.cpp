/*
 * Prints a range of chart records as a two-column balance listing. A record's sign decides its
 * column, and running debit and credit totals build up as the accounts go by. Both entry points
 * open the range and pass it to one printing object; the interactive one first asks for the range
 * and then selects the printer. Before each record the loop checks for a full page, and a page
 * break closes the old page with the totals so far and repeats them under the new heads. Nothing
 * is written back to the chart.
 */
#include "reports/trial_balance.h"

#include "ledger/account_code.h"
#include "ledger/chart_record.h"
#include "platform/storage/dbf_table.h"
#include "platform/values/money.h"
#include "platform/values/text.h"
#include "reports/chart_selection.h"
#include "shell/console_io.h"
#include "shell/report_page.h"
#include "shell/report_print.h"
#include "shell/report_rows.h"

namespace kav {

const ReportSpec kTrialBalanceSpec{"ACCOUNTING:  GENERAL  LEDGER:  TRIAL BALANCE",
                                   14,
                                   "Print Trial Balances",
                                   false,
                                   "TRIAL BALANCE",
                                   4,
                                   1,
                                   ReportRanges::kAccounts};

namespace {

constexpr int kDebitCol = 40;
constexpr int kCreditCol = 55;

// Good for one printout: the totals and the two page flags start fresh with the object and are
// never reset. It keeps references to the session and the parameters, so both must outlive it.
class TrialBalance {
 public:
  TrialBalance(Session& s, const ReportParams& p)
      : s_(s), p_(p), pages_(s, kTrialBalanceSpec) {}

  void Print(Table& chart) {
    RowColumns(s_, {"row", "account", "description", "debit", "credit"});
    for (chart.GoTop(); !chart.Eof(); chart.Skip()) {
      if (pages_.Full()) NewPage();
      Line(chart);
      ++pages_.LINE;
    }
    if (pages_.Full()) {
      // The totals go on a fresh page of their own, without a title.
      Eject(s_);
      // Row 9 is also where the first line stands below the heads of a titled page.
      pages_.LINE = 9;
    }
    Rules(pages_.LINE);
    Say(s_, pages_.LINE + 1, 24, "TOTALS");
    Totals(pages_.LINE + 1, true);
    Rules(pages_.LINE + 2);
    Eject(s_);
    RowOut(s_, {"totals", "", "TOTALS", RowAmount(TOTALDEP_), RowAmount(TOTALCRED_)});
  }

 private:
  void Rules(int row) {
    Say(s_, row, kDebitCol, kAmountRule);
    Say(s_, row, kCreditCol, kAmountRule);
  }

  void Totals(int row, bool dollar) {
    if (dollar) Say(s_, row, kDebitCol - 1, s_.PDOLLAR);
    SayPic(s_, row, kDebitCol, TOTALDEP_, kAmountPicture);
    SayPic(s_, row, kCreditCol, TOTALCRED_, kAmountPicture);
  }

  void NewPage() {
    // A reference, so the assignments below move the position that Print and Line go on from.
    int& LINE = pages_.LINE;
    // False only for the first page, which has no earlier totals to carry. The block takes three
    // rows starting at LINE: rule, totals, rule.
    if (DOPRINT_) {
      Rules(LINE);
      Say(s_, LINE + 1, 15, "Totals Carried Forward");
      Totals(LINE + 1, true);
      Rules(LINE + 2);
    }
    PRTITLE(s_, kTrialBalanceSpec.name, pages_.PAGE);
    Say(s_, 4, 2, AccountRangeLine(s_, p_.CODESTART, p_.CODEFINISH));
    Say(s_, 6, 2, "Account");
    Say(s_, 7, 2, std::string("Number      Account Description       ") + "Debit Amount   Credit Amount");
    Say(s_, 8, 2, std::string("----------  ------------------------  ") + "-------------  -------------");
    LINE = 9;
    // Tested before it is set below, so the first page starts its records on row 9 and later pages
    // on row 10, under the totals brought forward.
    if (DOBALANCE_) {
      Say(s_, 9, 15, "Totals Brought Forward");
      Totals(9, false);
      LINE = 10;
    }
    DOBALANCE_ = true;
    ++pages_.PAGE;
    DOPRINT_ = true;
  }

  void Line(const Table& chart) {
    int& LINE = pages_.LINE;
    const ChartRecord record = ChartRecord::Read(chart);
    const std::string& code = record.ACCNUMBER;
    switch (KindOf(code)) {
      case ChartRecordKind::kHeading:
        // Leaves a blank row above the heading. With LINE at 20 the heading prints on 21, and
        // Print's own increment puts the next record on 22.
        ++LINE;
        Say(s_, LINE, 2, ACCHED(code));
        Say(s_, LINE, 14, s_.PGRN + UpperCp437(record.ACCDESCRIP) + s_.PBLK);
        if (WantsRows(s_)) {
          RowOut(s_, {"heading", ACCHED(code), RowText(UpperCp437(record.ACCDESCRIP)), "", ""});
        }
        break;
      case ChartRecordKind::kSubHeading:
        Say(s_, LINE, 2, ACCSHD(code));
        Say(s_, LINE, 14, UpperCp437(record.ACCDESCRIP));
        if (WantsRows(s_)) {
          RowOut(s_, {"subheading", ACCSHD(code), RowText(UpperCp437(record.ACCDESCRIP)), "", ""});
        }
        break;
      case ChartRecordKind::kAccount: {
        Say(s_, LINE, 2, EXPACC(code));
        Say(s_, LINE, 14, record.ACCDESCRIP);
        const Money balance = record.ACCBAL;
        // A zero balance counts as a debit.
        if (balance.IsNegative()) {
          SayPic(s_, LINE, kCreditCol, -balance, kAmountPicture);
          // Subtracting the negative balance adds its size: -250.00 prints as 250.00 and raises
          // the credit total by 250.00.
          TOTALCRED_ -= balance;
        } else {
          SayPic(s_, LINE, kDebitCol, balance, kAmountPicture);
          TOTALDEP_ += balance;
        }
        if (WantsRows(s_)) {
          RowOut(s_, {"account", EXPACC(code), RowText(record.ACCDESCRIP),
                      balance.IsNegative() ? "" : RowAmount(balance),
                      balance.IsNegative() ? RowAmount(-balance) : ""});
        }
        break;
      }
    }
  }

  Session& s_;
  const ReportParams& p_;
  ReportPages pages_;
  Money TOTALDEP_;
  Money TOTALCRED_;  // kept positive
  bool DOPRINT_ = false;
  bool DOBALANCE_ = false;
};

}  // namespace

void PrintTrialBalance(Session& s, const ReportParams& p) {
  Table chart = OpenChartRange(s, p.CODESTART, p.CODEFINISH);
  TrialBalance(s, p).Print(chart);
}

void TRIALBAL(Session& s) {
  ReportParams p = DefaultReportParams(s, ReportRanges::kAccounts);
  RunReport(s, {"temp.ntx"}, [&] {
    // Leaving the form ends the job before the chart is opened or the printer selected.
    if (!AskReport(s, kTrialBalanceSpec, p)) return;
    PleaseWait(s, true);
    Table chart = OpenChartRange(s, p.CODESTART, p.CODEFINISH);
    PleaseWait(s, false);
    SetDevicePrinter(s, true);
    TrialBalance(s, p).Print(chart);
  });
}

}  // namespace kav
