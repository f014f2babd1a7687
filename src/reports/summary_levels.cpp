// The accounts summary report (D): one line per heading with its balance,
// a total per reporting level, the grand total.
#include "ledger/account_code.h"
#include "ledger/chart_record.h"
#include "platform/values/text.h"
#include "reports/level_groups.h"
#include "reports/level_reports.h"
#include "shell/console_io.h"
#include "shell/report_page.h"
#include "shell/report_print.h"
#include "shell/report_rows.h"

namespace kav {

const ReportSpec kSummaryLevelSpec{"ACCOUNT TRANSACTIONS: ACCOUNTS SUMMARY REPORT",
                                   14,
                                   "Print Summary",
                                   true,
                                   "ACCOUNTS SUMMARY REPORT",
                                   4,
                                   10,
                                   ReportRanges::kHeadings};

namespace {

constexpr int kAmountCol = 38;

// The heading records of the typed heading range.
RecordPredicate SummarySelection(const Session& s, const ReportParams& p) {
  const AccountFormat& f = s.accfmt;
  return [start = p.CODESTART + f.ACCSUBMIN + f.ACCACCBNK,
          finish = p.CODEFINISH + f.ACCSUBMAX + f.ACCACCMAX](const Table& t) {
    const std::string code = ChartRecord::NumberOf(t);
    return code >= start && code <= finish && IFHED(code);
  };
}

class SummaryReport {
 public:
  SummaryReport(Session& s, const ReportParams& p, Table& levels)
      : s_(s), p_(p), levels_(levels), pages_(s, kSummaryLevelSpec) {}

  void Print(const std::vector<LevelRecord>& records) {
    int& L = pages_.LINE;
    LevelRowColumns(s_);
    for (size_t i = 0; i < records.size(); ++i) {
      const LevelRecord& r = records[i];
      const LevelRecord* next = i + 1 < records.size() ? &records[i + 1] : nullptr;
      ASLHED();
      Say(s_, L, 2, ACCHED(r.ACCNUMBER));
      Say(s_, L, 11, UpperCp437(r.ACCDESCRIP));
      SayPic(s_, L, kAmountCol, r.ACCBAL, kAmountPicture);
      PrintLevelRow(s_, {"heading", r.ACCREPLVL, ACCHED(r.ACCNUMBER), UpperCp437(r.ACCDESCRIP),
                         RowAmount(r.ACCBAL), "", ""});
      ACCTOTAL_ += r.ACCBAL;
      ++L;
      DOCONT_ = true;
      if (LevelEnds(r, next)) {
        DOCONT_ = false;
        LevelTotalBlock(s_, levels_, pages_, kAmountCol, r.ACCREPLVL, ACCTOTAL_, p_.PAGED,
                        next != nullptr);
        GRANDTOTAL_ += ACCTOTAL_;
        ACCTOTAL_ = Money();
      }
    }
    // An empty selection still gets its title page, with the heads.
    ASLHED();
    PrintGrandTotal(s_, L, kAmountCol, GRANDTOTAL_);
    Eject(s_);
  }

 private:
  // The page break: the level total so far carried to the foot of the page
  // and brought forward under the heads of the next.
  void ASLHED() {
    if (!pages_.Full()) return;
    int& L = pages_.LINE;
    if (DOCONT_) {
      PrintCarriedForward(s_, L, kAmountCol, "Total Carried Forward ", ACCTOTAL_);
    }
    PRTITLE(s_, kSummaryLevelSpec.name, pages_.PAGE);
    Say(s_, 4, 2, ShownRangeLine(s_, ACCHED(p_.CODESTART), ACCHED(p_.CODEFINISH)));
    Say(s_, 6, 2, "Heading                                   Heading");
    Say(s_, 7, 2, "Number   Heading Description               Totals");
    Say(s_, 8, 2, "-------  -------------------------  -------------");
    ++pages_.PAGE;
    L = 9;
    if (DOCONT_) {
      PrintBroughtForward(s_, 9, kAmountCol, "Total Brought Forward ", ACCTOTAL_);
      L = 11;
    }
  }

  Session& s_;
  const ReportParams& p_;
  Table& levels_;
  ReportPages pages_;
  Money ACCTOTAL_;    // the current level
  Money GRANDTOTAL_;  // all levels
  bool DOCONT_ = false;
};

}  // namespace

void ATSUMLEV(Session& s) {
  RunLevelReport(s, kSummaryLevelSpec, SummarySelection, PrintWith<SummaryReport>);
}

void PrintSummaryLevels(Session& s, const ReportParams& p) {
  PrintLevelReport(s, p, SummarySelection, PrintWith<SummaryReport>);
}

}  // namespace kav
