// The accounts report (F): headings and sub-headings as captions, each
// account with its balance, the sub-heading's total beside its last account,
// the heading's total beside its last sub-heading, a total per reporting
// level, the grand total.
#include "ledger/account_code.h"
#include "platform/values/text.h"
#include "reports/chart_selection.h"
#include "reports/level_groups.h"
#include "reports/level_reports.h"
#include "shell/console_io.h"
#include "shell/report_page.h"
#include "shell/report_print.h"
#include "shell/report_rows.h"

namespace kav {

const ReportSpec kAccountLevelSpec{"ACCOUNT TRANSACTIONS: ACCOUNT LEVEL REPORT",
                                   14,
                                   "Print Accounts",
                                   true,
                                   "ACCOUNTS REPORT",
                                   4,
                                   10,
                                   ReportRanges::kAccountCodes};

namespace {

constexpr int kAmountCol = 39;
constexpr int kSubHeadingCol = 53;
constexpr int kHeadingCol = 67;  // heading totals, and the level total

RecordPredicate AccountSelection(const Session&, const ReportParams& p) {
  return ChartRangeWithCaptions(p.CODESTART, p.CODEFINISH);
}

bool StartsGroup(const LevelRecord* next) {
  return next == nullptr || KindOf(next->ACCNUMBER) != ChartRecordKind::kAccount;
}

// Whether the heading of `current` ends with it: no record follows, the next
// is a heading, or it belongs to another level. (The last record of the
// report closes its heading too, so that its total reaches the level.)
bool HeadingEnds(const LevelRecord& current, const LevelRecord* next) {
  return next == nullptr || IFHED(next->ACCNUMBER) || LevelEnds(current, next);
}

class AccountReport {
 public:
  AccountReport(Session& s, const ReportParams& p, Table& levels)
      : s_(s), p_(p), levels_(levels), pages_(s, kAccountLevelSpec) {}

  void Print(const std::vector<LevelRecord>& records) {
    int& L = pages_.LINE;
    LevelRowColumns(s_);
    for (size_t i = 0; i < records.size(); ++i) {
      const LevelRecord& r = records[i];
      const LevelRecord* next = i + 1 < records.size() ? &records[i + 1] : nullptr;
      if (pages_.Full()) NewPage();
      switch (KindOf(r.ACCNUMBER)) {
        case ChartRecordKind::kHeading:
          DOCONT_ = false;
          ++L;
          Say(s_, L, 0, ACCHED(r.ACCNUMBER));
          Say(s_, L, 12, s_.PGRN + UpperCp437(r.ACCDESCRIP) + s_.PBLK);
          // Accounts directly under the heading continue under its caption.
          Remember(r);
          PrintLevelRow(s_, {"heading", r.ACCREPLVL, ACCHED(r.ACCNUMBER), DESTORE_, "", "", ""});
          break;
        case ChartRecordKind::kSubHeading:
          DOCONT_ = false;
          Say(s_, L, 0, ACCSHD(r.ACCNUMBER));
          Say(s_, L, 12, UpperCp437(r.ACCDESCRIP));
          Remember(r);
          {
            LevelRow row{"subheading", r.ACCREPLVL, ACCSHD(r.ACCNUMBER), DESTORE_, "", "", ""};
            if (StartsGroup(next) || LevelEnds(r, next)) {
              // A sub-heading without accounts.
              SayPic(s_, L, kAmountCol, Money(), kAmountPicture);
              SayPic(s_, L, kSubHeadingCol, Money(), kAmountPicture);
              row.amount = row.subheading_total = RowAmount(Money());
              if (HeadingEnds(r, next)) row.heading_total = CloseHeading();
            }
            PrintLevelRow(s_, row);
          }
          break;
        case ChartRecordKind::kAccount: {
          LevelRow row{"account", r.ACCREPLVL, EXPACC(r.ACCNUMBER), r.ACCDESCRIP,
                       RowAmount(r.ACCBAL), "", ""};
          Say(s_, L, 0, EXPACC(r.ACCNUMBER));
          Say(s_, L, 12, r.ACCDESCRIP);
          SayPic(s_, L, kAmountCol, r.ACCBAL, kAmountPicture);
          ACCTOTAL_ += r.ACCBAL;
          DOCONT_ = true;
          if (StartsGroup(next) || LevelEnds(r, next)) {
            SayPic(s_, L, kSubHeadingCol, ACCTOTAL_, kAmountPicture);
            row.subheading_total = RowAmount(ACCTOTAL_);
            SUBHTOTAL_ += ACCTOTAL_;
            if (HeadingEnds(r, next)) row.heading_total = CloseHeading();
            GRANDTOTAL_ += ACCTOTAL_;
            ACCTOTAL_ = Money();
            DOCONT_ = false;  // nothing is left open to carry over a page
            if (!HeadingEnds(r, next)) ++L;  // a blank line before the next sub-heading
          }
          PrintLevelRow(s_, row);
          break;
        }
      }
      ++L;
      if (LevelEnds(r, next)) {
        DOCONT_ = false;
        LevelTotalBlock(s_, levels_, pages_, kHeadingCol, r.ACCREPLVL, HEADTOTAL_, p_.PAGED,
                        next != nullptr);
        HEADTOTAL_ = Money();
      }
    }
    EndWithGrandTotal(s_, pages_, kHeadingCol, GRANDTOTAL_);
  }

 private:
  void Remember(const LevelRecord& r) {
    HEADSTORE_ = r.ACCNUMBER;
    DESTORE_ = UpperCp437(r.ACCDESCRIP);
  }

  // The heading's total beside the line just printed; returns it as a row
  // value.
  std::string CloseHeading() {
    SayPic(s_, pages_.LINE, kHeadingCol, SUBHTOTAL_, kAmountPicture);
    const std::string shown = RowAmount(SUBHTOTAL_);
    HEADTOTAL_ += SUBHTOTAL_;
    SUBHTOTAL_ = Money();
    return shown;
  }

  // The page break: the sub-heading total so far carried to the foot of the
  // page, and under the heads of the next the sub-heading "continued" with
  // the total brought forward.
  void NewPage() {
    int& L = pages_.LINE;
    if (DOCONT_) {
      PrintCarriedForward(s_, L, kAmountCol, "Total Carried Forward ", ACCTOTAL_);
    }
    PRTITLE(s_, kAccountLevelSpec.name, pages_.PAGE);
    Say(s_, 4, 0, AccountRangeLine(s_, p_.CODESTART, p_.CODEFINISH));
    PrintAccountHeads(s_);
    ++pages_.PAGE;
    L = 9;
    if (DOCONT_) {
      Say(s_, L, 0, ACCSHD(HEADSTORE_));
      Say(s_, L, 12, s_.PGRN + DESTORE_ + "      continued" + s_.PBLK);
      PrintBroughtForward(s_, L + 1, kAmountCol, "Total Brought Forward ", ACCTOTAL_);
      L += 2;
    }
  }

  Session& s_;
  const ReportParams& p_;
  Table& levels_;
  ReportPages pages_;
  Money ACCTOTAL_;    // the current sub-heading
  Money SUBHTOTAL_;   // the current heading
  Money HEADTOTAL_;   // the current level
  Money GRANDTOTAL_;  // all levels
  bool DOCONT_ = false;
  std::string HEADSTORE_, DESTORE_;  // the current sub-heading, for "continued"
};

}  // namespace

void ATACCLEV(Session& s) {
  RunLevelReport(s, kAccountLevelSpec, AccountSelection, PrintWith<AccountReport>);
}

void PrintAccountLevels(Session& s, const ReportParams& p) {
  PrintLevelReport(s, p, AccountSelection, PrintWith<AccountReport>);
}

}  // namespace kav
