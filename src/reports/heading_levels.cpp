// The account headings report (E): headings as captions, each sub-heading
// with its balance, the heading's total beside its last sub-heading, a total
// per reporting level, the grand total.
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

const ReportSpec kHeadingLevelSpec{"ACCOUNT TRANSACTIONS: ACCOUNT HEADINGS REPORT",
                                   14,
                                   "Print Headings",
                                   true,
                                   "ACCOUNT HEADINGS REPORT",
                                   4,
                                   10,
                                   ReportRanges::kSubHeadings};

namespace {

constexpr int kAmountCol = 38;
constexpr int kHeadingCol = 53;  // heading totals, and the level total

std::string RangeStart(const Session& s, const ReportParams& p) {
  return COMACC(p.CODESTART + "-" + s.accfmt.ACCACCBNK);
}

std::string RangeFinish(const Session& s, const ReportParams& p) {
  return COMACC(p.CODEFINISH + "-" + s.accfmt.ACCACCMAX);
}

// The heading and sub-heading records of the range, and the heading record
// of its start, so that a range starting inside a heading shows its caption;
// also the accounts of the range directly under a heading (sub-heading
// "00"), which no sub-heading record totals.
RecordPredicate HeadingSelection(const Session& s, const ReportParams& p) {
  const std::string start = RangeStart(s, p);
  return [start, finish = RangeFinish(s, p), heading = HEDCOD(start),
          direct = s.accfmt.ACCSUBMIN](const Table& t) {
    const std::string code = ChartRecord::NumberOf(t);
    const bool in_range = code >= start && code <= finish;
    if (IFSHED(code)) return in_range || code == heading;
    return in_range && ACCSUB(code) == direct;
  };
}

// A line of the report: a heading caption, or an amount in the sub-heading
// column.
struct HeadingLine {
  LevelRecord record;
  bool heading = false;
};

// The selected records as lines: the accounts directly under a heading
// become one line of their own, "HHHH-00" with the heading's description
// and their sum, so that the heading's total and every total above it
// count them as the heading's balance does.
std::vector<HeadingLine> Lines(const std::vector<LevelRecord>& records) {
  std::vector<HeadingLine> lines;
  std::string heading_text;  // of the last heading record
  for (const LevelRecord& r : records) {
    if (IFHED(r.ACCNUMBER)) {
      heading_text = r.ACCDESCRIP;
      lines.push_back({r, true});
    } else if (IFSHED(r.ACCNUMBER)) {
      lines.push_back({r, false});
    } else if (!lines.empty() && !lines.back().heading &&
               !IFSHED(lines.back().record.ACCNUMBER) &&
               ACCHED(lines.back().record.ACCNUMBER) == ACCHED(r.ACCNUMBER) &&
               lines.back().record.ACCREPLVL == r.ACCREPLVL) {
      lines.back().record.ACCBAL += r.ACCBAL;
    } else {
      const bool captioned = !lines.empty() && lines.back().heading &&
                             ACCHED(lines.back().record.ACCNUMBER) == ACCHED(r.ACCNUMBER);
      lines.push_back({{r.ACCNUMBER, captioned ? heading_text : std::string(), r.ACCREPLVL,
                        r.ACCBAL},
                       false});
    }
  }
  return lines;
}

class HeadingReport {
 public:
  HeadingReport(Session& s, const ReportParams& p, Table& levels)
      : s_(s), p_(p), levels_(levels), pages_(s, kHeadingLevelSpec) {}

  void Print(const std::vector<LevelRecord>& records) {
    int& L = pages_.LINE;
    const std::vector<HeadingLine> lines = Lines(records);
    LevelRowColumns(s_);
    for (size_t i = 0; i < lines.size(); ++i) {
      const LevelRecord& r = lines[i].record;
      const HeadingLine* next_line = i + 1 < lines.size() ? &lines[i + 1] : nullptr;
      const LevelRecord* next = next_line != nullptr ? &next_line->record : nullptr;
      if (pages_.Full()) NewPage();
      if (lines[i].heading) {
        ++L;
        Say(s_, L, 2, ACCHED(r.ACCNUMBER));
        Say(s_, L, 11, s_.PGRN + UpperCp437(r.ACCDESCRIP) + s_.PBLK);
        HEADSTORE_ = r.ACCNUMBER;
        DESTORE_ = UpperCp437(r.ACCDESCRIP);
        PrintLevelRow(s_, {"heading", r.ACCREPLVL, ACCHED(r.ACCNUMBER), DESTORE_, "", "", ""});
      } else {
        LevelRow row{"subheading", r.ACCREPLVL, ACCSHD(r.ACCNUMBER), r.ACCDESCRIP,
                     RowAmount(r.ACCBAL), "", ""};
        Say(s_, L, 2, ACCSHD(r.ACCNUMBER));
        Say(s_, L, 11, r.ACCDESCRIP);
        SayPic(s_, L, kAmountCol, r.ACCBAL, kAmountPicture);
        ACCTOTAL_ += r.ACCBAL;
        DOCONT_ = true;
        if (next_line == nullptr || next_line->heading || LevelEnds(r, next)) {
          SayPic(s_, L, kHeadingCol, ACCTOTAL_, kAmountPicture);
          row.heading_total = RowAmount(ACCTOTAL_);
          HEADTOTAL_ += ACCTOTAL_;
          GRANDTOTAL_ += ACCTOTAL_;
          ACCTOTAL_ = Money();
          DOCONT_ = false;
        }
        PrintLevelRow(s_, row);
      }
      ++L;
      if (LevelEnds(r, next)) {
        LevelTotalBlock(s_, levels_, pages_, kHeadingCol, r.ACCREPLVL, HEADTOTAL_, p_.PAGED,
                        next != nullptr);
        HEADTOTAL_ = Money();
      }
    }
    EndWithGrandTotal(s_, pages_, kHeadingCol, GRANDTOTAL_);
  }

 private:
  // The page break: the heading total so far carried to the foot of the
  // page, and under the heads of the next the heading "continued" with the
  // total brought forward.
  void NewPage() {
    int& L = pages_.LINE;
    if (DOCONT_) {
      PrintCarriedForward(s_, L, kAmountCol, "Total Carried Forward ", ACCTOTAL_);
    }
    PRTITLE(s_, kHeadingLevelSpec.name, pages_.PAGE);
    Say(s_, 4, 2,
        ShownRangeLine(s_, ACCSHD(RangeStart(s_, p_)), ACCSHD(RangeFinish(s_, p_))));
    Say(s_, 6, 2, "Account                               Sub-Heading        Heading");
    Say(s_, 7, 2, "Number   Account Description              Amounts         Totals");
    Say(s_, 8, 2, "-------  -------------------------  -------------  -------------");
    ++pages_.PAGE;
    L = 9;
    if (DOCONT_) {
      Say(s_, 9, 2, ACCHED(HEADSTORE_));
      Say(s_, 9, 11, s_.PGRN + DESTORE_ + "      continued" + s_.PBLK);
      PrintBroughtForward(s_, 10, kAmountCol, "Total Brought Forward ", ACCTOTAL_);
      L = 11;
    }
  }

  Session& s_;
  const ReportParams& p_;
  Table& levels_;
  ReportPages pages_;
  Money ACCTOTAL_;    // the current heading
  Money HEADTOTAL_;   // the current level
  Money GRANDTOTAL_;  // all levels
  bool DOCONT_ = false;
  std::string HEADSTORE_, DESTORE_;  // the current heading, for "continued"
};

}  // namespace

void ATHEDLEV(Session& s) {
  RunLevelReport(s, kHeadingLevelSpec, HeadingSelection, PrintWith<HeadingReport>);
}

void PrintHeadingLevels(Session& s, const ReportParams& p) {
  PrintLevelReport(s, p, HeadingSelection, PrintWith<HeadingReport>);
}

}  // namespace kav
